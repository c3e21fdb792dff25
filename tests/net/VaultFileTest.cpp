// Vault listings indexed in place, their sort (against a Python oracle) and
// their container.
#include "base/PathAliases.h"
#include "data/DataFile.h"
#include "net/VaultContainer.h"
#include "net/VaultFile.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Every listing built by this fixture starts with these four bytes, so the first entry sits at
// offset 4 and the offsets expected below are counted from there.
const QByteArray kTag("RJ\x05\x03", 4);

// Listing writes the input file, Records decodes the index file byte by byte without using the
// class under test, and Entries reads the same entries back through the list. Comparing the last
// two shows whether an error lies in the index or in the reading.
class VaultFileTest : public TempEnvTest {
protected:
    // The body goes in unchanged after the tag. A second call with the same name in one test
    // writes to the same path, so a test that needs several listings has to pass its own names.
    QString Listing(const QByteArray& body, const QString& name = "ListVault0")
    {
        const QString path = env.Path(name);
        WriteAll(path, kTag + body);
        return path;
    }

    // The {offset, length} records of a listing's index file.
    static std::vector<std::pair<quint32, quint32>> Records(const QString& listing)
    {
        const QByteArray idx = ReadAll(listing + ".idx");
        std::vector<std::pair<quint32, quint32>> records;
        // The step is one record of six bytes. The bound also skips a shorter tail, such as the
        // four-byte count of a closed index.
        for (int at = 0; at + 6 <= idx.size(); at += 6) {
            const auto* u = reinterpret_cast<const uchar*>(idx.constData() + at);
            // Both numbers are stored low byte first: the bytes 04 00 00 00 29 00 give {4, 41}.
            // Each byte is widened to quint32 before its shift, so a high byte of 0x80 or more
            // cannot run into the sign bit of an int.
            records.emplace_back(quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24,
                                 quint32(u[4]) | quint32(u[5]) << 8);
        }
        return records;
    }

    // Get returns text, so this is the view in which a zero byte cuts an entry short; GetBytes is
    // used where the raw bytes matter.
    static QStringList Entries(StringFile& list)
    {
        QStringList entries;
        for (quint32 i = 0; i < list.GetCount(); ++i)
            entries << list.Get(i);
        return entries;
    }
};

