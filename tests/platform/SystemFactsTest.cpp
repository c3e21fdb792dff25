/*
 * Compares the facts read about user, kernel, distribution, memory and disks with what the
 * standard command line tools report on the same machine, then feeds fixed texts to the two
 * parsers behind them. The live tests need id, uname, sh, awk and stat in the path; the parser
 * tests depend on nothing outside their strings.
 */
#include "platform/SystemFacts.h"

#include "support/TempEnv.h"

#include <QDir>
#include <QProcess>

namespace {

// Returns the trimmed standard output, waiting at most ten seconds; a program that cannot be
// started yields an empty string, so the comparison fails instead of hanging.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(SystemFacts, AgreeWithTheSystemTools)
{
    EXPECT_EQ(plat::UserName(), run(QStringLiteral("id"), {QStringLiteral("-un")}));
    EXPECT_EQ(plat::KernelRelease(), run(QStringLiteral("uname"), {QStringLiteral("-r")}));
    // The shell sources the file itself, so its own quoting rules are the reference for the
    // parser.
    const QString pretty = run(QStringLiteral("sh"), {QStringLiteral("-c"),
                                                      QStringLiteral(". /etc/os-release; echo \"$PRETTY_NAME\"")});
    EXPECT_EQ(plat::OsPrettyName(), pretty.isEmpty() ? QStringLiteral("Linux") : pretty);
    const qint64 total = run(QStringLiteral("awk"), {QStringLiteral("/MemTotal/{print $2}"),
                                                     QStringLiteral("/proc/meminfo")}).toLongLong();
    const plat::MemoryFacts memory = plat::Memory();
    EXPECT_EQ(memory.totalKb, total);
    // Available memory changes between two readings, so it is only held between zero and the
    // total.
    EXPECT_GT(memory.availableKb, 0);
    EXPECT_LE(memory.availableKb, memory.totalKb);
}

TEST(SystemFacts, DiskFiguresMatchStatOnAQuietFileSystem)
{
    // Other processes may write meanwhile: free space is compared with a tolerance.
    for (const QString& path : {QStringLiteral("/dev/shm"), QDir::currentPath()}) {
        // Prints the free blocks open to ordinary users, all blocks and the block size; 1000
        // blocks of 4096 bytes make 4096000 bytes.
        const QStringList f = run(QStringLiteral("stat"), {QStringLiteral("-f"), QStringLiteral("-c"),
                                                           QStringLiteral("%a %b %S"), path})
                                  .split(QLatin1Char(' '));
        ASSERT_EQ(f.size(), 3) << path.toStdString();
        const qint64 block = f[2].toLongLong();
        EXPECT_EQ(plat::DiskTotalBytes(path), f[1].toLongLong() * block) << path.toStdString();
        EXPECT_NEAR(double(plat::DiskFreeBytes(path)), double(f[0].toLongLong() * block), 64.0 * 1048576)
            << path.toStdString();
    }
    EXPECT_EQ(plat::DiskFreeBytes(QStringLiteral("/no/such/folder")), -1);
    EXPECT_EQ(plat::DiskTotalBytes(QString()), -1);
}

TEST(SystemFacts, ParsesOsRelease)
{
    // Single quotes keep "$x" as it is, double quotes resolve backslash escapes, and a missing
    // closing quote keeps the rest. Without the key the parser returns an empty string; the
    // "Linux" fallback belongs to OsPrettyName().
    const struct {
        const char* text;
        const char* pretty;
    } cases[] = {
        {"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted $x'", "Single quoted $x"},
        {"PRETTY_NAME=\"Esc \\\"q\\\" \\$HOME \\\\ end\"", "Esc \"q\" $HOME \\ end"},
        {"PRETTY_NAME=Bare", "Bare"},
        {"PRETTY_NAME=\"unterminated", "unterminated"},
        {"NAME=only", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::ParseOsReleasePrettyName(c.text), QString::fromUtf8(c.pretty)) << c.text;
}

TEST(SystemFacts, ParsesMeminfo)
{
    // The second MemTotal has no number and must not replace the first.
    const plat::MemoryFacts m = plat::ParseMeminfo("MemTotal:       16318708 kB\nMemFree: 1 kB\n"
                                                   "MemAvailable:    9876543 kB\nBroken\nMemTotal: x kB\n");
    EXPECT_EQ(m.totalKb, 16318708);
    EXPECT_EQ(m.availableKb, 9876543);
    const plat::MemoryFacts none = plat::ParseMeminfo("garbage");
    EXPECT_EQ(none.totalKb, -1);
    EXPECT_EQ(none.availableKb, -1);
}
