/*
 * Checks a string list kept in two files: the texts end to end in a data file, and beside it an
 * .idx of 6-byte records, closed by a 4-byte count. The tests write through a StringFile object,
 * let its scope end so that the close happens, then look at the raw files, reopen the list or
 * compare it with a dump. The inner braces therefore matter: the count is written, and temporary
 * files are removed, when the object goes. Later tests use damaged, unclosed or unopenable files
 * and read the recorded log for what was reported.
 */
#include "data/StringFile.h"

#include "DataTestUtil.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class StringFileTest : public TempEnvTest {
protected:
    QString ListPath(const QString& name = QStringLiteral("lists/kept")) { return env.Path(name); }

    // Reads through Get, so a broken record shows up here as an empty text and does not stop the
    // loop.
    static QStringList Entries(StringFile& list)
    {
        QStringList out;
        for (quint32 i = 0; i < list.GetCount(); ++i)
            out << list.Get(i);
        return out;
    }

    // The dumper's view of a closed kept list.
    QStringList Dumped(const QString& path)
    {
        bool ok = false;
        // The first flag is true for a closed list, whose index ends with the count, and false
        // where a test dumps a list that is still open.
        const QByteArray dump = DumpStringFile(path, true, true, &ok);
        EXPECT_TRUE(ok) << "dumper rejected " << path.toStdString();
        return SplitDump(dump);
    }

    // Joins the last four bytes low byte first, so 04 00 00 00 gives 4. The index must hold at
    // least four bytes. They are read as unsigned so that one above 7F does not spread its sign,
    // and the top one is widened before its shift to keep clear of int's sign bit.
    static quint32 TrailerOf(const QByteArray& idx)
    {
        const auto* u = reinterpret_cast<const unsigned char*>(idx.constData() + idx.size() - 4);
        return u[0] | u[1] << 8 | u[2] << 16 | quint32(u[3]) << 24;
    }

    RecordingLogger log;
    // Counts the lines holding the part, so a test can require that an error is reported once and
    // not again at later reads.
    int Logged(const QString& part) const { return int(log.Lines().filter(part).size()); }
};

TEST_F(StringFileTest, KeptListLayoutAcrossReopen)
{
    const QString path = ListPath();
    {
        StringFile list(path, true, false);
        for (const char* s : {"alpha", "b\xc3\xa9ta", "gamma"})
            list.Add(QString::fromUtf8(s));
    }
    // Three records and the count make 22 bytes.
    EXPECT_EQ(ReadAll(path + ".idx").size(), 3 * 6 + 4);
    {
        StringFile list(path, false, false);
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(Entries(list), QStringList({"alpha", QString::fromUtf8("b\xc3\xa9ta"), "gamma"}));
        // The fourth record has to take the place of the old count; put behind it, the index would
        // come to 22 + 6 + 4 = 32 bytes and not the 28 checked below.
        list.Add(QStringLiteral("delta"));
        EXPECT_EQ(list.At(3), QStringLiteral("delta"));  // its own addition, before the close
    }
    const QByteArray idx = ReadAll(path + ".idx");
    ASSERT_EQ(idx.size(), 28);
    EXPECT_EQ(TrailerOf(idx), 4u);
    // The texts run together with no separator, so only the offsets and lengths in the index tell
    // where one ends.
    EXPECT_EQ(ReadAll(path), QByteArray("alphab\xc3\xa9tagammadelta"));
    EXPECT_EQ(Dumped(path), QStringList({"alpha", QString::fromUtf8("b\xc3\xa9ta"), "gamma", "delta"}));

    {
        StringFile list(path, true, false);  // create: both files start empty
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_EQ(ReadAll(path).size(), 0);
        // No count yet while the list is open; the close adds one of zero, which makes the four
        // zero bytes expected below.
        EXPECT_EQ(ReadAll(path + ".idx").size(), 0);
    }
    EXPECT_EQ(ReadAll(path + ".idx"), QByteArray(4, '\0'));
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(StringFileTest, KeptListCreatesItsFolderAndHonoursFlagAtClose)
{
    const QString path = ListPath(QStringLiteral("a/b/c/list"));
    {
        // Opened without asking for creation, yet neither the folders nor the file are there: the
        // list must make them. The last argument asks for deletion at close.
        StringFile list(path, false, true);
        list.Add(QStringLiteral("x"));
        EXPECT_TRUE(QFile::exists(path));
        list.SetDeleteAtClose(false);  // the owner changes its mind before the close
    }
    EXPECT_EQ(Dumped(path), QStringList({"x"}));
    {
        StringFile list(path, false, false);
        // The flag counts at the close, so a list opened to be kept can still be deleted, its
        // index with it.
        list.SetDeleteAtClose(true);
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".idx"));
}

