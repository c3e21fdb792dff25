/*
 * Turns facts from the platform layer into text for the problem report, and passes disk, user name
 * and power requests on to that layer. A SystemInfo object builds its system text once, at
 * construction; GetOSReport makes a temporary one and joins that text with the kind's name.
 */
#include "app/SystemInfo.h"

#include "platform/Power.h"
#include "platform/SystemFacts.h"

namespace {

constexpr int kServicePackMax = 127;

QString megabytes(qint64 kb)
{
    // Kilobytes in, so 2048 gives "2.000"; a negative amount is shown as "0.000".
    return QString::asprintf("%.3f", kb < 0 ? 0.0 : double(kb) * 1024.0 / 1048576.0);
}

} // namespace

SystemInfo::SystemInfo()
{
    QString text = plat::OsPrettyName() + QStringLiteral(" (Build ") + plat::KernelRelease() + QStringLiteral(")");
    // The cut comes before the line end is added, so the newline survives: at most 126 characters
    // plus '\n' make 127.
    m_servicePack = text.left(kServicePackMax - 1) + QLatin1Char('\n');
}

SystemInfo::~SystemInfo() = default;

QString SystemInfo::KindName(int kind)
{
    // A kind is the position in this table (0 is "Win_Unknown", 17 is "WinXP_Home"), so inserting
    // or reordering names changes what a kind means.
    static const char* const names[] = {
        "Win_Unknown", "Win95", "Win95_OSR2", "Win98", "Win98_SE", "WinMe",
        "WinNT_Unknown", "WinNT_351", "WinNT_40_Workstation", "WinNT_40_Server",
        "WinNT_40_Server_Enterprise", "Win2000_Unknown", "Win2000_Professional", "Win2000_Server",
        "Win2000_Server_Datacenter", "Win2000_Server_Advanced", "WinXP_Unknown", "WinXP_Home",
        "WinXP_Professional", "WinServer2003", "WinServer2003_Enterprise", "WinServer2003_Datacenter",
        "WinServer2003_WebEdition", "Win32s"};
    if (kind < 0 || kind >= int(sizeof names / sizeof names[0]))
        return QStringLiteral("Unknow");
    return QLatin1String(names[kind]);
}

QString GetOSReport()
{
    const SystemInfo info;
    // The service-pack text already ends with a newline, so the second one leaves a blank line
    // after the system's line.
    return QStringLiteral("OS : ") + SystemInfo::KindName(info.GetKind()) + QLatin1Char(' ')
        + info.GetServicePackText() + QLatin1Char('\n');
}

QString GetMemoryReport()
{
    const plat::MemoryFacts memory = plat::Memory();
    return QStringLiteral("Total Memory : ") + megabytes(memory.totalKb) + QStringLiteral("Mo\n")
        + QStringLiteral("Free Memory : ") + megabytes(memory.availableKb) + QStringLiteral("Mo\n");
}

qint64 GetDiskFreeBytes(const QString& path)
{
    return plat::DiskFreeBytes(path);
}

qint64 GetDiskTotalBytes(const QString& path)
{
    return plat::DiskTotalBytes(path);
}

QString GetUserNameText()
{
    return plat::UserName().left(200);
}

bool ShutdownComputer(bool reboot)
{
    plat::Power& power = plat::GetPower();
    return reboot ? power.Reboot() : power.PowerOff();
}
