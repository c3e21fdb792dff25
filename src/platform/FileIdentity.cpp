/*
 * Ties a file to its device and inode numbers, so that a later open by path can tell whether it
 * reached the same file. CopySeenFile opens its source through the QFile form of OpenSeenFile,
 * which relies on the descriptor form for the comparison. The identity also converts to text and
 * back.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace plat {

QString FileIdentity::ToText() const
{
    return QString::number(device) + QLatin1Char(':') + QString::number(inode);
}

FileIdentity FileIdentity::FromText(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    bool deviceOk = false, inodeOk = false;
    const FileIdentity identity{text.left(colon).toULongLong(&deviceOk),
                                text.mid(colon + 1).toULongLong(&inodeOk)};
    // "8:42" gives device 8 and inode 42. A missing colon (-1), an empty device (0) or a part that
    // is no number gives a default identity.
    return colon > 0 && deviceOk && inodeOk ? identity : FileIdentity();
}

UniqueFd OpenSeenFile(const QByteArray& path, int flags, const FileIdentity& seen)
{
    UniqueFd fd = OpenPath(path, flags);
    if (!fd)
        return fd;
    // Asks the open descriptor, not the path, so the file compared is the one that will be read.
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        return UniqueFd();
    if (!seen.Known() || FileIdentity::Of(st) != seen) {
        // Closing comes before errno is set, because close could overwrite it.
        fd = UniqueFd();
        errno = ESTALE;
    }
    return fd;
}

bool OpenSeenFile(QFile& file, const QString& path, const FileIdentity& seen)
{
    file.close();
    // O_NONBLOCK: a FIFO put in the file's place does not hang the open; on
    // the regular file it must be, it changes nothing.
    UniqueFd fd = OpenSeenFile(QFile::encodeName(path), O_RDONLY | O_NONBLOCK, seen);
    if (!fd)
        return false;
    file.setFileName(path);
    if (!file.open(fd.Get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    // Released only after a successful open; until then fd closes the descriptor on failure.
    fd.Release(); // the file closes it now
    return true;
}

bool CopySeenFile(const QString& source, const FileIdentity& seen, const QString& target)
{
    QFile in;
    if (!OpenSeenFile(in, source, seen))
        return false;
    QFile out(target);
    // NewOnly refuses an existing target, so the remove below deletes only a file created here.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk means success only at the end of the source and once the buffered output
        // is flushed; otherwise the next test leaves the loop and the partial copy is removed.
        if (chunk.isEmpty() && in.atEnd() && out.flush())
            return true;
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            break;
    }
    out.remove();
    return false;
}

} // namespace plat
