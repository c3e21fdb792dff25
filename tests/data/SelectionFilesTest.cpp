/*
 * Checks the reading of selection files at three levels: the four-byte tag and the lines of
 * C_RJFile, the parsing of one filter line, and the question whether a whole filter file selects
 * nothing. Files are written by printf or as raw bytes, and the written tag is read back by od, so
 * a mistake shared by the class's reader and writer would still show.
 */
#include "data/FilterLine.h"
#include "data/RJFile.h"

#include "support/Process.h"
#include "support/TempEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class SelectionFilesTest : public TempEnvTest {
protected:
    // Writes the file with printf, as an outside writer would: the tag once,
    // then each line and LF.
    QString Printf(const QString& name, const QStringList& lines)
    {
        const QString path = env.Path(name);
        // The backslashes pass through C++ and then Python, so printf receives \001 and writes the
        // byte 1. Both printf runs share one open file, so the lines follow the tag. printf
        // repeats "%s\n" for each argument; with no lines it would still write one empty line.
        const ProgramResult r = RunPython(
            QStringLiteral("import subprocess,sys\n"
                           "with open(sys.argv[1],'wb') as f:\n"
                           "  subprocess.run(['printf','RJ\\\\001\\\\001'],stdout=f,check=True)\n"
                           "  subprocess.run(['printf','%s\\n']+sys.argv[2:],stdout=f,check=True)"),
            QStringList{path} + lines);
        // A fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }
};

TEST_F(SelectionFilesTest, ReadHeaderTable)
{
    // The version is the fourth byte, read unsigned: 0xff gives 255, not -1. Version 0 means no
    // tag, and the position is then back at 0, so the same bytes can still be read as content.
    struct Case {
        QByteArray bytes;
        int version;
        qint64 position;
    } cases[] = {
        {QByteArray("RJ\x01\x01line\n", 9), 1, 4},
        {QByteArray("RJ\x01\x02", 4), 2, 4},
        {QByteArray("RJ\x07\xff", 4), 255, 4},   // the type byte is not tested
        {QByteArray("RJ\x01", 3), 0, 0},         // short
        {QByteArray(), 0, 0},
        {QByteArray("XJ\x01\x01rest", 8), 0, 0},
        {QByteArray("rj\x01\x01", 4), 0, 0},
    };
    for (const Case& c : cases) {
        const QString path = env.Path(QStringLiteral("h"));
        WriteAll(path, c.bytes);
        C_RJFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.ReadHeader(), c.version) << c.bytes.toHex().toStdString();
        EXPECT_EQ(file.pos(), c.position) << c.bytes.toHex().toStdString();
    }
}

TEST_F(SelectionFilesTest, WriteHeaderGivesTheTagThatOdReads)
{
    const QString path = env.Path(QStringLiteral("dossiers.txt"));
    {
        // The block closes the file, which writes out its buffer before head opens it.
        C_RJFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.WriteHeader(1));
        file.write("0|0|/x/\n");
    }
    const ProgramResult od = RunPython(QStringLiteral(
        "import subprocess,sys\n"
        "h=subprocess.run(['head','-c','4',sys.argv[1]],capture_output=True,check=True).stdout\n"
        "sys.stdout.write(subprocess.run(['od','-An','-tx1'],input=h,capture_output=True,check=True).stdout.decode())"),
        {path});
    // simplified drops od's leading blank and line end. 52 4a is "RJ", and the last 01 is the
    // version passed in.
    EXPECT_EQ(od.out.simplified(), QByteArray("52 4a 01 01"));
    C_RJFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.ReadHeader(), 1);
    QString line;
    ASSERT_TRUE(file.ReadTextLine(line));
    EXPECT_EQ(line, QStringLiteral("0|0|/x/"));
    // At the end of the file the call returns false, which is what stops a reading loop.
    EXPECT_FALSE(file.ReadTextLine(line));
}

