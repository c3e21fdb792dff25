#pragma once

#include <QList>
#include <QString>

// Readers of Thunderbird's own profile files, on their text only (no file is
// opened here).

// The "Path" and "IsRelative" keys of group "[Profile0]" of profiles.ini.
// Group and key names compare without regard to case, values are taken as
// written (no list splitting, no '%' decoding). False when the group holds no
// Path.
bool ReadProfileIni(const QByteArray& text, QString& path, bool& isRelative);

// One mail account of prefs.js that the backup reads: the local folders
// ("none") or a POP3 account.
struct S_RJThunderbirdAccount {
    QString key;        // e.g. "mail.server.server2"
    bool local = false; // type "none"
    QString name;       // "" when no usable name line
    QString directory;  // ends with '/'; "" when no usable directory line
};

// The local and POP3 accounts of prefs.js, in the order of their type lines.
// Each takes the first name and directory line of its key that holds exactly
// four double quotes; in a directory "\\" (as written in the file) becomes '/'.
// The directory is the "directory-rel" line's when that begins with "[ProfD]"
// and `profile` (the profile folder, ending with '/') is given, else the
// "directory" line's.
QList<S_RJThunderbirdAccount> ReadPrefsAccounts(const QByteArray& text, const QString& profile = QString());
