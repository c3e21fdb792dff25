#pragma once

#include <QString>
#include <QStringList>

class I_RJAppCenter;

// The temporary folder holds the marker file ".solvanta-tmp" once the program
// has adopted it; only then, and only the program's own content, is ever
// removed from it: "Backup/", "Download/", "pqt/" and the string-list files
// "S<n>" and "S<n>.idx".
extern const char kTmpMarkerName[];

// Why the folder may not be the temporary folder, or "" when it may. Refused:
// a name holding a line break or a NUL (the settings could not keep it), a
// relative path, "/", a mount root, any of the protected folders (home,
// program folder, data folder, special folders) or a parent of one, a folder
// of another user or one others may write in (or that lies in such a folder),
// and an existing non-empty folder without the marker. `ownDefault` (the
// program folder's "Tmp/") is accepted even so. Links are resolved first.
QString TmpFolderRefusal(const QString& folder, const QStringList& protectedFolders,
                         const QString& ownDefault);

// Why `parent` may not hold the temporary folder the configuration page makes
// of it, `parent` + "Tmp/", or "" when it may; judged before anything is made
// or asked. Refused: a line break or a NUL, a relative path, a path that names or lies below
// something other than a folder, "/", a protected folder or a parent of one
// (except the program folder, whose "Tmp/" is `ownDefault`), and whatever
// TmpFolderRefusal refuses of its "Tmp/".
QString TmpParentRefusal(const QString& parent, const QStringList& protectedFolders, const QString& ownDefault);

// The folders the centre protects: home, program folder, data folder and the
// special folders, both those the centre was given and the system's own.
QStringList TmpProtectedFolders(I_RJAppCenter& center);

// Writes the marker into the folder; true when it is there afterwards.
bool MarkTmpFolder(const QString& folder);
bool IsMarkedTmpFolder(const QString& folder);

// Removes the program's own content from a marked folder; an unmarked folder
// is left alone. Links found there are removed, never followed.
void CleanTmpFolder(const QString& folder);
