/*
 * Pins down the record that describes one backed-up file and the item that wraps it. The cases
 * follow a path as it becomes a category and a stored path, then the record as it is compared,
 * written to a store or to a '|'-separated line, read back, rebuilt by a container and finally
 * restored to disk. The fixture points the special folders into a temporary tree, so expected
 * paths are built from env. Restore tests check the returned path, the file content and the
 * captured log together.
 */
#include "data/DataFile.h"

#include "DataTestItems.h"
#include "base/ConfigFile.h"
#include "data/RecordNames.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DataFileTest : public TempEnvTest {
protected:
    // Must run before a test builds a record: the category comes from matching the path against
    // these folders, so "Desk/" under the root gives "2", "Fav/" gives "3" and "Docs/" gives "4".
    void SetUp() override { SetTestSpecialFolders(env.Root()); }

    // Builds an item that owns its record. The version is set after construction because the
    // constructor always starts with "2", while the restore tests need "1".
    static std::unique_ptr<C_RJDataFile> Item(const QString& path, const QString& date = "2008-01-02 10:00:00",
                                              const QString& version = "2", const QString& size = "12")
    {
        auto info = std::make_unique<C_RJDataFileInfo>(path, date, size, C_RJDataFileInfo::FlagFile);
        info->version = version;
        return std::make_unique<C_RJDataFile>(std::move(info));
    }

    // GoogleTest builds a new fixture for each test, so each starts with its own logger; within
    // one test the lines add up over all cases.
    RecordingLogger log;
};

TEST_F(DataFileTest, ScannedRecord)
{
    const QString root = env.Root();
    struct Case {
        QString path;
        bool compress;
        QString category;
        QString stored;
    };
    // The extension test is case-sensitive: "jpg" is left uncompressed, "JPG" is compressed, and
    // so is a name without an extension. A path outside the special folders gets category "0" and
    // keeps its full path as the stored one.
    const Case cases[] = {
        {"/data/photo.jpg", false, "0", "/data/photo.jpg"},
        {"/data/photo.JPG", true, "0", "/data/photo.JPG"},
        {"/data/README", true, "0", "/data/README"},
        {"/data/report.docx", true, "0", "/data/report.docx"},
        {"/data/x.pe", false, "0", "/data/x.pe"},   // inside "jpeg"
        {"/data/x.a", false, "0", "/data/x.a"},     // inside "flac"
        {root + "Desk/notes.txt", true, "2", "notes.txt"},
        {root + "Fav/site.url", true, "3", "site.url"},
        {root + "Docs/sub/a.txt", true, "4", "sub/a.txt"},
        {root + "Desk2/a.txt", true, "0", root + "Desk2/a.txt"},  // a prefix of the name only
        {root + "desk/a.txt", true, "0", root + "desk/a.txt"},    // case counts
    };
    for (const Case& c : cases) {
        const C_RJDataFileInfo info(c.path, "d", "12", C_RJDataFileInfo::FlagFile);
        EXPECT_EQ(info.compress, c.compress) << c.path.toStdString();
        EXPECT_EQ(info.category, c.category) << c.path.toStdString();
        EXPECT_EQ(info.storedPath, c.stored) << c.path.toStdString();
        EXPECT_EQ(info.version, "2");
        EXPECT_EQ(info.Size(), 12);
        // The item takes ownership, so it gets a copy and info stays usable for the comparisons.
        C_RJDataFile item(std::make_unique<C_RJDataFileInfo>(info));
        // A null store is allowed: Describe then only returns the key, made of "0", the category
        // and the stored path.
        EXPECT_EQ(item.Describe(nullptr), "0|" + c.category + "|" + c.stored);
        EXPECT_EQ(item.GetName(), c.stored);
        EXPECT_EQ(item.IsCompressible(), c.compress);
    }
}

TEST_F(DataFileTest, SizeAndFlags)
{
    C_RJDataFileInfo info;
    // This value does not fit in 32 bits, so it fails if the size passes through an int on its
    // way.
    info.SetSize(QStringLiteral("123456789012"));
    EXPECT_EQ(info.Size(), 123456789012);
    info.SetSize(qint64(42));
    EXPECT_EQ(info.SizeText(), "42");
    info.SetFlags(C_RJDataFileInfo::FlagR | C_RJDataFileInfo::FlagS, true);
    // HasFlag is true when at least one of the given bits is set: S is set here, W is not.
    EXPECT_TRUE(info.HasFlag(C_RJDataFileInfo::FlagS | C_RJDataFileInfo::FlagW));
    info.SetFlags(C_RJDataFileInfo::FlagS, false);
    EXPECT_EQ(info.Flags(), quint64(C_RJDataFileInfo::FlagR));
}

