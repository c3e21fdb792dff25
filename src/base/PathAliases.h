#pragma once

// The user's special folders and the path aliases of the selection keys:
// a path below the desktop is stored as "0|2|" + the rest of the path, so it
// restores to the desktop of whatever computer and user restores it.
//
//   "0|0|" a full path    "0|2|" desktop    "0|3|" favourites
//   "0|4|" documents      "0|5|" cookies
//
// A folder text ends with '/'; an absent folder is "" and matches no path.
// Paths compare case-sensitively, and only a leading folder or prefix counts.

#include "platform/SpecialFolders.h"

#include <QString>

// The folder's path without a trailing '/'; "" when the user has no such folder.
QString GetSpecialFolder(plat::SpecialFolder folder);
QString GetWindowsPath();       // "/usr/" unless folders.ini sets another; "" when absent
QString GetUserBasePath();      // the base of the per-user data folder

// Cached on first use; the setters replace the cached text as it stands ("" is absent).
QString GetMyDocumentsPath();
QString GetDesktopPath();
QString GetFavoritesPath();
QString GetCookiesPath();
QString GetRecentPath();
void SetMyDocumentsPath(const QString& path);
void SetDesktopPath(const QString& path);
void SetFavoritesPath(const QString& path);
void SetCookiesPath(const QString& path);

// The full path an aliased text stands for; "" for a text without a known
// prefix or whose folder is absent.
QString DecodePathAlias(const QString& text);
// The aliased text of a full path.
QString EncodePathAlias(const QString& path);
// "2" (desktop), "3" (favourites), "4" (documents) with that folder removed
// from the front of the path, else "0" and the path unchanged.
QString ClassifySpecialFolder(QString& path);
// "Bureau/", "Favoris/", "Mes Documents/" for the categories 2, 3, 4; else "".
QString SpecialFolderPrefix(int category);
// The category of a path written with a display prefix, which is removed.
QString SplitSpecialFolder(QString& path);