TEST_F(StringFileTest, TemporaryListsAreNumberedAndLeaveNothing)
{
    const QString tmp = env.Home() + "Tmp/";
    // The leftovers sit on the second number. "junk!!" is 6 bytes, just one record long, so if the
    // index were not emptied, the count of `second` would be 2 after its one Add and not 1.
    WriteAll(tmp + "S1", "left over");
    WriteAll(tmp + "S1.idx", "junk!!");
    {
        // Both are open together, so they need different numbers: S0 for the first, S1 for the
        // second, whose old files are taken over and not skipped.
        StringFile first(true), second(true);
        first.Add(QStringLiteral("one"));
        first.Add(QStringLiteral("two"));
        second.Add(QStringLiteral("three"));
        EXPECT_EQ(first.Get(1), QStringLiteral("two"));
        EXPECT_EQ(second.GetCount(), 1u);
        EXPECT_EQ(second.Get(0), QStringLiteral("three"));
        EXPECT_TRUE(QFile::exists(tmp + "S0"));
        EXPECT_TRUE(QFile::exists(tmp + "S1"));
        // While open the index holds the records alone.
        bool ok = false;
        EXPECT_EQ(SplitDump(DumpStringFile(tmp + "S0", false, true, &ok)), QStringList({"one", "two"}));
        EXPECT_TRUE(ok);
        EXPECT_EQ(ReadAll(tmp + "S1.idx").size(), 6);
    }
    // The old S1 files go too, since the second list had made them its own.
    EXPECT_EQ(QDir(tmp).entryList(QDir::Files), QStringList());
}

TEST_F(StringFileTest, TemporaryFolderFollowsTheSource)
{
    // Given without a trailing slash and not created here: the list has to make the folder and put
    // the separator before S0.
    const QString folder = env.Path("elsewhere");
    StringFile::SetTempFolderSource([folder] { return folder; });
    {
        StringFile list(true);
        list.Add(QStringLiteral("x"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"S0", "S0.idx"}));
    }
    // The source is shared by the whole program and would outlast this test; a null one brings
    // back the default folder.
    StringFile::SetTempFolderSource(nullptr);
    EXPECT_EQ(StringFile::TempFolder(), env.Home() + "Tmp/");
}

