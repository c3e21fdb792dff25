/*
 * Runs the listing index on real files in a temporary environment: indexing in place, closing,
 * sorting and the line comparison beneath the sort. The order tests write a listing, sort it, let
 * the list close and then dump the result, since what counts is the state left on disk. Small
 * cases have their order written out by hand; the random ones take it from outside programs, so
 * the code is not measured against itself.
 */
#include "data/RJBackVaultFile.h"

#include "DataTestUtil.h"
#include "ListingLines.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class RJBackVaultFileTest : public TempEnvTest {
protected:
    QString Listing() { return env.Path("user/.local/share/Solvanta/listvault"); }

    static QStringList Entries(StringFile& list)
    {
        QStringList out;
        for (quint32 i = 0; i < list.GetCount(); ++i)
            out << list.Get(i);
        return out;
    }

    // Indexes and sorts `bytes` as the listing; returns the dumper's bytes of
    // the closed index.
    QByteArray SortedDump(const QByteArray& bytes, bool caseSensitive)
    {
        WriteAll(Listing(), bytes);
        {
            // The inner block ends the list's life before the dump, which therefore reads the
            // files as the close left them.
            RJBackVaultFile list(Listing());
            list.Sort(caseSensitive);
        }
        bool ok = false;
        const QByteArray dump = DumpStringFile(Listing(), true, false, &ok);
        EXPECT_TRUE(ok);
        return dump;
    }

    QByteArray PythonOrder(const QByteArray& bytes, bool caseSensitive)
    {
        // The script gets a copy of its own with the backslashes still in it, because indexing
        // rewrites the listing in place.
        const QString orig = env.Path("orig");
        WriteAll(orig, bytes);
        return ProgramOutput(PythonProgram(),
                          {QStringLiteral(SV_DATA_TEST_DIR "/listing_order.py"), orig,
                           caseSensitive ? QStringLiteral("--case") : QStringLiteral("--nocase")});
    }

    // Catches what the list reports, so a test can require silence or one exact message.
    RecordingLogger log;
};

