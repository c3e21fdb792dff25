#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>

// The files a restore stages beside their place before renaming them over
// it, and the folders it stages files in. Each carries a name of the
// program's own form and is recorded in the program folder's "staged.lst"
// from just before it is created until it is renamed or removed, so that
// those a killed run left behind are removed later: at the next start and
// before the next restore. Nothing is recorded before Start. Any thread.
class C_RJStagedFiles {
public:
    // A fresh name of the program's form: ".solvanta-restore-" and six
    // letters or digits.
    static QByteArray NewName();
    static bool IsStagedName(const QByteArray& name);
    // Creates an entry of a fresh name in `folder` (a path ending with '/')
    // through `make`, which answers false with errno set when it cannot;
    // EEXIST tries another name. The name, recorded from just before it is
    // made; "" with errno set when none could be made.
    static QByteArray Make(const QByteArray& folder, const std::function<bool(const QByteArray& name)>& make);

    // At the program's start: records in `folder` (the program folder) from
    // now on, and removes what earlier runs left.
    static void Start(const QString& folder);
    // The absolute path of a file about to be staged, and of one renamed or
    // removed since.
    static void Add(const QByteArray& path);
    static void Remove(const QByteArray& path);
    // Removes what the record names that this process is not staging: files
    // and folders (with what they hold) of the program's form, never links
    // nor what they lead to; keeps the lines of those it could not reach (a
    // folder absent, a drive not mounted) for the next time.
    static void RemoveLeftovers();

    // The paths a record's text leaves staged: each line adds ('+') or
    // removes ('-') one percent-encoded path; other lines are skipped.
    static QByteArrayList ReadRecord(const QByteArray& text);
};
