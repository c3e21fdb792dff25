/*
 * Compares the system, memory, user and disk reports with what shell commands say on the same
 * machine, so the expected values follow the host. Shutdown is tested against a recorder of power
 * calls.
 */
#include "app/SystemInfo.h"

#include "support/PlatformSeeds.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString shell(const QString& command)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    // Waits ten seconds at most; a command that fails or prints nothing gives an empty string,
    // which the callers have to handle.
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(SystemInfo, OsReportNamesTheSystemAndItsKernel)
{
    const SystemInfo info;
    EXPECT_EQ(info.GetKind(), 0);
    QString pretty = shell(QStringLiteral(". /etc/os-release; echo \"$PRETTY_NAME\""));
    // Without a PRETTY_NAME the report is expected to fall back to "Linux".
    if (pretty.isEmpty())
        pretty = QStringLiteral("Linux");
    const QString servicePack = pretty + QStringLiteral(" (Build ") + shell(QStringLiteral("uname -r"))
        + QStringLiteral(")\n");
    EXPECT_EQ(info.GetServicePackText(), servicePack);
    // The service pack text already ends in a newline, so the report closes with an empty line.
    EXPECT_EQ(GetOSReport(), QStringLiteral("OS : Win_Unknown ") + servicePack + QStringLiteral("\n"));

    EXPECT_EQ(SystemInfo::KindName(18), QStringLiteral("WinXP_Professional"));
    // 23 is the last kind with a name; 24 and -1 lie just outside the range on either side.
    EXPECT_EQ(SystemInfo::KindName(23), QStringLiteral("Win32s"));
    EXPECT_EQ(SystemInfo::KindName(24), QStringLiteral("Unknow"));
    EXPECT_EQ(SystemInfo::KindName(-1), QStringLiteral("Unknow"));
}

TEST(SystemInfo, MemoryReportAgreesWithMeminfo)
{
    const QString report = GetMemoryReport();
    const qint64 totalKb = shell(QStringLiteral("awk '/MemTotal/{print $2}' /proc/meminfo")).toLongLong();
    const QString total = QString::asprintf("%.3f", double(totalKb) / 1024.0);
    ASSERT_TRUE(report.startsWith(QStringLiteral("Total Memory : ") + total + QStringLiteral("Mo\nFree Memory : ")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("Mo\n")));
    const double freeMb = report.section(QStringLiteral("Free Memory : "), 1).chopped(3).toDouble();
    EXPECT_GT(freeMb, 0.0);
    EXPECT_LE(freeMb, double(totalKb) / 1024.0);
}

TEST(SystemInfo, UserNameAndDiskFiguresComeFromTheSystem)
{
    EXPECT_EQ(GetUserNameText(), shell(QStringLiteral("id -un")));
    const QStringList f = shell(QStringLiteral("stat -f -c '%b %S' /")).split(QLatin1Char(' '));
    ASSERT_EQ(f.size(), 2);
    // Total blocks times block size, in bytes.
    EXPECT_EQ(GetDiskTotalBytes(QStringLiteral("/")), f[0].toLongLong() * f[1].toLongLong());
    EXPECT_GT(GetDiskFreeBytes(QStringLiteral("/")), 0);
    // -1 marks a failed query and cannot be mistaken for a full disk, which would give 0.
    EXPECT_EQ(GetDiskFreeBytes(QStringLiteral("/no/such/path")), -1);
    EXPECT_EQ(GetDiskTotalBytes(QStringLiteral("/no/such/path")), -1);
}

TEST(SystemInfo, ShutdownReachesOnlyThePowerSeamAndPassesItsAnswer)
{
    // The recorder must exist before the first ShutdownComputer() call, as it takes the request
    // and supplies the answer. False asks for "poweroff", true for "reboot".
    RecordingPower power(true);
    EXPECT_TRUE(ShutdownComputer(false));
    power.result = false;
    EXPECT_FALSE(ShutdownComputer(true));
    EXPECT_EQ(power.calls, (QList<QString>{QStringLiteral("poweroff"), QStringLiteral("reboot")}));
}
