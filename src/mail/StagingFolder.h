#pragma once

#include "platform/FileAt.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// Files written first into a private folder beside the places they go to, and
// put there together once every one of them is whole. The folder carries a
// name of the program's staged form and is recorded as staged while it
// exists, so that one a killed run left goes, with what it holds, at the next
// start. Putting never moves a place's file away: each place holds its old
// file or its new one at every instant, the folder only copies. A failure
// while they are put takes back those already put, so that each place keeps
// what it held; the folder goes, with whatever is left in it, when the object
// does. The folder is made, filled, emptied and removed through its
// descriptor and that of the folder it lies in, never through their paths.
class C_RJStagingFolder {
public:
    // The private folder, inside `beside` (reached as its path leads), which
    // must lie on the file system of every place the files go to.
    explicit C_RJStagingFolder(const QString& beside);
    // The same inside the open folder `beside`, whose path (ending with '/')
    // is `besidePath`: a link later put in place of a folder on that path
    // leads nothing of it elsewhere.
    C_RJStagingFolder(int beside, const QString& besidePath);
    ~C_RJStagingFolder();
    C_RJStagingFolder(const C_RJStagingFolder&) = delete;
    C_RJStagingFolder& operator=(const C_RJStagingFolder&) = delete;

    // The private folder's path, ending with '/'; "" when it could not be made.
    const QString& Folder() const { return m_folder; }
    // The file at `source`, with its permission bits, staged as `name`.
    bool Copy(const QString& source, const QString& name);
    // Every entry of the archive of a bare name into the private folder;
    // false when the folder is missing or an entry could not be written.
    bool Unpack(const QString& archive);
    // The files staged, sorted.
    QStringList Names() const;
    // Renames each staged file (its name, then the path it goes to, whose
    // folder is reached as the path leads) over its path. False, with errno
    // set, when one cannot be put (a folder at its path included): the ones
    // put before it are then back as they were.
    bool Put(const QList<QPair<QString, QString>>& moves);
    // The same into the open folder `folder`: each staged file (its name,
    // then its name there) is renamed relative to that folder's descriptor.
    bool PutInto(int folder, const QList<QPair<QString, QString>>& names);

private:
    // A staged file and the entry it replaces in an open folder.
    struct S_Move {
        int folder;
        QByteArray staged;
        QByteArray name;
    };
    bool PutAll(const std::vector<S_Move>& moves);

    plat::UniqueFd m_beside;  // the folder it lies in
    plat::UniqueFd m_staging; // the private folder, listable
    QByteArray m_name;        // its name in m_beside; "" when none was made
    QByteArray m_path;        // as recorded: no '/' at the end
    QString m_folder;
};
