#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One entry of a listed folder.
struct S_RJFolderEntry {
    QString name;
    bool folder = false;
    qint64 size = 0;        // files only
    QDateTime date;         // files only
};

// What the backup tree shows of a folder: sub-folders and regular files only
// (no links, FIFOs, sockets or devices), never a name the selection lines
// cannot carry, and a sub-folder that is a mount point only when it is an
// allowed drive, as the file scanner enters only those.
class C_RJFolderEntries {
public:
    // mountPoints: every mount point of the table; allowedRoots: the allowed
    // drives; both ending with '/'.
    C_RJFolderEntries(const QSet<QString>& mountPoints, const QStringList& allowedRoots);

    // The entries of the folder (ending with '/'), sorted by name; hidden
    // (dot) entries with showHidden, files with showFiles. A folder that
    // cannot be read gives none.
    QList<S_RJFolderEntry> Read(const QString& folder, bool showHidden, bool showFiles) const;

private:
    const QSet<QString>& m_mountPoints;
    const QStringList& m_allowedRoots;
};
