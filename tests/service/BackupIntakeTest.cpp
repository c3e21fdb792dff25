// The backup's command words and upload intake of the stand-in, driven by curl
// and GNU tar.
#include "Files.h"
#include "ServiceFixture.h"
#include "base/ConfigFile.h"
#include "data/ToolGzip.h"
#include "demo.h"
#include "mail/DataMail.h"
#include "mail/ListedMail.h"
#include "support/Process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Gives each test an account TEST0001 with a quota of 1000 and a folder up/ for the files to send.
// Requests go through curl with the account's client pair, and the results are checked in the
// account's own files: the listing and the numbered entries of the store.
class BackupIntakeTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        svc::Account account;
        account.serial = "TEST0001";
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
        // Read back because ReadAccount() fills in the folder, which WriteSettings(), Listing()
        // and Stored() build their paths from.
        m_account = *svc::ReadAccount(ServiceDir(), "TEST0001");
        ASSERT_TRUE(svc::WriteSettings(m_account, {{"maxsize", "1000"}}));
        QDir().mkpath(env.Path("up"));
    }

    ProgramResult Curl(const std::string& path, QStringList extra)
    {
        // The pair follows m_account at the time of the call, so a test that replaces m_account
        // also changes who is speaking.
        return CurlWithPair("user_" + m_account.serial, path, extra);
    }
    std::string Script(const std::string& body)
    {
        return Curl("/cgi/gonogo.cgi", {"--data-binary", Q(body)}).out.toStdString();
    }
    // The HTTP status of an upload of up/<file> (with up/<file>.desc when it exists).
    QByteArray Upload(const QString& file, const QString& name)
    {
        // The reply's body is thrown away and curl prints the status alone, so the output is just
        // "200" or "500".
        QStringList args{"-w", "%{http_code}", "-o", "/dev/null", "-F", "nom=" + name};
        if (QFile::exists(env.Path("up/" + file + ".desc")))
            args << "-F" << "desc=@" + env.Path("up/" + file + ".desc");
        return Curl("/cgi/uploadv4.cgi", args << "-F" << "fichier=@" + env.Path("up/" + file)).out;
    }
    // An item j with a description that matches it, unless `crc` says otherwise.
    void MakeItem(const QString& j, const QByteArray& bytes, const QString& fname, const char* crc = nullptr)
    {
        WriteAll(env.Path("up/" + j), bytes);
        // Python computes the checksum, as a reference independent of the project's own code. It
        // is written as '$' and eight upper-case hex digits, so 42 becomes "$0000002A".
        const QByteArray realCrc =
            RunPython("import zlib,sys;print('$%08X'%zlib.crc32(open(sys.argv[1],'rb').read()),end='')",
                      {env.Path("up/" + j)})
                .out;
        // Keep the order of these lines: ACRC is the eleventh, and a test picks it from the stored
        // description by index 10. FSIZE and ASIZE are equal here because the bytes are sent as
        // they are.
        WriteAll(env.Path("up/" + j + ".desc"),
                 "VERSION=2\nAOBJ=0\nASUB=0\nFNAME=" + fname.toUtf8() + "\nFSIZE=" + QByteArray::number(bytes.size())
                     + "\nFDCRE= \nFDMOD=2026-01-05 10:00:00\nFCRC=$1\nFDTRN=2026-01-06 11:00:00\nAZIP=1\nACRC="
                     + (crc ? QByteArray(crc) : realCrc) + "\nASIZE=" + QByteArray::number(bytes.size()) + "\n");
    }
    // A mail item described as the backup describes it, prepared as `bytes`.
    void MakeMailItem(const QString& j, const QByteArray& bytes, C_RJDataMail& mail)
    {
        WriteAll(env.Path("up/" + j), bytes);
        C_RJConfigFile store(env.Path("up/" + j + ".desc"));
        // The mail object supplies the fields about the message; those set below concern the
        // prepared file. ASIZE is thus the length of the uploaded bytes, while the message's own
        // size may be quite different, such as 1234.
        mail.Describe(&store);
        store.Set("FCRC", "$1");
        store.Set("FDCRE", " ");
        store.Set("FDTRN", "2026-01-06 11:00:00");
        store.Set("AZIP", "1");
        store.Set("ACRC", PythonCrc(env.Path("up/" + j)));
        store.Set("ASIZE", QString::number(bytes.size()));
        ASSERT_TRUE(store.Save(false));
    }
    QByteArray Listing() { return ReadAll(Q(m_account.folder + "listing.txt")); }
    QByteArray Stored(int n) { return ReadAll(Q(m_account.folder + "store/r" + std::to_string(n) + ".enc")); }

    svc::Account m_account;
};

