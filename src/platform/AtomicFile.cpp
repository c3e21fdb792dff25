/*
 * Replaces files through a temporary neighbour and creates folder chains, working on the encoded
 * bytes of the Qt paths. A write goes through WriteAll, and SyncFolder follows once the rename has
 * succeeded. MakePrivateFolder builds on MakeFolders and then sets the mode itself.
 */
#include "platform/AtomicFile.h"

#include "platform/FdIO.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, unsigned mode)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temp = target + ".tmp" + QByteArray::number(::getpid());
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          static_cast<mode_t>(mode));
    if (fd < 0)
        return false;
    // fchmod undoes the umask, which under 077 would turn 0644 into 0600. fsync must precede the
    // rename, or a crash could leave the new name on missing content.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    const int slash = target.lastIndexOf('/');
    // "/a/b" syncs "/a", "/b" syncs "/", and "b" passes "".
    SyncFolder(slash > 0 ? target.left(slash) : QByteArray(slash == 0 ? "/" : ""));
    return true;
}

bool MakeFolders(const QString& path, unsigned mode)
{
    const QByteArray bytes = QFile::encodeName(path);
    // Each prefix ending before a '/' is made in turn: "/a/b" gives "/a", then "/a/b". Starting at
    // 1 skips the root's slash.
    for (qsizetype i = 1; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '/')
            continue;
        const QByteArray part = bytes.left(i);
        if (::mkdir(part.constData(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST is also reported for a plain file, so the final stat decides.
    struct stat st;
    return ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakePrivateFolder(const QString& path)
{
    return MakeFolders(path, 0700) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

} // namespace plat