// A program without a temporary folder (its program folder cannot hold one)
// gets lists without files: nothing lands at the filesystem root or in the
// working folder.
TEST_F(StringFileTest, WithoutATemporaryFolderAListMakesNoFile)
{
    const QString work = env.Path("work/");
    ASSERT_TRUE(QDir().mkpath(work));
    // The working folder belongs to the whole process, so it is saved here and set back below, or
    // later tests would run in `work`.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    // The root may already hold files beginning with S; comparing with this earlier listing shows
    // only what the list added.
    const QStringList rootBefore = QDir(QStringLiteral("/")).entryList({QStringLiteral("S*")}, QDir::Files);
    StringFile::SetTempFolderSource([] { return QString(); });
    {
        StringFile list(true);
        list.Add(QStringLiteral("x"));
        EXPECT_EQ(list.GetCount(), 0u);
    }
    StringFile::SetTempFolderSource(nullptr);
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(QStringLiteral("/")).entryList({QStringLiteral("S*")}, QDir::Files), rootBefore);
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(StringFileTest, Operations)
{
    struct Case {
        const char* what;
        QStringList input;
        std::function<void(StringFile&)> op;
        QStringList expected;
    };
    // RemoveAt fills the hole with the last entry, so a, b, c without the first gives c, b.
    // InsertAt has the effect of an Add and a swap: x at 0 gives a, b, c, x, then x, b, c, a.
    // Place 5 of an empty list simply becomes the first. A text too long is not added, so no swap
    // may follow it. The folded sort leaves equal keys in the order they had: b stays before B.
    const std::vector<Case> cases = {
        {"remove first", {"a", "b", "c"}, [](StringFile& l) { l.RemoveAt(0); }, {"c", "b"}},
        {"remove last", {"a", "b", "c"}, [](StringFile& l) { l.RemoveAt(2); }, {"a", "b"}},
        {"remove past end", {"a", "b"}, [](StringFile& l) { l.RemoveAt(2); }, {"a", "b"}},
        {"insert first", {"a", "b", "c"}, [](StringFile& l) { l.InsertAt(0, "x"); }, {"x", "b", "c", "a"}},
        {"insert at the count", {"a", "b"}, [](StringFile& l) { l.InsertAt(2, "x"); }, {"a", "b", "x"}},
        {"insert into an empty list", {}, [](StringFile& l) { l.InsertAt(5, "x"); }, {"x"}},
        {"insert refused", {"a", "b"}, [](StringFile& l) { l.InsertAt(0, QString(70000, 'x')); }, {"a", "b"}},
        {"swap", {"a", "b", "c"}, [](StringFile& l) { l.Swap(0, 2); }, {"c", "b", "a"}},
        {"swap out of range", {"a", "b"}, [](StringFile& l) { l.Swap(0, 2); }, {"a", "b"}},
        {"sort case-sensitive", {"b", "B", "a"}, [](StringFile& l) { l.Sort(true); }, {"B", "a", "b"}},
        {"sort folded keeps equal keys", {"b", "B", "a"}, [](StringFile& l) { l.Sort(false); }, {"a", "b", "B"}},
        {"sort prefix first", {"ab", "a", "", "abc"}, [](StringFile& l) { l.Sort(true); }, {"", "a", "ab", "abc"}},
        // UTF-16 order: U+FF5E sorts after a character outside the BMP.
        {"sort utf16 units", {QString::fromUtf8("\xef\xbd\x9e"), QString::fromUtf8("\xf0\x9f\x98\x80"), "z"},
         [](StringFile& l) { l.Sort(true); }, {"z", QString::fromUtf8("\xf0\x9f\x98\x80"), QString::fromUtf8("\xef\xbd\x9e")}},
        {"sort folded latin-1", {QString::fromUtf8("\xc3\x89t\xc3\xa9"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "ete"},
         [](StringFile& l) { l.Sort(false); }, {"ete", QString::fromUtf8("\xc3\x89t\xc3\xa9"), QString::fromUtf8("\xc3\xa9t\xc3\xa9")}},
        {"sort after add in the same object", {"c", "a"},
         [](StringFile& l) { l.Add("b"); l.Sort(true); }, {"a", "b", "c"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Both rounds of a case use the same file; creating the list anew empties what the first
        // round left.
        const QString path = ListPath(QStringLiteral("ops/%1").arg(n++));
        // The first round applies the operation to the object that made the additions, the second
        // to a list closed and opened again, whose entries come from disk.
        for (bool reopen : {false, true}) {
            {
                StringFile list(path, true, false);
                for (const QString& s : c.input)
                    list.Add(s);
                if (!reopen) {
                    c.op(list);
                    EXPECT_EQ(Entries(list), c.expected) << c.what;
                    // The count itself is one past the last place, and reads as an empty text.
                    EXPECT_EQ(list.Get(list.GetCount()), QString()) << c.what;
                }
            }
            if (reopen) {
                StringFile list(path, false, false);
                c.op(list);
                EXPECT_EQ(Entries(list), c.expected) << c.what << " (reopened)";
            }
            if (reopen) {
                // Read once the list is closed, to show that the new order reached the files and
                // not just the open object.
                EXPECT_EQ(Dumped(path), c.expected) << c.what;
            }
        }
    }
}

// Reads go through maps of the files that are refreshed as the list grows;
// every entry must read back whatever the order of adds, reads and swaps.
TEST_F(StringFileTest, InterleavedAddsAndReads)
{
    StringFile list(true);
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        // Entries 0, 7, 14 and so on are empty, so records of length zero lie among the others.
        const QString text = i % 7 == 0 ? QString() : QStringLiteral("entry-%1").arg(i);
        list.Add(text);
        expected << text;
        // Read straight after the Add, when a map made for an earlier read may not cover the new
        // bytes.
        ASSERT_EQ(list.Get(quint32(i)), text) << i;
        // Swaps come at 49, 99 and so on to 299. The first exchanges two empty texts, 0 and 49
        // both being multiples of 7; at 99, entry-99 goes to the front, and at 149 it moves on to
        // place 149.
        if (i % 50 == 49) {
            list.Swap(0, quint32(i));
            expected.swapItemsAt(0, i);
        }
    }
    EXPECT_EQ(Entries(list), expected);
    EXPECT_EQ(list.GetBytes(1), QByteArray("entry-1"));
    list.Sort(true);
    // QString's own order compares UTF-16 units, as the case-sensitive Sort does, so it can serve
    // as the reference.
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(list), expected);
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(StringFileTest, OversizedAndZeroBytes)
{
    const QString path = ListPath();
    {
        StringFile list(path, true, false);
        list.Add(QStringLiteral("before"));
        const QString big(70000, QLatin1Char('x'));
        // A record has two bytes for the length, so 65535 is the limit and 70000 is refused, with
        // nothing added to either file.
        list.Add(big);
        list.Add(QString(65535, QLatin1Char('y')));  // the longest that fits
        // Cut at the zero byte: 3 of the 9 characters are stored.
        list.Add(QStringLiteral("nul") + QChar(0) + QStringLiteral("after"));
        ASSERT_EQ(list.GetCount(), 3u);
        EXPECT_EQ(list.Get(1).size(), 65535);
        EXPECT_EQ(list.Get(2), QStringLiteral("nul"));
    }
    ASSERT_EQ(Logged("Erreur StringFile.Add("), 1);
    EXPECT_EQ(log.Lines().first(),
              QStringLiteral("-Error-Erreur StringFile.Add(") + QString(200, QLatin1Char('x')) + ") (taille)");
    EXPECT_EQ(ReadAll(path).size(), 6 + 65535 + 3);
    EXPECT_EQ(Dumped(path).size(), 3);
}

// A kept list whose writer died without closing: no trailer, maybe records
// whose bytes never reached the data file.
TEST_F(StringFileTest, ReopensAListThatWasNeverClosed)
{
    const QString path = ListPath();
    // Rebuilt from i alone, so the parent can check what the child wrote: text(5) is "entry 5 "
    // and 35 times f. The changing lengths make a wrong offset show.
    auto text = [](int i) { return QStringLiteral("entry %1 ").arg(i) + QString(i * 7 % 3000, QLatin1Char('a' + i % 26)); };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Allocated and never deleted: with _exit, which runs no destructors, this keeps the list
        // from being closed.
        StringFile* list = new StringFile(path, true, false);
        for (int i = 0; i < 1000; ++i)
            list->Add(text(i));
        ::_exit(0);  // no close: the buffered tail and the trailer are lost
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const qint64 idxLength = ReadAll(path + ".idx").size();
    ASSERT_GT(idxLength, 0);
    // Whole records and no count, which would leave a remainder of 4.
    ASSERT_EQ(idxLength % 6, 0);

    // Also lose the end of the data file, as a crash between the two writes would.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() - 5000), 0);

    quint32 count = 0;
    {
        StringFile list(path, false, false);
        count = list.GetCount();
        EXPECT_GT(count, 0u);
        // Records whose bytes lie past the cut must be dropped at the open, so fewer remain than
        // the index file holds.
        EXPECT_LT(count, idxLength / 6);
        for (quint32 i = 0; i < count; ++i)
            ASSERT_EQ(list.Get(i), text(int(i))) << i;
        list.Add(QStringLiteral("after the crash"));
    }
    EXPECT_EQ(Logged(QStringLiteral("-Error-StringFile Idx corrompu : ") + path), 1);
    // Had the lost records stayed in the list, reading them would have logged this error.
    EXPECT_EQ(Logged("Lecture index"), 0);
    const QStringList dumped = Dumped(path);
    ASSERT_EQ(quint32(dumped.size()), count + 1);
    EXPECT_EQ(dumped.last(), QStringLiteral("after the crash"));
}

TEST_F(StringFileTest, RecordOutsideTheDataFileReadsEmpty)
{
    const QString path = ListPath();
    WriteAll(path, "abcdef");
    // Three records and a valid trailer; the middle one points past the end.
    const QByteArray idx = QByteArray::fromHex("000000000300" "040000000900" "030000000300" "03000000");
    // A record is a 4-byte offset and a 2-byte length, low byte first. The middle one starts at 4
    // and takes 9 bytes, up to 13, while the data file has 6.
    WriteAll(path + ".idx", idx);
    StringFile list(path, false, false);
    // The count agrees with the records, so the three stay, unlike after a crash; the bad one
    // matters only when it is read.
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.Get(0), QStringLiteral("abc"));
    EXPECT_EQ(list.Get(1), QString());
    EXPECT_EQ(list.Get(2), QStringLiteral("def"));
    // Counted here, before Sort has to read the broken record again.
    EXPECT_EQ(Logged("-Error-Erreur StringFile.Get Lecture index 1"), 1);
    list.Sort(true);  // the broken record sorts as an empty text
    EXPECT_EQ(list.Get(0), QString());
    EXPECT_EQ(list.Get(2), QStringLiteral("def"));
}

TEST_F(StringFileTest, UnopenedListDoesNothing)
{
    // A plain file in the folder's place keeps the list from being created whatever rights the
    // test runs with.
    WriteAll(env.Path("blocker"), "a file where the folder should be");
    const QString path = env.Path("blocker/list");
    {
        StringFile list(path, true, false);
        list.Add(QStringLiteral("x"));
        list.Sort(true);
        list.RemoveAt(0);
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_EQ(list.Get(0), QString());
    }
    EXPECT_FALSE(QFile::exists(path + ".idx"));
}

} // namespace