TEST_F(VaultFileTest, IndexesLinesInPlaceWithTheirEnds)
{
    // The last line has no line end on purpose: the end of the file must close an entry just as a
    // '\n' does.
    const QByteArray lines[] = {"F|/a|1|RW|2008-01-01 00:00:00||123456789\n", "D|/b/|0|RW|2007-01-01 00:00:00||1\n",
                                "F|/c|22|RW|2009-01-01 00:00:00||123456789"};
    const QString path = Listing(lines[0] + lines[1] + lines[2]);
    {
        // The list lives in its own block because the index is checked twice, here while it is
        // open and after the block once it is closed.
        C_RJVaultFile list(path);
        ASSERT_EQ(list.GetCount(), 3u);
        // The three lines are 41, 34 and 41 bytes long with their line ends, so the records are
        // {4, 41}, {45, 34} and {79, 41}. Each offset is the previous offset plus the previous
        // length, with no gap.
        EXPECT_EQ(Records(path), (std::vector<std::pair<quint32, quint32>>{
                                     {4, quint32(lines[0].size())},
                                     {4 + lines[0].size(), quint32(lines[1].size())},
                                     {4 + lines[0].size() + lines[1].size(), quint32(lines[2].size())}}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list.GetBytes(quint32(i)), lines[i]);
    }
    // A kept list: the listing stays as it was, its index is closed with the count.
    EXPECT_EQ(ReadAll(path), kTag + lines[0] + lines[1] + lines[2]);
    // Three records take 18 bytes and the count four more, 22 in all.
    EXPECT_EQ(ReadAll(path + ".idx").size(), 3 * 6 + 4);
}

TEST_F(VaultFileTest, ZeroBytesLongLinesAndShortFiles)
{
    // A zero byte ends its entry's text but shifts no later entry.
    const QByteArray withNul = QByteArray("F|/a|1|RW|d||1") + '\0' + QByteArray("junk\n");
    // Ten bytes over the limit, plus the line end, make one full piece and a rest of 11 bytes. The
    // four lines of this listing therefore give five entries.
    const QByteArray longLine = QByteArray(C_RJVaultFile::kPieceBytes + 10, 'x') + '\n';
    const QString path = Listing(withNul + "F|/b|2|RW|d||1\n" + longLine + "F|/c|3|RW|d||1\n");
    C_RJVaultFile list(path);
    EXPECT_EQ(Entries(list), (QStringList{"F|/a|1|RW|d||1", "F|/b|2|RW|d||1\n",
                                          QString(C_RJVaultFile::kPieceBytes, 'x'), QString(10, 'x') + "\n",
                                          "F|/c|3|RW|d||1\n"}));
    const auto records = Records(path);
    ASSERT_EQ(records.size(), 5u);
    // The first line is 14 bytes of text, the zero byte and "junk\n", 20 in all, so the second
    // entry starts at 24. Had the index stopped at the zero byte, this offset and all later ones
    // would be too low.
    EXPECT_EQ(records[1].first, 4u + quint32(withNul.size()));

    // Both bodies are shorter than the four-byte tag, so there is no place where an entry could
    // start.
    for (const QByteArray& body : {QByteArray(), QByteArray("RJ")}) {
        const QString small = env.Path("small");
        WriteAll(small, body);
        C_RJVaultFile empty(small);
        EXPECT_EQ(empty.GetCount(), 0u);
        // Reading an index past the end gives an empty text, so callers must use GetCount to tell
        // a missing entry from an empty one.
        EXPECT_EQ(empty.Get(0), "");
    }
}

TEST_F(VaultFileTest, ListingPastFourGigabytesIsAnEmptyList)
{
    // The logger has to exist before the list is built, or a message logged during construction
    // would be missed.
    RecordingLogger logger(1);
    const QString path = Listing("F|/a|1|RW|d||1\n");
    // The file grows to 4294967297 bytes, more than a 32-bit offset in an index record can reach.
    // truncate only moves the end of the file, so no data is written for it. The cast to off_t
    // comes before the shift because shifting a plain int by 32 is undefined.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), (off_t(1) << 32) + 1), 0);
    {
        C_RJVaultFile list(path);
        // Deletion is asked for although indexing fails, so the checks after the block prove that
        // a refused listing is cleaned up as well.
        list.SetDeleteAtClose(true);
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_EQ(list.Get(0), "");
        EXPECT_TRUE(logger.Has("-Error-Erreur durant l'indexation du ListVault (taille)"));
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".idx"));

    C_RJVaultFile missing(env.Path("missing"));
    EXPECT_EQ(missing.GetCount(), 0u);
    // The oversized listing and the missing one together log exactly two entries.
    EXPECT_EQ(logger.Entries().size(), 2u);
}

TEST_F(VaultFileTest, SortOrdersKindThenPathSizeAndDateWithShortEntriesLast)
{
    // The path and size are the same in the three full entries, so only the kind and the date can
    // order them. The D entry has the latest date and still must come first, which shows that the
    // kind is compared before the date.
    const QString path = Listing("F|/x|5|RW|2008-01-01 00:00:00||1\n"
                                 "short|line\n"
                                 "F|/x|5|RW|2007-01-01 00:00:00||1\n"
                                 "D|/x|5|RW|2009-01-01 00:00:00||1\n"
                                 "a|b|c|d\n");
    C_RJVaultFile list(path);
    list.Sort(true);
    // "a|b|c|d" has four fields and so lacks the date, the fifth one. The two short entries stay
    // in file order: "short" remains ahead of "a", which a comparison of their texts would turn
    // round.
    EXPECT_EQ(Entries(list), (QStringList{"D|/x|5|RW|2009-01-01 00:00:00||1\n", "F|/x|5|RW|2007-01-01 00:00:00||1\n",
                                          "F|/x|5|RW|2008-01-01 00:00:00||1\n", "short|line\n", "a|b|c|d\n"}));
}

// Random entries sorted by the list and by tests/tools/vault_sort_ref.py.
class VaultSortProperty : public VaultFileTest, public ::testing::WithParamInterface<bool> {
protected:
    // bounded(n) gives 0 to n - 1, so the index is always valid as long as the list of choices is
    // not empty.
    static QString Pick(QRandomGenerator& random, const QStringList& choices)
    {
        return choices[int(random.bounded(choices.size()))];
    }

