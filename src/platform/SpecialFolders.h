#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace plat {

// The user's special folders.
enum class SpecialFolder { Personal, Desktop, Favorites, Cookies, Recent, LocalAppData, Windows };

// The folder's path without a trailing '/', or "" when the folder is absent.
// Documents and desktop come from the XDG user folders; <platform root>/folders.ini
// may set any of them (keys personal, desktop, favorites, cookies, recent,
// local_appdata, windows). Favourites, cookies and recent exist only when set
// there; local_appdata is DataHome(); windows is /usr. A folder that does not
// exist, is "/" or is the home folder itself is absent.
QString SpecialFolderPath(SpecialFolder folder);

// The folder that holds Thunderbird's "profiles.ini": the `thunderbird` entry of
// folders.ini when set, else $HOME/.thunderbird/. Ends with '/'; "" when that
// text is not an absolute path. The folder need not exist.
QString ThunderbirdFolder();

// The key=value lines of a folders.ini text. Keys are lower-cased; blank lines,
// comments ('#', ';') and section lines are skipped; the last line of a key wins.
QHash<QString, QString> ParseFoldersIni(const QByteArray& text);

} // namespace plat
