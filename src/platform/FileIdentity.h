#pragma once

#include "platform/FileAt.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

class QFile;

namespace plat {

// The file a path led to when a scan looked at it: its device and inode
// number. A later read of the path compares them with the file it opened, so
// that a file put in place of this one since, or of a folder on its way, is
// never read in its stead.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0; // 0: unknown, matches no file

    static FileIdentity Of(const struct stat& st) { return {quint64(st.st_dev), quint64(st.st_ino)}; }
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
    bool Known() const { return inode != 0; }

    // "device:inode" in decimal, as records carry it; any other text reads
    // as the unknown identity.
    QString ToText() const;
    static FileIdentity FromText(const QString& text);
};

// Opens `path` as OpenPath does, and keeps it only when it is the file
// `seen`; otherwise the result is closed and errno is ESTALE.
UniqueFd OpenSeenFile(const QByteArray& path, int flags, const FileIdentity& seen);
// The same, read-only, into `file` (closed before).
bool OpenSeenFile(QFile& file, const QString& path, const FileIdentity& seen);

// Copies the file `seen` at `source` to a new file `target` (an existing one
// is not replaced). False when the path leads to another file (errno ESTALE)
// or the copy fails; nothing of a failed copy is left at `target`.
bool CopySeenFile(const QString& source, const FileIdentity& seen, const QString& target);

} // namespace plat