// Compare returns more than an order. -1 and 1 sort by kind, then category, then stored path; 0
// means the same file unchanged, 5 the same file with another date or size, and -5 a null
// argument.
TEST_F(DataFileTest, CompareOrder)
{
    const QString d1 = "2008-01-02 10:00:00", d2 = "2008-03-04 10:00:00";
    auto a = Item("/a/x", d1);
    TestMailItem mail(8);
    struct Case {
        std::unique_ptr<C_RJDataFile> local;
        I_RJData* other;
        int expected;
    };
    // Most of these differ from a in one point, so that each result can be put down to that point.
    // sameDate is a separate object with equal fields, which shows that values are compared and
    // not addresses.
    auto sameDate = Item("/a/x", d1), otherDate = Item("/a/x", d2), y = Item("/a/y", d1), lowerA = Item("/a", d1),
         upperB = Item("/B", d1), desk = Item(env.Root() + "Desk/a", d1);
    EXPECT_EQ(a->Compare(nullptr), -5);
    EXPECT_EQ(a->Compare(sameDate.get()), 0);
    EXPECT_EQ(a->Compare(otherDate.get()), 5);
    // Same date text, another size: rewritten within the same second.
    auto otherSize = Item("/a/x", d1, "2", "13");
    EXPECT_EQ(a->Compare(otherSize.get()), 5);
    // Checked both ways round, since a sort needs the sign to flip when the operands are swapped.
    EXPECT_EQ(a->Compare(y.get()), -1);
    EXPECT_EQ(y->Compare(a.get()), 1);
    EXPECT_EQ(upperB->Compare(lowerA.get()), -1);  // 'B' before 'a'
    EXPECT_EQ(lowerA->Compare(upperB.get()), 1);
    EXPECT_EQ(a->Compare(desk.get()), -1);         // category "0" before "2"
    EXPECT_EQ(a->Compare(&mail), -1);              // files before mails
    EXPECT_EQ(mail.Compare(a.get()), 1);
}

TEST_F(DataFileTest, DescribeFillsTheStoreInOrder)
{
    auto item = Item(env.Root() + "Docs/a.txt");
    const QString file = env.Path("desc");
    C_RJConfigFile store(file);
    // The returned key is the same kind of text as with a null store; filling the store comes on
    // top.
    EXPECT_EQ(item->Describe(&store), "0|4|a.txt");
    ASSERT_TRUE(store.Save(false));
    // The order of the lines is part of the expectation, and the empty FDCRE is still written. The
    // folder itself is not stored, only ASUB=4 and the name relative to it.
    EXPECT_EQ(QString::fromUtf8(ReadAll(file)),
              "VERSION=2\nAOBJ=0\nASUB=4\nFNAME=a.txt\nFSIZE=12\nFDCRE=\nFDMOD=2008-01-02 10:00:00\n");
}

TEST_F(DataFileTest, TextForm)
{
    C_RJDataFileInfo info(env.Root() + "Desk/a|b.txt", "2008-01-02 10:00:00", "77",
                          C_RJDataFileInfo::FlagFile | C_RJDataFileInfo::FlagR | C_RJDataFileInfo::FlagS);
    info.extra = "x";
    const QString text = info.ToString();
    // A '|' inside the name is doubled, which tells it from a separator: "a|b.txt" becomes
    // "a||b.txt". The rights become letters, here "RS".
    EXPECT_EQ(text, "F|a||b.txt|77|RS|2008-01-02 10:00:00|x|123456789\n");

    C_RJDataFileInfo back;
    // Reading works from the folder prefix: "Bureau/" gives category "2" and is cut from the
    // stored path, and the full path is rebuilt on the current desktop folder. The letters may
    // come in any order, so "SR" equals "RS".
    ASSERT_TRUE(back.FromString("F|Bureau/a||b.txt|77|SR|2008-01-02 10:00:00|x|123456789\n"));
    EXPECT_EQ(back.category, "2");
    EXPECT_EQ(back.storedPath, "a|b.txt");
    EXPECT_EQ(back.path, env.Root() + "Desk/a|b.txt");
    EXPECT_EQ(back.Size(), 77);
    EXPECT_EQ(back.Flags(), quint64(C_RJDataFileInfo::FlagFile | C_RJDataFileInfo::FlagR | C_RJDataFileInfo::FlagS));
    EXPECT_EQ(back.version, "1");
    EXPECT_EQ(back.trailer, "123456789\n");

    // Reads into the same object again, so the former values must be replaced. A folder's size is
    // dropped: the line says 5, Size() gives 0.
    ASSERT_TRUE(back.FromString("D|/data|5|W|d|e|t"));
    EXPECT_EQ(back.Flags() & 15, quint64(C_RJDataFileInfo::FlagFolder | C_RJDataFileInfo::FlagW));
    EXPECT_EQ(back.Size(), 0);
    EXPECT_EQ(back.path, "/data");
    EXPECT_TRUE(back.ToString().startsWith("D|/data|0|W|"));

    // Refused for having six fields instead of seven; the next line has seven, but an unknown type
    // letter.
    EXPECT_FALSE(back.FromString("F|a|1|R|d|e"));
    EXPECT_FALSE(back.FromString("X|a|1|R|d|e|t"));
}

