#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Files written first into a private folder beside the places they go to, and
// put there together once every one of them is whole. The folder carries a
// name of the program's staged form and is recorded as staged while it
// exists, so that one a killed run left goes, with what it holds, at the next
// start. Putting never moves a place's file away: each place holds its old
// file or its new one at every instant, the folder only copies. A failure
// while they are put takes back those already put, so that each place keeps
// what it held; the folder goes, with whatever is left in it, when the object
// does.
class C_RJStagingFolder {
public:
    // The private folder, inside `beside`, which must lie on the file system
    // of every place the files go to.
    explicit C_RJStagingFolder(const QString& beside);
    ~C_RJStagingFolder();
    C_RJStagingFolder(const C_RJStagingFolder&) = delete;
    C_RJStagingFolder& operator=(const C_RJStagingFolder&) = delete;

    // The private folder, ending with '/'; "" when it could not be made.
    const QString& Folder() const { return m_folder; }
    // Every entry of the archive into the private folder; false when the
    // folder is missing or an entry could not be written.
    bool Unpack(const QString& archive);
    // The files staged, sorted.
    QStringList Names() const;
    // Renames each staged file (its name, then the path it goes to) over its
    // path. False, with errno set, when one cannot be put (a folder at its
    // path included): the ones put before it are then back as they were.
    bool Put(const QList<QPair<QString, QString>>& moves);

private:
    QByteArray m_path; // as recorded: no '/' at the end
    QString m_folder;
};
