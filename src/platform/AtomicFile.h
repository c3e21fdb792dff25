#pragma once

#include <QByteArray>
#include <QString>

namespace plat {

// Replaces the file with the bytes so that a crash leaves the old or the new
// content, never a torn one: a temporary file beside it, fsync, rename, fsync
// of the folder. The file gets the mode given. False when any step fails; the
// old file is then untouched.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, unsigned mode = 0600);

// Creates the folder and its missing parents; new folders get the mode given.
bool MakeFolders(const QString& path, unsigned mode = 0700);

// Creates the folder as MakeFolders does and makes it this user's alone
// (0700), whatever the umask and whatever mode it had before.
bool MakePrivateFolder(const QString& path);

} // namespace plat