TEST_F(BackupIntakeTest, ItemsAreStoredOnlyWhenTheirDescriptionMatches)
{
    MakeItem("12", "enciphered bytes", "/home/u/a b.txt");
    EXPECT_EQ(Upload("12", "12"), "200");
    EXPECT_EQ(Stored(1), "enciphered bytes");
    const QByteArray line = "0|0|/home/u/a b.txt|r1|16|16|2026-01-06 11:00:00|" +
                            ReadAll(Q(m_account.folder + "store/r1.desc")).split('\n')[10].mid(5) +
                            "|1|2026-01-05 10:00:00|2\n";
    EXPECT_EQ(Listing(), line);

    MakeItem("13", "other", "/x", "$00000000");
    EXPECT_EQ(Upload("13", "13"), "500");            // wrong ACRC
    MakeItem("14", "other", "/y");
    // Upload() adds the description only when its file exists, so removing it sends the item
    // alone.
    QFile::remove(env.Path("up/14.desc"));
    EXPECT_EQ(Upload("14", "14"), "500");            // no description
    // A refused upload leaves no trace: the listing is unchanged and no second entry was stored.
    EXPECT_EQ(Listing(), line);
    EXPECT_FALSE(QFile::exists(Q(m_account.folder + "store/r2.enc")));
}

TEST_F(BackupIntakeTest, PackagesAreUnpackedByTarAndRefuseUnsafeEntries)
{
    MakeItem("3", "three", "/p/3");
    MakeItem("7", "seven", "/p/7");
    // With -C the entries are bare names such as "3" and "3.desc", side by side at the top of the
    // archive.
    RunProgram("tar", {"-czf", env.Path("up/pqt7.tgz"), "-C", env.Path("up"), "3", "3.desc", "7", "7.desc"});
    EXPECT_EQ(Upload("pqt7.tgz", "pqt7.tgz"), "200");
    EXPECT_EQ(Stored(1), "three");
    EXPECT_EQ(Stored(2), "seven");
    const QList<QByteArray> lines = Listing().split('\n');
    // Two lines give three pieces, the last one empty after the final line feed.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("0|0|/p/3|r1|5|5|"));
    EXPECT_TRUE(lines[1].startsWith("0|0|/p/7|r2|5|5|"));

    // A sub-folder entry, a link, a parent name, an item whose description does not match.
    QDir().mkpath(env.Path("up/sub"));
    MakeItem("sub/4", "four", "/p/4");
    // A symbolic link to its neighbour "3"; tar stores the link itself, not the content behind it.
    QFile::link("3", env.Path("up/5"));
    MakeItem("8", "eight", "/p/8", "$12345678");
    const QStringList bad[] = {
        {"-C", env.Path("up"), "sub/4", "sub/4.desc"},
        {"-C", env.Path("up"), "5", "3.desc"},
        {"-P", "-C", env.Path("up/sub"), "../3", "../3.desc"},   // -P keeps the "../"
        {"-C", env.Path("up"), "3", "3.desc", "8", "8.desc"},
    };
    for (const QStringList& entries : bad) {
        RunProgram("tar", QStringList{"-czf", env.Path("up/pqt.tgz")} + entries);
        EXPECT_EQ(Upload("pqt.tgz", "pqt.tgz"), "500") << entries.join(' ').toStdString();
    }
    // The last package also held item 3 with a matching description, yet nothing was added: one
    // bad item refuses the whole package.
    EXPECT_EQ(Listing().count('\n'), 2);
    EXPECT_FALSE(QFile::exists(env.Path("up/sub/3")));
}

// A package compressed in blocks on several threads is one gzip member that
// the service's reader takes whole.
TEST_F(BackupIntakeTest, PackagesCompressedInBlocksAreTakenWhole)
{
    QByteArray first(300000, Qt::Uninitialized), second(5000, 'x');
    // The fixed seed gives the same bytes in each run. 300000 bytes are exactly 75000 values of
    // four bytes, so the whole array is filled.
    QRandomGenerator(9).fillRange(reinterpret_cast<quint32*>(first.data()), first.size() / 4);
    MakeItem("3", first, "/p/3");
    MakeItem("7", second, "/p/7");
    // The archive is written uncompressed to standard output, since the compression is what
    // gzipBlocks() has to do below.
    const ProgramResult tar = RunProgram("tar", {"-cf", "-", "-C", env.Path("up"), "3", "3.desc", "7", "7.desc"});
    ASSERT_EQ(tar.exitCode, 0);
    // More than two blocks' worth of input, so the result has to be joined from at least three
    // blocks; a shorter archive would prove nothing about the joints.
    ASSERT_GT(tar.out.size(), 2 * qsizetype(C_RJToolGzip::kBlockSize));
    ASSERT_TRUE(C_RJToolGzip().gzipBlocks(tar.out, env.Path("up/pqt9.tgz"), false, 4));
    EXPECT_EQ(Upload("pqt9.tgz", "pqt9.tgz"), "200");
    EXPECT_EQ(Stored(1), first);
    EXPECT_EQ(Stored(2), second);
}

