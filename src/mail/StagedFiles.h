#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Files written first into a private folder beside the places they go to, and
// put there together once every one of them is whole. A failure while they
// are put takes back those already put, so that each place keeps what it
// held; the private folder goes, with whatever is left in it, when the object
// does.
class C_RJStagedFiles {
public:
    // The private folder, hidden, inside `beside`, which must lie on the file
    // system of every place the files go to.
    explicit C_RJStagedFiles(const QString& beside);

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
    QTemporaryDir m_dir;
    QString m_folder;
};