TEST_F(RJBackVaultFileTest, IndexesInPlace)
{
    const QByteArray head = "0|0|C:\\long|r|1|a|b|c|1|";
    // The x's fill the line to 20000 bytes with its LF, which is more than one piece holds.
    const QByteArray longLine = head + QByteArray(20000 - head.size() - 1, 'x') + "\n";
    ASSERT_EQ(longLine.size(), 20000);
    const QByteArray orig = "0|0|C:\\Docs\\a.txt|r1|10|a|b|c|1|2008-01-02 10:00:00|2\n"
                            "1|8|Inbox|5|subject|from|2008-01-01|0|m1|a|b|1|c\r\n"
                            + longLine + "\n"
                            "last line without end";
    WriteAll(Listing(), orig);
    WriteAll(Listing() + ".win", "stale copy");
    {
        RJBackVaultFile list(Listing());
        const QStringList e = Entries(list);
        // Two short lines, two pieces of the long line, the empty line made by the extra LF, and
        // the unended tail: 2 + 2 + 1 + 1 = 6.
        ASSERT_EQ(e.size(), 6);
        EXPECT_EQ(e[0], "0|0|C:/Docs/a.txt|r1|10|a|b|c|1|2008-01-02 10:00:00|2\n");
        EXPECT_EQ(e[1], "1|8|Inbox|5|subject|from|2008-01-01|0|m1|a|b|1|c\r\n");  // the CR stays
        EXPECT_EQ(e[2].size(), RJBackVaultFile::kPieceBytes);
        EXPECT_TRUE(e[2].startsWith("0|0|C:/long|"));
        EXPECT_EQ(e[3].size(), 20000 - RJBackVaultFile::kPieceBytes);
        EXPECT_TRUE(e[3].endsWith("x\n"));
        EXPECT_EQ(e[4], "\n");
        EXPECT_EQ(e[5], "last line without end");
    }
    EXPECT_FALSE(QFile::exists(Listing() + ".win"));
    // Outside check: the listing is the original with '\' turned into '/'.
    const QByteArray translated = ProgramOutput("tr", {"\\\\", "/"}, orig);
    EXPECT_EQ(ReadAll(Listing()), translated);
    bool ok = false;
    EXPECT_EQ(DumpStringFile(Listing(), true, false, &ok), translated);
    EXPECT_TRUE(ok);
    // The kept index reopens as a plain list.
    StringFile again(Listing(), false, false);
    EXPECT_EQ(again.GetCount(), 6u);
    EXPECT_EQ(again.At(4), "\n");
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(RJBackVaultFileTest, ZeroByteEndsAPieceText)
{
    // The length is given because the constructor would otherwise stop at the zero byte. The first
    // entry loses "cd" and its LF, yet the next one still starts at "ef".
    WriteAll(Listing(), QByteArray("ab\0cd\nef\n", 9));
    RJBackVaultFile list(Listing());
    EXPECT_EQ(Entries(list), QStringList({"ab", "ef\n"}));
}

TEST_F(RJBackVaultFileTest, MissingListingIsEmpty)
{
    {
        RJBackVaultFile list(Listing(), true);
        EXPECT_EQ(list.GetCount(), 0u);
        EXPECT_EQ(list.Get(0), QString());
        list.Sort(true);
    }
    const QStringList lines = log.Lines();
    // One message for the list's whole life: counting, reading past the end, sorting and closing
    // add none.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("-Error-Erreur durant l'indexation du ListVault (")) << lines[0].toStdString();
    EXPECT_FALSE(QFile::exists(Listing() + ".idx"));
}

TEST_F(RJBackVaultFileTest, DeleteAtCloseIsReadAtTheClose)
{
    WriteAll(Listing(), "a\n");
    {
        RJBackVaultFile list(Listing());
        // Set after the constructor has done its indexing, so only a close that looks at the flag
        // then can remove both files.
        list.SetDeleteAtClose(true);
    }
    EXPECT_FALSE(QFile::exists(Listing()));
    EXPECT_FALSE(QFile::exists(Listing() + ".idx"));
}

TEST_F(RJBackVaultFileTest, KnownOrders)
{
    auto line = [](const char* path, const char* date, const char* size = "1") {
        return QByteArray("0|0|") + path + "|r|" + size + "|a|b|c|1|" + date + "|2\n";
    };
    const QByteArray b = line("C:/b", "d"), B = line("C:/B", "d"), a = line("C:/a", "d");
    // Upper case precedes lower case here: 'B' is 0x42, 'a' is 0x61.
    EXPECT_EQ(SortedDump(b + B + a, true), B + a + b);
    // Folded, "b" and "B" are equal and keep their input order, so the sort must be stable.
    EXPECT_EQ(SortedDump(b + B + a, false), a + b + B);

    const QByteArray older = line("C:/x", "2008-01-02"), newer = line("C:/x", "2008-03-04");
    const QByteArray big = line("C:/x", "2008-03-04", "2"), other = line("C:/x", "2008-03-04", "10");
    // The date decides first, newest on top. The three lines of 2008-03-04 then go by size as
    // text: "1", "10", "2".
    EXPECT_EQ(SortedDump(older + big + newer + other, true), newer + other + big + older);

    // Short lines go last in their order; the others keep theirs.
    const QByteArray s1 = "0|0|C:/a|short\n", s2 = "junk\n";
    EXPECT_EQ(SortedDump(s1 + b + s2 + a, true), a + b + s1 + s2);
    EXPECT_EQ(SortedDump(s2 + a + s1, false), a + s2 + s1);
}

// Outside check of the case-sensitive order: GNU sort in the C locale on lines
// of 11 and 14 fields, files then mails.
TEST_F(RJBackVaultFileTest, CaseSensitiveOrderMatchesGnuSort)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // escapes stays off, since sort with -t| would take "||" as two separators and shift the
        // later keys.
        ListingLineMaker maker(seed);
        const QByteArray orig = maker.Listing(400, false);
        QByteArray expected;
        // tr gets two backslashes, its own escape for one.
        const QByteArray unix = ProgramOutput("tr", {"\\\\", "/"}, orig);
        // -s keeps equal lines in input order and turns off sort's final whole-line comparison.
        // Each -kN,N ends its key at that field; without the second number the key would run to
        // the end of the line.
        const QStringList common{"-s", "-t|", "-k1,1", "-k2,2", "-k3,3"};
        // Files and mails have different keys after the third, so each kind is sorted apart and
        // the files are put first, as their "0" precedes "1".
        expected += ProgramOutput("env", QStringList{"LC_ALL=C", "sort"} + common + QStringList{"-k10,10r", "-k5,5"},
                               ProgramOutput("grep", {"^0|"}, unix));
        expected += ProgramOutput("env",
                                  QStringList{"LC_ALL=C", "sort"} + common
                                      + QStringList{"-k5,5", "-k6,6", "-k4,4", "-k7,7", "-k14,14"},
                                  ProgramOutput("grep", {"^1|"}, unix));
        // Shows that grep and sort dropped no line before the result is used as the expected
        // order.
        ASSERT_EQ(expected.size(), orig.size());
        EXPECT_EQ(SortedDump(orig, true), expected) << "seed " << seed;
    }
}

