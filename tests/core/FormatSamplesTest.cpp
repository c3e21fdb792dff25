// Files that users already have, written once by the code of their time and
// kept in tests/fixtures/formats/: the present readers must read them as they
// were written. FormatSamples.DISABLED_Write writes them again (see the
// folder's README).
#include "base/ConfigFile.h"
#include "core/Journal.h"
#include "core/RestoreUnpack.h"
#include "data/DataFile.h"
#include "data/DataLVFormat.h"
#include "data/RJBackVaultFile.h"
#include "data/StringFile.h"
#include "data/ToolCRC.h"
#include "data/ToolCipher.h"
#include "data/ToolGzip.h"
#include "support/FakeClock.h"
#include "support/SeenNow.h"
#include "support/TempEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <functional>
#include <memory>

namespace {

// What the samples hold.
const QStringList kSettings = {"serial=TEST0001", "login=TEST0001",
                               "url_stats=https://127.0.0.1:17443/cgi/stats.cgi?lang=fr&v=2",
                               "proxyhost=", QString::fromUtf8("tmp_path=/home/user/\xc3\x89t\xc3\xa9/tmp/")};
// The entries cover an empty one, characters of two and three bytes in UTF-8, the '|' and '\' that
// other formats here give a meaning to, a line feed inside an entry, and one of 300 characters.
const QStringList kStrings = {"first", "", QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xe4\xb8\xad"),
                              "a|b\\c\nnext line", QString(300, QLatin1Char('x'))};
// The service's listing as the stand-in writes it (file lines of 11 fields, a
// mail line of 14), with the '\' that old items keep in their paths.
const QByteArray kListing =
    "0|4|Mes documents\\rapport.txt|r2|27|80|2026-01-05 10:00:00|$1A2B3C4D|1|2026-01-04 18:30:00|2\n"
    "0|4|Mes documents\\rapport.txt|r1|20|72|2026-01-02 10:00:00|$0A0B0C0D|1|2026-01-01 09:00:00|2\n"
    "0|0|/home/user/notes \xc3\xa9t\xc3\xa9.txt|r3|5|40|2026-01-05 10:00:01|$00000001|0|2026-01-03 12:00:00|1\n"
    "1|8|Inbox|1234|Bonjour|Alice|2026-01-02 08:00:00|0|m4|700|2026-01-05 10:00:02|1|$ABCDEF01|2\n";
// The stored item: a file of the listing's first line, packed, compressed and enciphered.
const QByteArray kItemContent = "Rapport du mois\nligne 2 \xc3\xa9t\xc3\xa9\n";
// The kept item.enc was enciphered with this pair: change either key and ReadItem no longer gets
// the content back from it.
const char* const kItemKey1 = "k1-5d71c9e2";
const char* const kItemKey2 = "k2-0b8"; // shorter than a key: filled up

// Ends with a slash, since callers append bare file names. With the variable unset, the path would
// start at the root of the file system.
QString SamplesFolder()
{
    return qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/formats/");
}

// ASSERT_TRUE returns from this helper only: after a failed copy the test is marked failed but its
// body goes on. QFile::copy does not overwrite, so call it once for each TempEnv.
void InstallTarLibrary(const TempEnv& env)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_RJTAR_FILE), env.Home() + QStringLiteral("libRJTar.so")));
}

// The record that the item was made from and is restored by.
std::unique_ptr<C_RJDataFile> Item(const QString& path)
{
    // Only the path differs between the two users: the writing test gives its temporary source
    // file, ReadItem the place the item came from. The other fields must match the expected lines
    // of the "item description" case.
    auto record = std::make_unique<C_RJDataFileInfo>();
    record->path = path;
    record->category = QStringLiteral("4");
    record->storedPath = QStringLiteral("Mes documents/rapport.txt");
    record->date = QStringLiteral("2026-01-04 18:30:00");
    record->version = QStringLiteral("2");
    record->compress = true;
    // Counts bytes, not characters: 30 here, since each é takes two. ReadItem hands this size to
    // Expand, and the description shows it as FSIZE.
    record->SetSize(qint64(kItemContent.size()));
    record->identity = SeenNow(path);
    // The record is moved into the item, so it must be complete by now; the local pointer is null
    // afterwards.
    return std::make_unique<C_RJDataFile>(std::move(record));
}

