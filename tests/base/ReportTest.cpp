/*
 * Checks how report lines reach their sinks and how the log file behind them stores, trims and
 * hands out text. The manager test uses recording sinks in memory; the file tests write real logs
 * at the fixture's path and compare them byte for byte. That needs a fixed time, so FakeClock is
 * set up before the write whose stamp is compared. The size tests first fill a log close to a
 * limit, then let one more line or one copy cross it or just reach it.
 */
#include "base/ReportFile.h"
#include "base/ReportManager.h"

#include "support/FakeClock.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>
#include <vector>

namespace {

// Runs a fixed shell pipeline with the given arguments ($1, $2 ...); its exit code.
int shell(const QString& script, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    // With -c, sh takes the word after the script as $0, so the extra "sh" fills that place and
    // args start at $1.
    p.start(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + args);
    p.waitForFinished(60000);
    if (out)
        *out = p.readAllStandardOutput();
    // A script ended by a signal has no exit code of its own and gives -1, which no expected code
    // matches.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(ReportManagerTest, RoutesLinesBySinkLevel)
{
    C_RJReportManager manager;
    // The manager's own level is 2 while the lines are sent, yet the sink made with 4 still gets
    // L3 and L4, so the level of the sink decides.
    EXPECT_EQ(manager.GetLevel(), 2);
    manager.SetId(0x12345678, QStringLiteral("serial"));
    RecordingSink all(4);
    RecordingSink normal(2);
    manager.AddReporter(&all);
    manager.AddReporter(&normal);
    // A null reporter must be ignored: the Reporters() check below expects just the two sinks, in
    // the order they were added.
    manager.AddReporter(nullptr);
    EXPECT_EQ(all.HeaderWord(), 0x12345678u);

    // Levels 0 and 5 lie outside the range and reach neither sink, not even the one made with 4.
    for (int level = 0; level <= 5; ++level)
        manager.Log(QStringLiteral("L%1").arg(level), level);
    EXPECT_EQ(all.Lines(), QStringList({"L1", "L2", "L3", "L4"}));
    EXPECT_EQ(normal.Lines(), QStringList({"L1", "L2"}));
    EXPECT_EQ(manager.Reporters(), (std::vector<I_RJReporter*>{&all, &normal}));

    manager.SetLevel(4);
    EXPECT_EQ(manager.GetLevel(), 4);
    manager.SetName(QStringLiteral("BadInstallPath"));
    EXPECT_EQ(manager.Name(), "BadInstallPath");
    EXPECT_EQ(manager.HeaderWord(), 0x12345678u);
}

TEST(ReportFileTest, AcceptsLevels)
{
    // With true as third argument level 1 is refused, so only 2 and 3 pass; the second object,
    // made with false, takes level 1.
    C_RJReportFile file(QStringLiteral("/nonexistent/x.log"), 3, true);
    EXPECT_FALSE(file.Accepts(1));
    EXPECT_TRUE(file.Accepts(2));
    EXPECT_TRUE(file.Accepts(3));
    EXPECT_FALSE(file.Accepts(4));
    C_RJReportFile all(QStringLiteral("/nonexistent/x.log"), 4, false);
    EXPECT_TRUE(all.Accepts(1));
    all.Write(QStringLiteral("lost without a word"));   // the folder is missing
}

class ReportFileFixture : public TempEnvTest {
protected:
    QString logPath() const { return env.Path(QStringLiteral("Core.log")); }
};

TEST_F(ReportFileFixture, LineFormatUtf8AndMode)
{
    FakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 8, 7)));
    C_RJReportFile file(logPath(), 4, false);
    file.Write(QStringLiteral("Class::Method() > Impossible de cr\u00e9er de caf\u00e9 \u00fc\u00ff \u20ac"));
    clock.Advance(1000);
    // An empty text still gives a full line: stamp, separator and line end.
    file.Write(QString());
    // The literal is broken after \xa9 because a hex escape takes in every hex digit that follows,
    // and the "e" of "er" is one.
    EXPECT_EQ(ReadAll(logPath()), QByteArray("2026-04-01 09:08:07 : Class::Method() > Impossible de cr\xc3\xa9"
                                             "er de caf\xc3\xa9 "
                                             "\xc3\xbc\xc3\xbf \xe2\x82\xac\r\n"
                                             "2026-04-01 09:08:08 : \r\n"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(logPath()).constData(), &st), 0);
    // Only the owner may read or write the log, and no execute bit is set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The whole file is UTF-8, as iconv reads it.
    EXPECT_EQ(shell(QStringLiteral("iconv -f UTF-8 -t UTF-32 \"$1\" > /dev/null"), {logPath()}), 0);
}

