/*
 * Each folder is first resolved to its drive root, and the sizes are asked for that root, so the
 * figures describe the whole drive rather than the folder.
 */
#include "app/DiskReport.h"

#include "app/SystemInfo.h"
#include "base/Shortcuts.h"
#include "platform/MountTable.h"

namespace {

QString DiskLine(const QString& title, const QString& folder)
{
    // 2^30 bytes, so 1610612736 bytes prints as 1.500.
    constexpr double kGb = 1073741824.0;
    const QString drive = plat::DriveRootOf(folder);
    return title + QStringLiteral(" (") + drive + QStringLiteral(") :")
           + QString::number(GetDiskFreeBytes(drive) / kGb, 'f', 3) + QStringLiteral(" Go / ")
           + QString::number(GetDiskTotalBytes(drive) / kGb, 'f', 3) + QStringLiteral(" Go");
}

} // namespace

QString GetDiskReport()
{
    QString report;
    const QString install = GetInstallPath();
    // A path of one or two characters counts as unset.
    if (install.size() > 2)
        report += DiskLine(QStringLiteral("Installation Disk"), install);
    const QString tmp = GetTmpPath();
    if (tmp.size() > 2)
        report += DiskLine(QStringLiteral("\nTemporary Disk"), tmp);
    return report + QLatin1Char('\n');
}