TEST_F(SelectionFilesTest, LinesComeInPiecesWithoutTheirLineEnds)
{
    const QByteArray longLine(C_RJFile::kMaxLineBytes + 10, 'a');
    // The literal is split after the tag because 'c' is a hex digit: "\x01crlf" would be read as
    // the escape \x01c.
    WriteAll(env.Path(QStringLiteral("f")), "RJ\x01\x01" "crlf\r\n" + longLine + "\nlast");
    C_RJFile file(env.Path(QStringLiteral("f")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(file.ReadHeader(), 1);
    QStringList lines;
    QString line;
    while (file.ReadTextLine(line))
        lines << line;
    // "crlf" without its CR LF, a piece of kMaxLineBytes, the 10 bytes left over as a line of
    // their own, and "last", which needs no LF.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("crlf"));
    EXPECT_EQ(lines[1].size(), C_RJFile::kMaxLineBytes);
    EXPECT_EQ(lines[2], QString(10, QLatin1Char('a')));
    EXPECT_EQ(lines[3], QStringLiteral("last"));
}

// The first part is one state character and the name; each later part is a state, a dot and an
// extension. State 1 goes to included, 2 to excluded, 0 to others, so "1Images|1.jpg|2.tmp"
// includes jpg and excludes tmp. A line whose three lists are all empty is not valid, even with a
// name, as "1Only|3.x" shows.
TEST(FilterLineTest, ParseTable)
{
    struct Case {
        const char* line;
        const char* name;
        QStringList included, excluded, others;
        bool valid;
    } cases[] = {
        {"1Images|1.jpg|2.tmp", "Images", {"jpg"}, {"tmp"}, {}, true},
        {"-filtres persos-", "", {}, {}, {}, false},
        {"0Docs|x.doc|0.txt", "Docs", {}, {}, {"doc", "txt"}, true},     // a non-digit state reads as 0
        {"1Odd|3.a|9.b|1|2|1.c", "Odd", {"c"}, {}, {}, true},            // 3..9 and one-character parts skipped
        {"1Mes||Photos|1.jpg", "Mes|Photos", {"jpg"}, {}, {}, true},
        {"1Only|3.x", "Only", {}, {}, {}, false},
        {"|1.jpg", "", {}, {}, {}, false},                              // empty first part
        {"1Case|1.JPG|1.jpg", "Case", {"JPG", "jpg"}, {}, {}, true},     // kept as written
        {"", "", {}, {}, {}, false},
    };
    for (const Case& c : cases) {
        const FilterLine f(QString::fromUtf8(c.line));
        SCOPED_TRACE(c.line);
        EXPECT_EQ(f.name, QString::fromUtf8(c.name));
        EXPECT_EQ(f.included, c.included);
        EXPECT_EQ(f.excluded, c.excluded);
        EXPECT_EQ(f.others, c.others);
        EXPECT_EQ(f.IsValid(), c.valid);
    }
}

TEST(FilterLineTest, BuiltInGroupAndCopy)
{
    // This constructor lowers the extension, "DOC" to "doc", and files it under others, whereas a
    // parsed line keeps the case as written.
    const FilterLine word(QStringLiteral("Word"), QStringLiteral("DOC"));
    EXPECT_EQ(word.name, QStringLiteral("Word"));
    EXPECT_EQ(word.others, QStringList{QStringLiteral("doc")});
    EXPECT_TRUE(word.included.isEmpty());
    EXPECT_TRUE(word.excluded.isEmpty());
    EXPECT_TRUE(word.IsValid());
    const FilterLine copy(word);
    EXPECT_EQ(copy.name, word.name);
    EXPECT_EQ(copy.others, word.others);
    EXPECT_TRUE(copy.IsValid());
}

TEST_F(SelectionFilesTest, FilterSelectionEmpty)
{
    EXPECT_TRUE(IsFilterSelectionEmpty(env.Path(QStringLiteral("missing.txt"))));

    // Only extensions of state 1 count as a selection. Excluded ones do not, nor does the state in
    // front of the group's name.
    const QString noneIncluded = Printf(QStringLiteral("a.txt"),
                                        {QStringLiteral("0Images|0.jpg|2.tmp"), QStringLiteral("-filtres persos-"),
                                         QStringLiteral("2Mine|2.bak")});
    EXPECT_TRUE(IsFilterSelectionEmpty(noneIncluded));

    // The one included extension is the last part of the last line, so a search that stopped early
    // would miss it.
    const QString laterLine = Printf(QStringLiteral("b.txt"),
                                     {QStringLiteral("0Images|0.jpg"), QStringLiteral("-filtres persos-"),
                                      QStringLiteral("0Mine|2.bak|1.odt")});
    EXPECT_FALSE(IsFilterSelectionEmpty(laterLine));

    // The tag is read as part of the first line.
    const QString firstLine = Printf(QStringLiteral("c.txt"),
                                     {QStringLiteral("1Images|1.jpg")});
    EXPECT_FALSE(IsFilterSelectionEmpty(firstLine));

    // A folder exists but holds no lines to read, and it gives the opposite answer to a missing
    // file.
    ASSERT_TRUE(QDir().mkpath(env.Path(QStringLiteral("folder.txt"))));
    EXPECT_FALSE(IsFilterSelectionEmpty(env.Path(QStringLiteral("folder.txt"))));
}

} // namespace
