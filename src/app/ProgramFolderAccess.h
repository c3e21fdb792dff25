#pragma once

#include <QString>
#include <QStringList>

// What this user may do with the program folder, examined at start: the
// program reads its keys and settings there and writes its log, temporary
// folder, settings and list of staged files there.
class C_RJProgramFolderAccess {
public:
    // `folder` ends with '/'.
    explicit C_RJProgramFolderAccess(const QString& folder);

    // What the program must read and cannot.
    const QStringList& Unreadable() const { return m_unreadable; }
    // What the program must write (or make) and cannot.
    const QStringList& Unwritable() const { return m_unwritable; }
    // False when something cannot be read, or the temporary folder cannot be
    // made or written: the program starts with that folder and would
    // otherwise make its working files elsewhere.
    bool CanRun() const { return m_canRun; }

    // The program folder's "Log/" when this user may write it (or make it),
    // else `dataFolder` + "Log/".
    static QString LogFolder(const QString& programFolder, const QString& dataFolder);

private:
    QStringList m_unreadable;
    QStringList m_unwritable;
    bool m_canRun = true;
};
