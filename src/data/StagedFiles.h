#pragma once

#include "platform/FileIdentity.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// A line of the record: a path staged, and what was made there.
struct S_RJStagedEntry {
    QByteArray path;
    plat::FileIdentity made;   // the file or folder made; unknown until it is made
    plat::FileIdentity folder; // the folder it was made in, known with `made`

    bool operator==(const S_RJStagedEntry& other) const
    {
        return path == other.path && made == other.made && folder == other.folder;
    }
};

// The files a restore stages beside their place before renaming them over
// it, and the folders it stages files in. Each carries a name of the
// program's own form and is recorded in the program folder's "staged.lst"
// from just before it is created until it is renamed or removed, with the
// device and inode of what was made and of its folder once it exists, so
// that those a killed run left behind are removed later (at the next start
// and before the next restore), and nothing else. Nothing is recorded before
// Start. Any thread.
class C_RJStagedFiles {
public:
    // A fresh name of the program's form: ".solvanta-restore-" and six
    // letters or digits.
    static QByteArray NewName();
    static bool IsStagedName(const QByteArray& name);
    // Creates an entry of a fresh name in the open folder `folder`, whose
    // absolute path (ending with '/') is `folderPath`, through `make`, which
    // creates it in `folder` and answers false with errno set when it cannot;
    // EEXIST tries another name. The name; "" with errno set when none could
    // be made.
    static QByteArray Make(int folder, const QByteArray& folderPath,
                           const std::function<bool(const QByteArray& name)>& make);

    // At the program's start: records in `folder` (the program folder) from
    // now on, and removes what earlier runs left.
    static void Start(const QString& folder);
    // The absolute path of an entry renamed or removed since it was made.
    static void Remove(const QByteArray& path);
    // Removes what the record names that this process is not staging, each
    // only where it is still what was made: files and folders (with what
    // they hold, links removed and never followed). A line that names no
    // device and inode (written before they were recorded, or by a run
    // killed while it made the entry) removes only a file or a private
    // folder of the program's form owned by this user, reached without
    // following a link, a folder only while it holds nothing but such files.
    // Keeps the lines of those whose folder is absent (a drive not mounted)
    // for the next time; drops the others, logged, when what they name is
    // gone or not what was made.
    static void RemoveLeftovers();

    // The entries a record's text leaves staged, sorted by path: each line
    // adds ('+') one percent-encoded path, with the identities of what was
    // made after a space each when known, or removes ('-') one; other lines
    // are skipped. A later line of a path replaces an earlier one.
    static QList<S_RJStagedEntry> ReadRecord(const QByteArray& text);
};