// What the backup uploads for a mail item comes back in the listing as a line
// that the listing reader turns into an equal item: the next backup sends
// nothing for it.
TEST_F(BackupIntakeTest, MailItemsAreListedAsMailLinesThatReadBackEqual)
{
    // Fills in one mail record; size, date, version and mailbox are the same for all, so the items
    // differ only by the arguments.
    auto record = [](int code, const char* folder, const char* subject, const char* sender, quint8 attachment) {
        auto r = std::make_unique<C_RJDataMailInfo>();
        r->code = code;
        r->folder = folder;
        r->subject = subject;
        r->sender = sender;
        r->size = "1234";
        r->date = "2008-06-03 14:05:09";
        r->attachment = attachment;
        r->version = "2";
        r->mailbox = "/home/u/mbox";
        return r;
    };
    std::vector<std::unique_ptr<C_RJDataMail>> sent;
    // The '=' in the subject checks that a description line is split at its first '=' only.
    sent.push_back(NewMailItem(record(8, "Local Folders/Inbox", "Hello = world", "a@b.org", 1)));
    sent.push_back(NewMailItem(record(7, "/Inbox", "Outlook one", "c@d.org", 0)));
    sent.push_back(NewMailItem(record(6, "$$Address Book", "#mailwab6.w$$", ".", 0)));
    auto eudora = record(9, "In", "Estimated", "e@f.org", 1);
    // An estimated size takes the place of the real one in the listing: 99999 is expected below,
    // not 1234.
    eudora->estimatedSize = "99999";
    sent.push_back(NewMailItem(std::move(eudora)));

    QStringList entries{"-C", env.Path("up")};
    for (size_t k = 0; k < sent.size(); ++k) {
        // The names run from 0 while the store numbers from 1, so item k comes back as reference
        // r(k+1).
        const QString j = QString::number(k);
        MakeMailItem(j, "item " + j.toUtf8(), *sent[k]);
        entries << j << j + ".desc";
    }
    RunProgram("tar", QStringList{"-czf", env.Path("up/pqt.tgz")} + entries);
    ASSERT_EQ(Upload("pqt.tgz", "pqt.tgz"), "200");

    QList<QByteArray> lines = Listing().split('\n');
    ASSERT_EQ(lines.size(), int(sent.size()) + 1);
    // Only the part before the reference is compared, as the sizes and the checksum of the
    // prepared bytes follow it.
    EXPECT_EQ(lines[0].left(lines[0].indexOf("|r1|")),
              "1|8|Local Folders/Inbox|1234|Hello = world|a@b.org|2008-06-03 14:05:09|1");
    // The folder was sent as "/Inbox"; the listing drops the leading slash, and the item read back
    // must still compare equal.
    EXPECT_TRUE(lines[1].startsWith("1|7|Inbox|"));
    EXPECT_TRUE(lines[3].startsWith("1|9|In|99999|"));
    for (size_t k = 0; k < sent.size(); ++k) {
        // The listing's entries keep their line feed.
        const QStringList fields = QString::fromUtf8(lines[int(k)] + "\n").split('|');
        ASSERT_EQ(fields.size(), 14) << lines[int(k)].toStdString();
        EXPECT_EQ(fields[8], "r" + QString::number(k + 1));
        std::unique_ptr<I_RJData> listed = MakeListedMailItem(fields);
        ASSERT_TRUE(listed) << lines[int(k)].toStdString();
        EXPECT_EQ(sent[k]->Compare(listed.get()), 0) << lines[int(k)].toStdString();
        EXPECT_EQ(listed->GetType(), sent[k]->GetType());
        // The cast relies on MakeListedMailItem() building nothing but C_RJDataMail objects.
        auto* mail = static_cast<C_RJDataMail*>(listed.get());
        EXPECT_EQ(mail->Info().attachment, sent[k]->Info().attachment);
        EXPECT_TRUE(mail->IsCompressible());
        EXPECT_EQ(mail->Info().version, "2");
    }
}

