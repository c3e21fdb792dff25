/*
 * Answers two questions from the mount table: what to call the drive that holds a path, and which
 * drives are of the wanted kinds. Both work on mount roots, compared as text.
 */
#include "base/Drives.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "platform/MountTable.h"

#include <QStorageInfo>

QString GetVolumeDisplayName(const QString& path, const C_RJDisplayLabels& labels)
{
    const QString root = plat::DriveRootOf(path);
    if (root.isEmpty())
        return {};
    // The label counts only when the system puts the path on the same mount.
    const QStorageInfo storage(path);
    // Adds the closing slash before comparing, so "/media/usb" becomes "/media/usb/", while "/"
    // stays as it is.
    QString storageRoot = storage.rootPath();
    if (!storageRoot.endsWith(QLatin1Char('/')))
        storageRoot += QLatin1Char('/');
    if (storage.isValid() && storageRoot == root && !storage.name().isEmpty())
        return storage.name();
    for (const plat::Mount& m : plat::MountTable::Drives()) {
        if (m.root != root)
            continue;
        // Reached when the label is empty or belongs to another mount.
        switch (m.kind) {
        case plat::kFixedDrive: return labels.localDisk;
        case plat::kRemovableDrive: return labels.removableDrive;
        case plat::kRemoteDrive: return labels.networkDrive;
        default: return {};
        }
    }
    return {};
}

QStringList Gethardrive(const QString& kinds)
{
    QStringList wanted = SplitEscaped(kinds, QLatin1Char(','));
    // Kinds are matched as text, so "2" lists kinds 2 and 3; a repeated 3 does no harm.
    wanted << QStringLiteral("3");
    QStringList roots;
    for (const plat::Mount& m : plat::MountTable::Drives()) {
        const QString kind = QString::number(m.kind);
        if (LogEnabled(2))
            LogText(2, QStringLiteral("Gethardrive : ") + m.root + QLatin1Char(' ') + kind);
        if (wanted.contains(kind) && !roots.contains(m.root))
            roots << m.root;
    }
    return roots;
}