    static QString Text(QRandomGenerator& random, bool caseSensitive)
    {
        // Besides plain upper and lower case pairs this holds ÿ, ß and µ, whose upper case forms
        // lie outside Latin-1 or take two letters. They are the letters on which two ways of
        // ignoring case can easily differ.
        static const QString latin = QString::fromUtf8("aAbBzZ\xc3\xa0\xc3\x80\xc3\xa9\xc3\x89\xc3\xbf\xc3\x9f\xc2\xb5 /.");
        QString text;
        const int n = int(random.bounded(4));
        for (int i = 0; i < n; ++i) {
            // A doubled bar stands for one '|' inside a field, so splitting at every bar would go
            // wrong here. The wide characters run from U+0020 to U+D7FF: no line feed that would
            // cut the entry in two, and no surrogate that UTF-8 could not carry alone. They are
            // drawn only when case counts.
            if (random.bounded(6) == 0)
                text += "||";
            else if (caseSensitive && random.bounded(3) == 0)
                text += QChar(char16_t(random.bounded(0x20, 0xD800)));
            else
                text += latin.at(int(random.bounded(latin.size())));
        }
        return text;
    }

    static QByteArray Entry(QRandomGenerator& random, bool caseSensitive)
    {
        // One to eight fields, so many entries are too short to have a date and take the path for
        // short entries.
        const int fields = int(random.bounded(1, 9));
        QStringList parts;
        for (int f = 0; f < fields; ++f) {
            switch (f) {
            case 0: parts << Pick(random, {"F", "D", "f", "d", "X"}); break;
            // The fixed beginnings include an empty one, a bare "/", "Bureau/" next to "bureau/",
            // and "Mes " as the start of "Mes Documents/", so near matches are frequent.
            case 1: parts << Pick(random, {"", "Bureau/", "Favoris/", "Mes Documents/", "bureau/", "/", "Mes "}) +
                               Text(random, caseSensitive);
                break;
            // "10" and "9" change places depending on whether sizes are compared as text or as
            // numbers.
            case 2: parts << Pick(random, {"0", "1", "10", "9"}); break;
            case 4: parts << Pick(random, {"2007-01-01 00:00:00", "2008-01-01 00:00:00", "2008"}); break;
            default: parts << Text(random, caseSensitive);
            }
        }
        return (parts.join('|') + "\n").toUtf8();
    }
};

TEST_P(VaultSortProperty, EqualsThePythonOracle)
{
    const bool caseSensitive = GetParam();
    // Fixed seeds give the same entries on each run, so a failing round can be repeated.
    QRandomGenerator random(caseSensitive ? 1234 : 5678);
    for (int round = 0; round < 20; ++round) {
        QByteArray body;
        const int n = int(random.bounded(1, 200));
        for (int i = 0; i < n; ++i)
            body += Entry(random, caseSensitive);
        const QString path = Listing(body, QString("ListVault%1").arg(round));
        C_RJVaultFile list(path);
        // The list must stay alive until the oracle has run: closing it would delete the listing
        // that the script is given to read.
        list.SetDeleteAtClose(true);
        list.Sort(caseSensitive);
        QStringList ours;
        // Entries are compared in hex because they contain their own line ends and bytes outside
        // ASCII, while the script's output is split at '\n'.
        for (quint32 i = 0; i < list.GetCount(); ++i)
            ours << QString::fromLatin1(list.GetBytes(i).toHex());
        // The script is found through SOLVANTA_SOURCE_DIR, which must be set for this test.
        const ProgramResult oracle =
            RunProgram(PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/tools/vault_sort_ref.py",
                                         path, caseSensitive ? "cs" : "ci"});
        ASSERT_EQ(oracle.exitCode, 0) << oracle.err.toStdString();
        const QStringList expected = QString::fromLatin1(oracle.out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(ours, expected) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VaultSortProperty, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "CaseSensitive" : "WithoutCase"; });

// ---- Container ---------------------------------------------------------------

class TestMailRecord : public I_RJDataInfo {
public:
    // Add and Write take records by their base class; this one carries a type that the vault
    // container must refuse.
    int GetType() const override { return kRecordMail; }
};

// An item that is not a file. Merge has to pass over it and go on, unlike a null item, which stops
// it.
class TestMailItem : public I_RJData {
public:
    int GetType() override { return 5; }
    int Compare(I_RJData*) override { return -5; }
    bool Save(const QString&) override { return false; }
    QString Describe(C_RJConfigFile*) override { return {}; }
    bool Exists(const QString&) override { return false; }
    QString Restore(const QString&, const QString&, bool) override { return {}; }
    qint64 GetSize() override { return 0; }
    QString GetName() override { return {}; }
    bool IsChanged() override { return false; }
    bool IsCompressible() override { return false; }
    void SetChanged(bool) override {}
};