TEST_F(BackupIntakeTest, WordsHandOutActionsCheckTheQuotaAndCloseTheJournal)
{
    // Each request opens a new action, and its number ties the later words and the journal
    // jnl.2.jnl to the second one.
    EXPECT_EQ(Script("commande=BACKUP_REQUEST_GO&type_backup=20"), "result=1\naction=1\n");
    EXPECT_EQ(Script("commande=BACKUP_REQUEST_GO&type_backup=20"), "result=1\naction=2\n");
    // The quota includes its limit: with maxsize 1000, a volume of 1000 is accepted and 1001 is
    // refused.
    EXPECT_EQ(Script("commande=BACKUP_START&addvolume=1000&size=1000&action=2"), "result=1\n");
    // rfind() from position 0 tests the start of the reply only, so whatever follows the result
    // line is left open.
    EXPECT_EQ(Script("commande=BACKUP_START&addvolume=1001&size=1001&action=2").rfind("result=0\n", 0), 0u);
    EXPECT_EQ(Script("commande=BACKUP_FTP&action=2"), "result=1\n");
    EXPECT_EQ(Script("commande=NOOP&action=2"), "result=1\n");

    MakeItem("0", "abc", "/a");
    ASSERT_EQ(Upload("0", "0"), "200");
    ASSERT_TRUE(svc::WriteFileAtomic(m_account.folder + "journals/jnl.2.jnl", "CODE|20\nRESULTAT|JNL_PROCESSING\n"));
    struct Case {
        const char* words;
        const char* result;
    } cases[] = {
        {"BACKUP_END", "JNL_BACKUP_OK"},
        {"BACKUP_END&canceled=1", "CANCELED_BYUSER"},
        {"BACKUP_ERROR_END&error_code=5&error_str=", "JNL_SAVE_EMPTY"},
        {"BACKUP_ERROR_END&error_code=1&error_str=", "JNL_BACKUP_ERRORS"},
        {"BACKUP_USER_CANCEL&error_code=0", "JNL_BACKUP_USER_CANCEL"},
    };
    for (const Case& c : cases) {
        // The journal is set back to JNL_PROCESSING for each case, so the result found afterwards
        // must come from this word and not from the one before.
        ASSERT_TRUE(svc::WriteFileAtomic(m_account.folder + "journals/jnl.2.jnl", "RESULTAT|JNL_PROCESSING\n"));
        EXPECT_EQ(Script(std::string("commande=") + c.words + "&action=2"), "result=1\n");
        EXPECT_EQ(ReadAll(Q(m_account.folder + "journals/jnl.2.jnl")), QByteArray("RESULTAT|") + c.result + "\n");
    }
    const auto settings = svc::ReadSettings(m_account);
    // In the form the client's catch-up reads.
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(settings.at("last_backup")), "dd/MM/yy HH:mm").isValid())
        << settings.at("last_backup");
}

// Any end of a backup keeps each file's last stored versions up to the
// account's count and removes the older ones from the store and the listing;
// other files and mail messages keep theirs, and so does everything of an
// account without a count.
TEST_F(BackupIntakeTest, BackupEndsKeepTheLastStoredVersionsOfEachFileUpToTheCount)
{
    int next = 0;
    // Each call uploads under a new number and with different bytes, so the n-th upload of the
    // test becomes reference rn even when the file name repeats.
    const auto store = [&](const QString& fname) {
        const QString j = QString::number(next++);
        MakeItem(j, "version " + j.toUtf8(), fname);
        ASSERT_EQ(Upload(j, j), "200");
    };
    // Returns the references in listing order and checks on the way that the store holds exactly
    // those entries, so listing and store cannot drift apart unnoticed.
    const auto kept = [&] {
        QStringList references;
        for (const QByteArray& line : Listing().split('\n')) {
            // A mail line keeps its reference further on.
            const int field = line.startsWith("1|") ? 8 : 3;
            if (!line.isEmpty())
                references << QString::fromUtf8(line).section('|', field, field);
        }
        const QDir folder(Q(m_account.folder + "store"));
        // The folder is sorted by name, which matches the listing order only up to r9, as "r10"
        // would sort before "r2". The pattern "$" matches the end of each string, so "r1" becomes
        // "r1.enc".
        EXPECT_EQ(folder.entryList({"*.enc"}, QDir::Files, QDir::Name),
                  QStringList(references).replaceInStrings(QRegularExpression("$"), ".enc"));
        return references.join(' ');
    };
    const auto end = [&](const char* count, const char* words) {
        // The settings are read first and written back whole, so only the version count changes.
        auto settings = svc::ReadSettings(m_account);
        settings["numversions"] = count;
        ASSERT_TRUE(svc::WriteSettings(m_account, settings));
        EXPECT_EQ(Script(std::string("commande=") + words + "&action=1"), "result=1\n");
    };

    // Stores r1, r2 and r3 as versions of /a, and r4 as the only one of /b.
    for (const char* path : {"/a", "/a", "/a", "/b"})
        store(path);
    // An empty count means no limit, so all four stay.
    end("", "BACKUP_END");
    EXPECT_EQ(kept(), "r1 r2 r3 r4");
    // With two versions allowed, /a loses its oldest, r1; /b has just one and keeps it. A
    // cancelled backup thins out the versions like a finished one.
    end("2", "BACKUP_USER_CANCEL");
    EXPECT_EQ(kept(), "r2 r3 r4");

    auto mail = std::make_unique<C_RJDataMailInfo>();
    mail->code = 8;
    mail->folder = "Inbox";
    mail->subject = "Hello";
    mail->sender = "a@b.org";
    mail->size = "1234";
    mail->date = "2008-06-03 14:05:09";
    const auto message = NewMailItem(std::move(mail));
    // The same message is stored twice, as r5 and r6, to show that the count of 1 used below does
    // not apply to mail.
    for (int k = 0; k < 2; ++k) {
        MakeMailItem("90", "mail", *message);
        ASSERT_EQ(Upload("90", "90"), "200");
    }
    store("/a");
    // /a now has r2, r3 and r7, of which only r7 stays. Together with r4 of /b and the two
    // messages this leaves r4 to r7.
    end("1", "BACKUP_ERROR_END&error_code=1&error_str=");
    EXPECT_EQ(kept(), "r4 r5 r6 r7");
}

