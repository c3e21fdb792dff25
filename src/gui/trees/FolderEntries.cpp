/*
 * Lists one folder for display, filtering entries in steps: hidden names and unwanted files go
 * first, before any stat call, then other types, names that cannot be carried and mount points
 * that are not allowed. What remains is sorted by name, folders and files together.
 */
#include "gui/trees/FolderEntries.h"

#include "base/Log.h"
#include "data/RecordNames.h"
#include "platform/DirLister.h"

#include <QFile>

#include <algorithm>

// Both containers are held by reference, so they must outlive this object.
C_RJFolderEntries::C_RJFolderEntries(const QSet<QString>& mountPoints, const QStringList& allowedRoots)
    : m_mountPoints(mountPoints), m_allowedRoots(allowedRoots)
{
}

QList<S_RJFolderEntry> C_RJFolderEntries::Read(const QString& folder, bool showHidden, bool showFiles) const
{
    QList<S_RJFolderEntry> entries;
    const QByteArray folderBytes = QFile::encodeName(folder);
    plat::DirLister lister(folderBytes);
    if (lister.OpenError())
        return entries;
    plat::DirLister::Entry entry;
    while (lister.Next(entry)) {
        if (entry.name[0] == '.' && !showHidden)
            continue;
        plat::DirLister::Type type = entry.type;
        if (type == plat::DirLister::kRegular && !showFiles)
            continue;
        struct stat st;
        bool haveStat = false;
        // An unknown type has to be resolved by a stat, and a regular file needs one for its size
        // and date. An entry whose stat fails, for instance because it has just vanished, is
        // skipped.
        if (type == plat::DirLister::kUnknown || type == plat::DirLister::kRegular) {
            if (!lister.StatEntry(entry.name, st))
                continue;
            haveStat = true;
            type = plat::DirLister::TypeOf(st.st_mode);
        }
        // Repeated after the stat, since an unknown entry may turn out to be a file, a link or a
        // device.
        if (type != plat::DirLister::kFolder && (type != plat::DirLister::kRegular || !showFiles))
            continue;
        if (!IsCarriableName(entry.name, entry.length)) {
            if (LogEnabled(3))
                LogText(3, QStringLiteral("C_RJBackTree::OnExpanded() > Nom non pris en charge : ")
                               + CarriableText(folderBytes + QByteArray(entry.name, qsizetype(entry.length))));
            continue;
        }
        S_RJFolderEntry item;
        item.name = QString::fromUtf8(entry.name, qsizetype(entry.length));
        item.folder = type == plat::DirLister::kFolder;
        if (item.folder) {
            // Built with a closing slash to match the form of both lists: "/mnt/" and "usb" give
            // "/mnt/usb/".
            const QString sub = folder + item.name + QLatin1Char('/');
            if (m_mountPoints.contains(sub) && !m_allowedRoots.contains(sub))
                continue;
        } else if (haveStat) {
            item.size = qint64(st.st_size);
            item.date = QDateTime::fromSecsSinceEpoch(qint64(st.st_mtime));
        }
        entries.append(item);
    }
    std::sort(entries.begin(), entries.end(),
              [](const S_RJFolderEntry& a, const S_RJFolderEntry& b) { return a.name < b.name; });
    return entries;
}