// Hands out file items, mail items and a gap (null) at the given places.
class ScriptedContainer : public I_RJDataContainer {
public:
    explicit ScriptedContainer(QStringList script) : m_script(std::move(script)) {}
    std::unique_ptr<I_RJData> Get(quint32 index) override
    {
        // value() gives an empty string for an index out of range, so a place past the end yields
        // null in the same way as a gap in the script.
        const QString what = m_script.value(int(index));
        if (what == "mail")
            return std::make_unique<TestMailItem>();
        auto record = std::make_unique<C_RJDataFileInfo>();
        if (what.isEmpty() || !record->FromString(what))
            return nullptr;
        return std::make_unique<C_RJDataFile>(std::move(record));
    }
    bool Add(const I_RJDataInfo*) override { return false; }
    // Gaps count too, so a caller that walks up to GetCount does meet the null items.
    quint32 GetCount() override { return quint32(m_script.size()); }
    bool Merge(I_RJDataContainer*) override { return false; }

private:
    QStringList m_script;
};

TEST_F(VaultFileTest, ContainerReadsWritesAndMerges)
{
    RecordingLogger logger(1);
    const QString path = Listing("F|/b|2|RW|2008-01-01 00:00:00|1,2|123456789\n"
                                 "not a record\n"
                                 "D|/a/|0|R|2007-01-01 00:00:00|0,0|123456789\n");
    auto list = std::make_unique<C_RJVaultFile>(path);
    // This has to be set before the move, since the container then owns the list and decides when
    // it closes.
    list->SetDeleteAtClose(true);
    {
        C_RJDataVaultContainer container(std::move(list));
        // The unreadable line is counted, so a place below GetCount may still give null and
        // callers have to test what Get returns.
        ASSERT_EQ(container.GetCount(), 3u);
        auto first = container.Get(0);
        ASSERT_TRUE(first);
        const auto& info = dynamic_cast<C_RJDataFile&>(*first).Info();
        EXPECT_EQ(info.storedPath, "/b");
        EXPECT_EQ(info.Size(), 2);
        EXPECT_EQ(info.date, "2008-01-01 00:00:00");
        EXPECT_EQ(info.extra, "1,2");
        EXPECT_TRUE(info.HasFlag(C_RJDataFileInfo::FlagFile));
        EXPECT_FALSE(container.Get(1));   // refused by the record reader
        auto folder = container.Get(2);
        ASSERT_TRUE(folder);
        EXPECT_TRUE(dynamic_cast<C_RJDataFile&>(*folder).Info().HasFlag(C_RJDataFileInfo::FlagFolder));
        EXPECT_FALSE(container.Get(3));

        TestMailRecord mail;
        // A null record and a record of the wrong type are both refused, and the second message
        // names Write although Add was called. The exact list of lines also shows that the
        // unreadable entry above logged nothing at this level.
        EXPECT_FALSE(container.Write(nullptr));
        EXPECT_FALSE(container.Add(&mail));
        EXPECT_EQ(logger.Lines(), (QStringList{"-Error-C_RJDataVaultContainer::Write() -> Param NULL",
                                               "-Error-C_RJDataVaultContainer::Write() -> Invalid type"}));

        // The mail item stands between two files: the merge succeeds, takes both files and leaves
        // the count at 3 + 2 = 5.
        ScriptedContainer other({"F|/c|3|RW|2006-01-01 00:00:00|x|1\n", "mail", "F|/0|4|RW|2005-01-01 00:00:00|x|1\n"});
        EXPECT_TRUE(container.Merge(&other));
        QStringList paths;
        for (quint32 i = 0; i < container.GetCount(); ++i) {
            auto item = container.Get(i);
            paths << (item ? item->GetName() : QString("-"));
        }
        // Folders first, then files by path; the entry that is no record goes last.
        EXPECT_EQ(paths, (QStringList{"/a/", "/0", "/b", "/c", "-"}));

        // The first item is written before the gap is met. The merge then stops with false, keeps
        // what it wrote, making six entries, and does not reach the sort, so "/d" stays behind the
        // unreadable entry.
        ScriptedContainer gap({"F|/d|1|RW|2006-01-01 00:00:00|x|1\n", ""});
        EXPECT_FALSE(container.Merge(&gap));
        EXPECT_TRUE(logger.Has("-Error-C_RJDataVaultContainer::Merge -> index out of range"));
        EXPECT_EQ(container.GetCount(), 6u);
        EXPECT_EQ(container.Get(5)->GetName(), "/d");   // written, not sorted
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".idx"));
}

} // namespace