// The demo's new account has no backup until one ends, and its space in use
// is what its store holds whatever ended the backup: a whole one, one cut
// short without an end, a deletion.
TEST_F(BackupIntakeTest, NewAccountHasNoBackupUntilOneEndsAndCountsWhatItStores)
{
    svc::SetUpDemo(ServiceDir());
    // From here on Curl() and the path helpers work for the demo account instead of TEST0001.
    m_account = *svc::ReadAccount(ServiceDir(), "DEMO0001");
    // A fixed time in UTC makes the expected text exact: with a bias of -60 minutes, 12:05 is
    // shown to the client as 13:05.
    service().SetClock([] { return QDateTime(QDate(2026, 1, 7), QTime(12, 5, 30), Qt::UTC); });
    const auto settings = [this] {
        // A client in UTC+1.
        const QString reply = QString::fromStdString(Script("commande=GET_CONFIG&lang=fr_FR&gmt_bias=-60"));
        // The first section() takes what follows the key, the second stops at the end of that
        // line. The line feed in front of the key keeps it from matching inside a longer key.
        return "last_backup=" + reply.section("\nlast_backup=", 1).section('\n', 0, 0)
               + " usedsize=" + reply.section("\nusedsize=", 1).section('\n', 0, 0);
    };
    EXPECT_EQ(settings(), "last_backup= usedsize=0");

    Script("commande=BACKUP_REQUEST_GO&type_backup=20");
    MakeItem("0", QByteArray(100, 'a'), "/a");
    ASSERT_EQ(Upload("0", "0"), "200");
    // The space in use comes from the store, so the 100 bytes count although no end was reported,
    // while last_backup stays empty.
    EXPECT_EQ(settings(), "last_backup= usedsize=100"); // cut short: no end came
    Script("commande=BACKUP_END&action=1&gmt_bias=-60");
    EXPECT_EQ(settings(), "last_backup=07/01/26 13:05 usedsize=100");

    Script("commande=BACKUP_REQUEST_GO&type_backup=20");
    MakeItem("1", QByteArray(50, 'b'), "/b");
    ASSERT_EQ(Upload("1", "1"), "200");
    Script("commande=BACKUP_USER_CANCEL&action=2&gmt_bias=-60");
    // The cancelled backup's 50 bytes stay in the store and are added to the 100 from before.
    EXPECT_EQ(settings(), "last_backup=07/01/26 13:05 usedsize=150");

    // The job lists the references to delete, here r1 with its 100 bytes, which leaves the 50 of
    // r2.
    WriteAll(env.Path("up/job"), "r1\n");
    // gzip replaces up/job with up/job.gz, the name uploaded next.
    ASSERT_EQ(RunProgram("gzip", {env.Path("up/job")}).exitCode, 0);
    // The name sent along, not that of the local file, marks this as a deletion job, so it needs
    // no description and is not stored as an item.
    ASSERT_EQ(Upload("job.gz", "jobdelete.txt-2026-01-07.gz"), "200");
    EXPECT_EQ(settings(), "last_backup=07/01/26 13:05 usedsize=50");
}

} // namespace