TEST_F(ReportFileFixture, ThreadsNeverTearLines)
{
    // All eight threads share this one object, so the order and wholeness of the lines rest on its
    // own locking or writing.
    C_RJReportFile file(logPath(), 4, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&file, t] {
            // Each thread has its own letter and length, such as 42 times "c" for thread 2, so a
            // piece of another line shows up in the comparison below.
            const QString text = QStringLiteral("thread %1 ").arg(t) + QString(40 + t, QLatin1Char('a' + t));
            for (int i = 0; i < 10000; ++i)
                file.Write(text + QLatin1Char(' ') + QString::number(i));
        });
    }
    for (std::thread& t : threads)
        t.join();
    const QList<QByteArray> lines = ReadAll(logPath()).split('\n');
    // 8 threads times 10000 lines, plus the empty piece that split leaves after the last newline.
    ASSERT_EQ(lines.size(), 80001);
    EXPECT_TRUE(lines.last().isEmpty());
    const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d : thread (\\d) ([a-h]+) (\\d+)\\r$"));
    std::vector<int> next(8, 0);
    for (int i = 0; i < 80000; ++i) {
        const auto m = shape.match(QString::fromLatin1(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << lines[i].toStdString();
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(2), QString(40 + t, QLatin1Char('a' + t)));
        EXPECT_EQ(m.captured(3).toInt(), next[t]++);   // each thread's lines in its order
    }
}

// Fills the log with a pattern up to `size` bytes.
QByteArray fill(const QString& path, qint64 size)
{
    // Each run of 251 bytes holds 200 letters and 51 newlines, while the letters follow i % 26.
    // The two cycles meet again only after 6526 bytes, so a tail cut one byte off does not compare
    // equal.
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251 < 200 ? 'A' + i % 26 : '\n');
    WriteAll(path, bytes);
    return bytes;
}

TEST_F(ReportFileFixture, CutBackKeepsTheTail)
{
    FakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 8, 7)));
    const QByteArray line = "2026-04-01 09:08:07 : over the limit\r\n";
    // The filler leaves room for the line less one byte, so the write ends at kCutSize + 1, the
    // smallest size that must cut.
    const QByteArray before = fill(logPath(), C_RJReportFile::kCutSize - line.size() + 1) + line;
    WriteAll(env.Path(QStringLiteral("before.log")), before);
    QByteArray expected;
    // The tail command gives a result independent of the class. Its count is written out and has
    // to follow kKeepSize if that changes.
    ASSERT_EQ(shell(QStringLiteral("tail -c 5242880 \"$1\""), {env.Path(QStringLiteral("before.log"))}, &expected), 0);

    C_RJReportFile file(logPath(), 4, false);
    file.Write(QStringLiteral("over the limit"));
    const QByteArray after = ReadAll(logPath());
    EXPECT_EQ(after.size(), C_RJReportFile::kKeepSize);
    EXPECT_TRUE(after == expected);
    // Nothing with the .cut suffix may stay beside the log once the write has returned.
    EXPECT_FALSE(QFile::exists(logPath() + QStringLiteral(".cut")));
}

TEST_F(ReportFileFixture, ReachingTheLimitExactlyDoesNotCut)
{
    FakeClock clock;
    const QByteArray line = "2026-01-05 10:00:00 : at the limit\r\n";
    // Here the line ends exactly at kCutSize, and the log must keep its full length: the cut
    // starts above the limit, not at it.
    fill(logPath(), C_RJReportFile::kCutSize - line.size());
    C_RJReportFile file(logPath(), 4, false);
    file.Write(QStringLiteral("at the limit"));
    const QByteArray after = ReadAll(logPath());
    EXPECT_EQ(after.size(), C_RJReportFile::kCutSize);
    EXPECT_TRUE(after.endsWith(line));
}

TEST_F(ReportFileFixture, AppendToCopiesTheTail)
{
    C_RJReportFile file(logPath(), 4, false);
    QBuffer missing;
    missing.open(QIODevice::WriteOnly);
    file.AppendTo(missing);
    // The heading with the path is written even when there is no log to copy.
    EXPECT_EQ(missing.data(), ("\n\n-------- " + logPath() + " --------\n\n").toLatin1());

    WriteAll(logPath(), "short log\r\n");
    QBuffer shortReport;
    shortReport.open(QIODevice::WriteOnly);
    file.AppendTo(shortReport);
    EXPECT_EQ(shortReport.data(), ("\n\n-------- " + logPath() + " --------\n\nshort log\r\n").toLatin1());

    // The log is 1000 bytes longer than the part copied, so those first 1000 bytes must be left
    // out and the heading comes on top of kReportTail.
    const QByteArray big = fill(logPath(), C_RJReportFile::kReportTail + 1000);
    QBuffer bigReport;
    bigReport.open(QIODevice::WriteOnly);
    file.AppendTo(bigReport);
    const QByteArray header = ("\n\n-------- " + logPath() + " --------\n\n").toLatin1();
    EXPECT_TRUE(bigReport.data() == header + big.right(C_RJReportFile::kReportTail));
}

} // namespace
