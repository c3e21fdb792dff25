#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The files a restore stages beside their place before renaming them over
// it. Each carries a name of the program's own form and is recorded in the
// program folder's "staged.lst" from just before it is created until it is
// renamed or removed, so that those a killed run left behind are removed
// later: at the next start and before the next restore. Nothing is recorded
// before Start. Any thread.
class C_RJStagedFiles {
public:
    // A fresh name of the program's form: ".solvanta-restore-" and six
    // letters or digits.
    static QByteArray NewName();
    static bool IsStagedName(const QByteArray& name);

    // At the program's start: records in `folder` (the program folder) from
    // now on, and removes what earlier runs left.
    static void Start(const QString& folder);
    // The absolute path of a file about to be staged, and of one renamed or
    // removed since.
    static void Add(const QByteArray& path);
    static void Remove(const QByteArray& path);
    // Removes what the record names that this process is not staging: files
    // of the program's form, not links; keeps the lines of those it could
    // not reach (a folder absent, a drive not mounted) for the next time.
    static void RemoveLeftovers();

    // The paths a record's text leaves staged: each line adds ('+') or
    // removes ('-') one percent-encoded path; other lines are skipped.
    static QByteArrayList ReadRecord(const QByteArray& text);
};