// Every record comes back from its text form: empty fields (the rights of a
// scanned file, an extra or a date the service left empty) and '|' anywhere
// in the stored path, the date or the extra. (An extra that begins with '|'
// reads as a date ending in one: the form has no way to tell the two apart,
// and a read record never has such an extra.)
TEST_F(DataFileTest, TextFormRoundTripsRecordsWithEmptyFieldsAndPipes)
{
    using F = C_RJDataFileInfo;
    // Names that begin or end with '|' are the hard cases, because the doubled bar touches a
    // separator. "trail|" with size 4242 is written as "trail|||4242": the first two bars belong
    // to the name, the third ends the field.
    const struct {
        const char* stored;
        const char* date;
        const char* extra;
        quint64 flags;
    } records[] = {
        {"/data/a.txt", "2008-01-02 10:00:00", "1,2", F::FlagFile | F::FlagR | F::FlagW},
        {"/data/a.txt", "2008-01-02 10:00:00", "", F::FlagFile},
        {"/data/a.txt", "", "1,2", F::FlagFile | F::FlagS},
        {"/data/a.txt", "", "", F::FlagFile},
        {"", "", "", F::FlagFile},
        {"/data/", "2007-01-01 00:00:00", "", F::FlagFolder | F::FlagR},
        {"/a|b.txt", "", "x|y", F::FlagFile},
        {"|lead", "d|", "", F::FlagFile},
        {"trail|", "|d", "x|", F::FlagFile | F::FlagW},
        {"||", "||", "y||z", F::FlagFile},
        {"/x", "", "a||", F::FlagFile | F::FlagR},
    };
    for (const auto& r : records) {
        F info;
        // The fields are set directly, not through the constructor, so no folder matching changes
        // the stored path and empty fields stay empty.
        info.storedPath = QString::fromUtf8(r.stored);
        info.date = QString::fromUtf8(r.date);
        info.extra = QString::fromUtf8(r.extra);
        info.SetFlags(r.flags, true);
        // A folder always reads back with size 0, so any other size would break the comparison
        // below.
        info.SetSize(qint64(r.flags & F::FlagFolder ? 0 : 4242));
        const QString text = info.ToString();

        // A new object for each record, so a field that FromString fails to fill cannot pass on a
        // value left from the record before.
        F back;
        ASSERT_TRUE(back.FromString(text)) << text.toStdString();
        EXPECT_EQ(back.storedPath, info.storedPath) << text.toStdString();
        EXPECT_EQ(back.date, info.date) << text.toStdString();
        EXPECT_EQ(back.extra, info.extra) << text.toStdString();
        EXPECT_EQ(back.Size(), info.Size()) << text.toStdString();
        EXPECT_EQ(back.Flags(), info.Flags()) << text.toStdString();
        EXPECT_EQ(back.trailer, "123456789\n");
        // Writing the read record again must give the identical line, which also covers the type
        // letter and the order of the rights.
        EXPECT_EQ(back.ToString(), text);
    }
}