// Outside check of both orders against a Python oracle, with short lines,
// backslashes and "||" in paths; the folded order on ASCII and Latin-1 only.
TEST_F(RJBackVaultFileTest, OrdersMatchPythonOracle)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        ListingLineMaker bmp(seed, ListingLineMaker::Bmp);
        bmp.escapes = true;
        const QByteArray orig = bmp.Listing(300, true);
        EXPECT_EQ(SortedDump(orig, true), PythonOrder(orig, true)) << "seed " << seed;

        ListingLineMaker latin(seed, ListingLineMaker::Latin1);
        latin.escapes = true;
        const QByteArray folded = latin.Listing(300, true);
        EXPECT_EQ(SortedDump(folded, false), PythonOrder(folded, false)) << "seed " << seed;
    }
}

TEST_F(RJBackVaultFileTest, LineComparison)
{
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        int expected;
    };
    // Results are exactly -1, 0 or 1. In the row with a three-byte and a four-byte character, the
    // latter becomes a surrogate pair in UTF-16, whose first unit is below the former's, so the
    // three-byte one goes last; UTF-8 byte order would say the reverse. In the last row the
    // missing fields decide before the paths "a" and "b" are looked at.
    const Case cases[] = {
        {"0|0|a|r|1|a|b|c|1|d|2", "0|0|b|r|1|a|b|c|1|d|2", true, -1},
        {"0|0|a||b|r|1|a|b|c|1|d|2", "0|0|a|b|r|1|a|b|c|1|d|2", true, 1}, // "a|b" after "a"
        {"0|0|\xc3\xa9|r|1|a|b|c|1|d|2", "0|0|\xc3\x89|r|1|a|b|c|1|d|2", false, 0},
        {"0|0|\xef\xbd\x97|r|1|a|b|c|1|d|2", "0|0|\xf0\x9f\x98\x80|r|1|a|b|c|1|d|2", true, 1},
        {"0|0|a|r|1|a|b|c|1|2009|2", "0|0|a|r|1|a|b|c|1|2008|2", true, -1},       // newest first
        {"1|8|f|9|s|x|d|0|r|a|b|1|c|2", "1|8|f|10|s|x|d|0|r|a|b|1|c|2", true, 1}, // field 3 as text
        // Mail lines alike but for their version: by it, one without a mark first.
        {"1|8|f|9|s|x|d|0|r|a|b|1|c|2#0A", "1|8|f|9|s|x|d|0|r|a|b|1|c|2#09", true, 1},
        {"1|8|f|9|s|x|d|0|r|a|b|1|c|2\n", "1|8|f|9|s|x|d|0|r|a|b|1|c|2#09\n", true, -1},
        {"1|8|f|9|s|x|d|0|r|a|b|1|c", "1|8|f|9|s|x|d|0|r|a|b|1|c|2#09", true, -1},
        {"2|8|f|9|s|x|d|0|r|a", "2|8|f|1|a|a|a|0|r|a", true, 0}, // other kinds: equal
        {"0|0|a|r|1", "0|0|b|r|1|a|b|c|1|d|2", true, 1},         // short goes last
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareListingLines(c.a, int(strlen(c.a)), c.b, int(strlen(c.b)), c.caseSensitive), c.expected)
            << c.a << " vs " << c.b;
}

} // namespace
