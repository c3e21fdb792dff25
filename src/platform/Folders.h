#pragma once

#include <QString>

namespace plat {

// Every folder text here ends with '/' unless it is "" (absent).

// Registry files, folder overrides and the outside stand-ins' stores:
// $SOLVANTA_PLATFORM_ROOT, else $XDG_CONFIG_HOME/solvanta/.
QString PlatformRoot();

// $XDG_CONFIG_HOME, else $HOME/.config/.
QString ConfigHome();

// $XDG_DATA_HOME, else $HOME/.local/share/.
QString DataHome();

// The user's home folder ($HOME, cleaned, without a trailing '/').
QString HomeFolder();

// The private runtime folder for the instance lock and the window-message
// socket: $XDG_RUNTIME_DIR/solvanta/, else <fallback base>/solvanta-<uid>/,
// created with mode 0700. "" when the folder is not a real folder (a link,
// another owner, a mode other than 0700): callers then fail safely.
QString RuntimeFolder();

// True when lstat shows a real folder (not a link) owned by this user with
// mode 0700.
bool IsPrivateFolder(const QString& path);

// The folder as the file system sees it: links resolved when it exists, "."
// and ".." folded, ending with '/'.
QString ResolvedFolder(const QString& folder);

// Percent-encodes a name for a file name: everything but letters, digits, '.',
// '_' and '-' as %XX of its UTF-8 bytes.
QString EncodeFileNamePart(const QString& name);

// Tests: the base of the fallback runtime folder in place of "/tmp/".
void SetRuntimeFallbackBase(const QString& base);

} // namespace plat