// The service's listing lines read as before; an empty field no longer shifts
// the fields after it; a line still needs its seven fields.
TEST_F(DataFileTest, TextFormReadsListingLines)
{
    // "F||||||" has six bars and so seven fields, all empty after the type; it is accepted, and
    // its expected list holds five empty strings, which is not an empty list. "F|/a|1|RW||" has
    // only six fields and is refused. Fields after the seventh are dropped.
    const struct {
        const char* line;
        QStringList expected;   // stored path, size, date, extra, trailer; empty: refused
    } cases[] = {
        {"F|/a|1|RW|2008-01-01 00:00:00|0,0|123456789\n", {"/a", "1", "2008-01-01 00:00:00", "0,0", "123456789\n"}},
        {"F|/a|1|RW|2008-01-01 00:00:00||123456789\n", {"/a", "1", "2008-01-01 00:00:00", "", "123456789\n"}},
        {"D|/b/|0|RW|2007-01-01 00:00:00||1\n", {"/b/", "0", "2007-01-01 00:00:00", "", "1\n"}},
        {"F|/c|22|||x|t", {"/c", "22", "", "x", "t"}},
        {"F|/p||q|5|R|d|e|t|more|fields", {"/p|q", "5", "d", "e", "t"}},
        {"F|/a|1|RW|d|e|t|", {"/a", "1", "d", "e", "t"}},
        {"F|/a|1|RW||", {}},
        {"F|/a|1|RW|d|e", {}},
        {"F||||||", {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        C_RJDataFileInfo info;
        const bool read = info.FromString(QString::fromUtf8(c.line));
        EXPECT_EQ(read, !c.expected.isEmpty()) << c.line;
        if (read) {
            // The size is compared as text, since an empty size has to stay empty and not turn
            // into "0".
            EXPECT_EQ(QStringList({info.storedPath, info.SizeText(), info.date, info.extra, info.trailer}), c.expected)
                << c.line;
        }
    }
}

TEST_F(DataFileTest, Container)
{
    C_RJDataFileContainer container;
    const C_RJDataFileInfo a("/data/photo.jpg", "d1", "5", C_RJDataFileInfo::FlagFile);
    C_RJDataFileInfo b(env.Root() + "Docs/b.txt", "d2", "7", C_RJDataFileInfo::FlagFile | C_RJDataFileInfo::FlagR);
    // Set to values that the path would not give, to show below that the container does not carry
    // them over.
    b.version = "1";
    b.category = "9";
    ASSERT_TRUE(container.Add(&a));
    ASSERT_TRUE(container.Add(&b));
    EXPECT_FALSE(container.Add(nullptr));
    EXPECT_EQ(container.GetCount(), 2u);
    // Two records were added, so index 2 is the first one past the end and gives null.
    EXPECT_EQ(container.Get(2), nullptr);
    EXPECT_FALSE(container.Merge(&container));

    auto item = container.Get(1);
    ASSERT_NE(item, nullptr);
    // This reference points into the item, so item must stay alive while info is used.
    const auto& info = static_cast<C_RJDataFile*>(item.get())->Info();
    EXPECT_EQ(info.version, "2");  // worked out again from the path
    EXPECT_EQ(info.category, "4");
    EXPECT_EQ(info.storedPath, "b.txt");
    EXPECT_EQ(info.date, "d2");
    EXPECT_EQ(item->GetSize(), 7);
    EXPECT_EQ(info.Flags(), quint64(C_RJDataFileInfo::FlagFile | C_RJDataFileInfo::FlagR));
    EXPECT_FALSE(container.Get(0)->IsCompressible());
}

// Version 1 packages are the file itself.
TEST_F(DataFileTest, RestoreTargets)
{
    const QString pkg = env.Path("pkg");
    WriteAll(pkg, "content");
    const QString root = env.Path("R/");
    // Lies outside the special folders, so its category is "0" and its own place is this full
    // path.
    const QString own = env.Path("own/place/a.txt");
    struct Case {
        QString path;
        QString root;
        bool flat;
        QString expected;
    };
    // With a root, a full path goes below it without its leading '/', and a drive "C:" becomes a
    // folder "C". With flat, only the last part of the name is kept.
    const Case cases[] = {
        {own, "", false, own},
        {own, "", true, own},                       // flat needs a root
        {own, root, true, root + "a.txt"},
        {own, root, false, root + own.mid(1)},
        {"C:/Docs/a.txt", root, false, root + "C/Docs/a.txt"},
        {"C:/Docs/a.txt", env.Path("R"), true, root + "a.txt"},  // a root without its '/'
        {"/x/re:port.txt", root, false, root + "x/re:port.txt"}, // ':' stays outside a drive
    };
    for (const Case& c : cases) {
        // The listed size "7" is the length of "content".
        auto item = Item(c.path, "d", "1", "7");
        EXPECT_TRUE(item->IsPlaceable(c.root, c.flat));
        EXPECT_FALSE(item->Exists(c.root));
        EXPECT_EQ(item->Restore(pkg, c.root, c.flat), c.expected) << c.path.toStdString();
        EXPECT_EQ(ReadAll(c.expected), "content");
        // Exists has no flat parameter and looks for the file at its full place below the root, so
        // its answer is not checked for flat cases.
        EXPECT_TRUE(item->Exists(c.root) || c.flat);
        // The first two cases restore to the same place; a file left by one would make the Exists
        // check before the next restore fail.
        QFile::remove(c.expected);
    }
    // An existing file is replaced.
    WriteAll(own, "old");
    EXPECT_EQ(Item(own, "d", "1", "7")->Restore(pkg, "", false), own);
    EXPECT_EQ(ReadAll(own), "content");
    // Covers all restores above, the replacement included: success logs nothing.
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(DataFileTest, RestoreFailuresLeaveTheTargetAlone)
{
    const QString own = env.Path("own/a.txt");
    WriteAll(own, "old");
    // The package does not exist, so the old target must survive: it may not be removed or emptied
    // before the package can be read.
    EXPECT_EQ(Item(own, "d", "1")->Restore(env.Path("missing-package"), "", false), QString());
    EXPECT_EQ(ReadAll(own), "old");
    EXPECT_TRUE(log.Has("-Error-Impossible de copier " + own));

    // A plain file stands where a folder is needed, so "file/sub/" cannot be created. The package
    // used here exists, which leaves the folder as the only cause of failure.
    WriteAll(env.Path("file"), "x");
    EXPECT_EQ(Item(env.Path("file/sub/a.txt"), "d", "1")->Restore(env.Path("own/a.txt"), "", false), QString());
    EXPECT_TRUE(log.Has("-Error-Impossible de créer de " + env.Path("file/sub/")));
}

// Paths that would leave their place and names that the backup never stores
// (NUL, a line break, '|', '\\') are refused before anything is written; the
// log line shows each control character as '?'. Any other control character
// belongs to the name, and a listed size that does not read refuses nothing.
TEST_F(DataFileTest, RestoreRefusesPathsThatLeaveTheirPlaceOrThatNoBackupStores)
{
    const QString pkg = env.Path("pkg");
    WriteAll(pkg, "content");
    const QString root = env.Path("R/");
    QDir().mkpath(root);
    struct Case {
        QString path;
        QString root;
        bool flat;
    };
    // The first path would climb from R/x to R, then to the folder holding R, then above it. With
    // flat, "/x/.." ends in ".." and "/x/sub/" in an empty name, so neither leaves a usable file
    // name.
    const Case cases[] = {
        {"/x/../../../escape.txt", root, false},
        {"C:/../escape.txt", root, false},
        {"/x/./a.txt", root, false},
        {"/x/..", root, true},
        {"/x/sub/", root, true},
        {"C:/Docs/a.txt", "", false}, // a Windows path has no own place here
        {"", "", false},              // an absent special folder
        {"relative/a.txt", "", false},
        {env.Path("a") + QChar(0) + "b", "", false},
        {"/x/cr\r/a.txt", root, false},
        {"/x/lf\n.txt", root, true},
        {"/x/a|b.txt", root, false},
        {"/x/a\\b.txt", root, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto item = Item(c.path, "d", "1", "7");
        EXPECT_FALSE(item->IsPlaceable(c.root, c.flat));
        // Restore has to refuse by itself, without relying on the caller to ask IsPlaceable first.
        EXPECT_EQ(item->Restore(pkg, c.root, c.flat), QString());
        EXPECT_FALSE(item->Exists(c.root));
        EXPECT_TRUE(log.Has("-Error-C_RJDataFile::Restore() > Chemin refusé : " + PrintableName(c.path)));
    }
    for (const QString& name :
         {QString("tab\t.txt"), QString("\x1b[31mred.txt"), QString("del\x7f.txt"), QString("a\x01b")}) {
        SCOPED_TRACE(PrintableName(name).toStdString());
        // Empty, with a letter, negative, too large for 64 bits, and plain: the size has no say in
        // whether a path can be placed.
        for (const QString& size : {"", "12k", "-1", "99999999999999999999", "7"})
            EXPECT_TRUE(Item("/x/" + name, "d", "2", size)->IsPlaceable(root, false));
    }
    // Nothing may be left below the root, not even a folder made on the way to a refused file. The
    // two checks after it look where the climbing paths would have landed.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QFile::exists(env.Path("escape.txt")));
    EXPECT_FALSE(QFile::exists(env.Root() + "../escape.txt"));
}

} // namespace