// Readers: each gives what it read from a sample as lines.

QString WithoutLineEnd(QString line)
{
    // Takes off one line feed at most, so a blank line at the end of an entry would still show in
    // the comparison.
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    return line;
}

// The flag applies to loading only; the copy is written plainly in both cases. A failure comes
// back as a line of text, so that it shows as a difference from the expected lines.
QStringList ReadSettings(const QString& path, bool enciphered)
{
    C_RJConfigFile store(path);
    if (!store.Load(enciphered))
        return {QStringLiteral("not read")};
    // Written out plainly, the store shows every entry in its order.
    store.SetFileName(path + QStringLiteral(".plain"));
    // The new name has to be set before this, or the plain text would go over the sample just
    // loaded.
    if (!store.Save(false))
        return {QStringLiteral("not written")};
    // Skipping empty parts drops the piece after the last line feed. An entry without a value,
    // such as "proxyhost=", is not empty and stays.
    return QString::fromUtf8(ReadAll(path + QStringLiteral(".plain")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives the entries untouched, line ends included; ReadJournal depends on that when it joins them.
QStringList ReadStrings(const QString& path)
{
    StringFile list(path, false, false);
    QStringList lines;
    for (quint32 i = 0; i < list.GetCount(); ++i)
        lines << list.Get(i);
    return lines;
}

// Reads the sample at two levels, first the plain lines and then the items made from them, so four
// lines in the file give eight in the result.
QStringList ReadListing(const QString& path)
{
    RJBackVaultFile listing(path);
    QStringList lines;
    // The file has "Mes documents\rapport.txt" while the expected line has '/': the change is
    // already made in the lines this reader gives.
    for (quint32 i = 0; i < listing.GetCount(); ++i)
        lines << WithoutLineEnd(listing.Get(i));
    C_RJDataLVFormat items(&listing, true);
    for (quint32 i = 0; i < items.GetCount(); ++i) {
        // Called for its effect, not its result: it chooses the item that the three getters below
        // speak of.
        items.Get(i);
        // The first file line gives "0|4|Mes documents/rapport.txt @r2 v2". For the mail line the
        // key joins folder and subject, giving "1|8|Inbox/Bonjour @m4 v2".
        lines << items.GetKey() + QStringLiteral(" @") + items.GetReference()
                     + QStringLiteral(" v%1").arg(items.GetVersion());
    }
    return lines;
}

QStringList ReadJournal(const QString& dir)
{
    QStringList lines = ReadStrings(C_RJJournal::PathIn(dir));
    // Its data file alone is the text the service receives.
    if (lines.join(QString()) != QString::fromUtf8(ReadAll(C_RJJournal::PathIn(dir))))
        return {QStringLiteral("data file differs from the entries")};
    // Line ends go only after the comparison above, which needs them to equal the bytes of the
    // file.
    for (QString& line : lines)
        line = WithoutLineEnd(line);
    return lines;
}

// Undoes the steps of DISABLED_Write in reverse order: decipher to ".gz", expand to the package,
// then restore the file from it. Each step writes to a name of its own beside the sample.
QStringList ReadItem(const QString& path)
{
    C_RJRestoreUnpack unpack;
    const QString work = path + QStringLiteral(".work");
    std::unique_ptr<C_RJDataFile> item = Item(QStringLiteral("/home/user/Mes documents/rapport.txt"));
    if (!unpack.Decipher(path, work + QStringLiteral(".gz"), 2, kItemKey1, kItemKey2)
        || !unpack.Expand(work + QStringLiteral(".gz"), work, item->GetSize(), 2))
        return {QStringLiteral("not unpacked")};
    // Restore returns the path of the file it made, or an empty string on failure, so the place
    // under ".restored/" need not be worked out here.
    const QString restored = item->Restore(work, path + QStringLiteral(".restored/"), true);
    if (restored.isEmpty())
        return {QStringLiteral("not restored")};
    return {QString::fromUtf8(ReadAll(restored))};
}

// Computed with zlib directly rather than with C_RJToolCRC, which wrote the value in the sample,
// so the two check each other.
QString CrcText(const QByteArray& bytes)
{
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                            uInt(bytes.size()));
    // Eight digits, filled with zeros on the left and in capitals: 0x1a2b becomes "$00001A2B".
    return QStringLiteral("$%1").arg(qulonglong(crc), 8, 16, QLatin1Char('0')).toUpper();
}

TEST(FormatSamples, PresentReadersReadThem)
{
    TempEnv env;
    InstallTarLibrary(env);
    // Readers may write beside what they read (an index, a restored file): they read copies.
    const QString dir = env.Path(QStringLiteral("samples/"));
    QDir().mkpath(dir);
    for (const QString& name : QDir(SamplesFolder()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(SamplesFolder() + name, dir + name)) << name.toStdString();
    // ACRC and ASIZE describe the enciphered file, not its content, so the expected values are
    // worked out from these bytes.
    const QByteArray item = ReadAll(dir + QStringLiteral("item.enc"));

    // The expected lists are built with the table, but the readers run only in the loop below it.
    // Note that written-back-user.cfg is not among the files DISABLED_Write makes.
    const struct {
        const char* name;
        std::function<QStringList()> read;
        QStringList expected;
    } cases[] = {
        {"enciphered settings", [&] { return ReadSettings(dir + QStringLiteral("config.cfg"), true); }, kSettings},
        {"enciphered settings written back with their check line as an entry",
         [&] { return ReadSettings(dir + QStringLiteral("written-back-user.cfg"), true); },
         {"hidden_gui=0", "auto_start=0", "password=$sha256$0123456789abcdef$fedcba98765432100123456789abcdef",
          "tree_view_file=1", "tree_view_hidden=1", "restore_overwrite=1",
          QString::fromUtf8("restore_path=/home/user/Restaur\xc3\xa9s/"), "calculate_size=123456"}},
        {"string list and index", [&] { return ReadStrings(dir + QStringLiteral("strings")); }, kStrings},
        {"listing and its items",
         [&] { return ReadListing(dir + QStringLiteral("listvault")); },
         {"0|4|Mes documents/rapport.txt|r2|27|80|2026-01-05 10:00:00|$1A2B3C4D|1|2026-01-04 18:30:00|2",
          "0|4|Mes documents/rapport.txt|r1|20|72|2026-01-02 10:00:00|$0A0B0C0D|1|2026-01-01 09:00:00|2",
          QString::fromUtf8(
              "0|0|/home/user/notes \xc3\xa9t\xc3\xa9.txt|r3|5|40|2026-01-05 10:00:01|$00000001|0|2026-01-03 12:00:00|1"),
          "1|8|Inbox|1234|Bonjour|Alice|2026-01-02 08:00:00|0|m4|700|2026-01-05 10:00:02|1|$ABCDEF01|2",
          "0|4|Mes documents/rapport.txt @r2 v2", "0|4|Mes documents/rapport.txt @r1 v2",
          QString::fromUtf8("0|0|/home/user/notes \xc3\xa9t\xc3\xa9.txt @r3 v1"), "1|8|Inbox/Bonjour @m4 v2"}},
        {"journal",
         [&] { return ReadJournal(dir); },
         {"HEURE_DEBUT|10:00:00", "NB_FICHIERS|2", "1|0|4|Mes documents/rapport.txt",
          QString::fromUtf8("7|0|0|/home/user/notes \xc3\xa9t\xc3\xa9.txt : Acc\xc3\xa8s refus\xc3\xa9"),
          "HEURE_FIN|10:01:05", "DUREE|00:01:05", "CODE|1", "RESULTAT|ERREUR", "DATE|05/01/26 10:01"}},
        {"stored item",
         [&] { return ReadItem(dir + QStringLiteral("item.enc")); },
         {QString::fromUtf8(kItemContent)}},
        {"item description",
         [&] { return ReadSettings(dir + QStringLiteral("item.enc.desc"), false); },
         {"VERSION=2", "AOBJ=0", "ASUB=4", "FNAME=Mes documents/rapport.txt",
          QStringLiteral("FSIZE=%1").arg(kItemContent.size()), "FDCRE=", "FDMOD=2026-01-04 18:30:00", "AZIP=1",
          "ACRC=" + CrcText(item), QStringLiteral("ASIZE=%1").arg(item.size())}},
    };
    // Joined into one text, so that a failure prints readable lines. EXPECT_EQ lets the remaining
    // formats be checked after one has failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.read().join(QLatin1Char('\n')).toStdString(), c.expected.join(QLatin1Char('\n')).toStdString())
            << c.name;
}

// Writes the samples into the source tree with the present writers. Run only on
// purpose (--gtest_also_run_disabled_tests): the samples stand for files of the
// past, which no later writer may change.
TEST(FormatSamples, DISABLED_Write)
{
    TempEnv env;
    InstallTarLibrary(env);
    // This is the source tree itself, not the temporary folder: what is written here replaces the
    // kept samples.
    const QString dir = SamplesFolder();
    QDir().mkpath(dir);

    C_RJConfigFile settings(dir + QStringLiteral("config.cfg"));
    // Cuts at the first '=' only, so the value of url_stats keeps its own "lang=fr&v=2", and
    // proxyhost gets an empty value.
    for (const QString& entry : kSettings)
        settings.Set(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    ASSERT_TRUE(settings.Save(true));

    {
        StringFile strings(dir + QStringLiteral("strings"), true, false);
        for (const QString& text : kStrings)
            strings.Add(text);
    }

    // Written as raw bytes, not through RJBackVaultFile, so the old '\' really is in the sample.
    WriteAll(dir + QStringLiteral("listvault"), kListing);

    {
        // Declared before the journal, so it outlives it. The times in the expected lines come
        // from this fixed start, not from the day the test is run.
        FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
        C_RJJournal journal(dir, false);
        journal.AddStart();
        journal.AddValue("NB_FICHIERS", 2);
        journal.AddItem(E_JournalItem::New, QStringLiteral("0|4|Mes documents/rapport.txt"));
        journal.AddItem(E_JournalItem::Failed, QString::fromUtf8("0|0|/home/user/notes \xc3\xa9t\xc3\xa9.txt"),
                        QString::fromUtf8("Acc\xc3\xa8s refus\xc3\xa9"));
        // 65 seconds on from 10:00:00 gives HEURE_FIN 10:01:05 and DUREE 00:01:05, so this must
        // come before AddEndTimes.
        clock.Advance(65 * 1000);
        journal.AddEndTimes();
        journal.AddClosing(QStringLiteral("1"), "ERREUR");
    }

    // As the backup prepares an item: packed, compressed, enciphered, described.
    const QString source = env.Path(QStringLiteral("rapport.txt"));
    WriteAll(source, kItemContent);
    {
        // Modified when the record says, as the scan found it.
        QFile file(source);
        // setFileTime works only on an open file. ReadWrite, unlike WriteOnly alone, does not
        // truncate the content just written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(
            QDateTime::fromString(QStringLiteral("2026-01-04 18:30:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QFileDevice::FileModificationTime));
    }
    // Made only now that the file has its content and date, because Item() takes the identity from
    // this path.
    std::unique_ptr<C_RJDataFile> item = Item(source);
    const QString packed = env.Path(QStringLiteral("item.tar"));
    const QString enc = dir + QStringLiteral("item.enc");
    // The order is fixed: ReadItem deciphers first and expands second. The intermediate files stay
    // in the temporary folder, and only item.enc reaches the samples.
    ASSERT_TRUE(item->Save(packed));
    ASSERT_TRUE(C_RJToolGzip().gzip(packed, packed + QStringLiteral(".gz"), false));
    ASSERT_TRUE(C_RJToolCrypt().Crypt(packed + QStringLiteral(".gz"), enc, kItemKey1, kItemKey2, false));
    C_RJConfigFile description(enc + QStringLiteral(".desc"));
    item->Describe(&description);
    description.Set(QStringLiteral("AZIP"), QStringLiteral("1"));
    // Needs the finished item.enc, as does the size below. The reading test compares the entries
    // in order, so these three stay last, as AZIP, ACRC, ASIZE.
    description.Set(QStringLiteral("ACRC"), C_RJToolCRC().CRC(enc, false));
    description.Set(QStringLiteral("ASIZE"), QString::number(QFileInfo(enc).size()));
    // Saved plainly, unlike config.cfg; the "item description" case loads it with false to match.
    ASSERT_TRUE(description.Save(false));
}

} // namespace
