#include "base/Utils.h"

#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

bool IsFile(const QString& path)
{
    return FileExists(path);
}

bool IsDir(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isDir();
}

bool DirExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool MkPath(const QString& path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

bool RemoveFile(const QString& path)
{
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

bool RenameFile(const QString& from, const QString& to)
{
    return QFile::rename(from, to);
}

bool CopyFile(const QString& source, const QString& target)
{
    return QFile::copy(source, target);
}

bool FileSize(const QString& path, qint64& size)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    size = info.size();
    return true;
}

QString ReadTextFile(const QString& path)
{
    if (!FileExists(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

bool WriteTextFile(const QString& text, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toLatin1();
    return file.write(bytes) == bytes.size();
}

namespace {

void logError(const QString& text)
{
    if (LogEnabled(1))
        LogText(1, QStringLiteral("-Error-") + text);
}

// Empties the open folder dirFd (shown as path). Folders on another device are
// left alone; symbolic links are unlinked, never followed.
void removeContents(int dirFd, dev_t device, const QString& path)
{
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    // The copy shares the descriptor's position, which an earlier listing may have moved.
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(dirFd, name, 0);
            continue;
        }
        const QString sub = path + QFile::decodeName(name) + QLatin1Char('/');
        if (st.st_dev != device) {
            logError(QStringLiteral("RemoveTree() > not crossing into the mount ") + sub);
            continue;
        }
        const int subFd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (subFd < 0)
            continue;
        removeContents(subFd, device, sub);
        ::close(subFd);
        ::unlinkat(dirFd, name, AT_REMOVEDIR);
    }
    ::closedir(dir);
}

bool copyLink(const QString& from, const QString& to, bool overwrite)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    QByteArray link(4096, '\0');
    const ssize_t n = ::readlink(source.constData(), link.data(), static_cast<size_t>(link.size()));
    if (n < 0 || n >= link.size())
        return false;
    link.truncate(n);
    struct stat st;
    bool ok = true;
    if (overwrite && ::lstat(target.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        ok = ::unlink(target.constData()) == 0;
    return ::symlink(link.constData(), target.constData()) == 0 && ok;
}

} // namespace

void RemoveContents(int folder, const QString& shown)
{
    struct stat st;
    if (::fstat(folder, &st) == 0)
        removeContents(folder, st.st_dev, shown);
}

bool RemoveTree(const QString& folder)
{
    QString path = folder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.isEmpty() || path == QLatin1String("/")) {
        logError(QStringLiteral("RemoveTree() > refusing to remove \"") + folder + QLatin1Char('"'));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISLNK(st.st_mode))
        return ::unlink(native.constData()) == 0;
    if (!S_ISDIR(st.st_mode))
        return true;     // no folder of that name: nothing to remove
    struct stat parent;
    if (::stat((native + "/..").constData(), &parent) != 0 || parent.st_dev != st.st_dev
        || parent.st_ino == st.st_ino) {
        logError(QStringLiteral("RemoveTree() > refusing to remove the mount root ") + path + QLatin1Char('/'));
        return false;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    removeContents(fd, st.st_dev, path + QLatin1Char('/'));
    ::close(fd);
    return ::rmdir(native.constData()) == 0;
}

bool CopyTree(const QString& source, const QString& target, bool move, bool overwrite)
{
    MkPath(target);
    bool result = true;
    QString from = source;
    if (!from.endsWith(QLatin1Char('/')))
        from += QLatin1Char('/');
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString src = from + name;
        const QString dst = target + name;
        if (entry.isSymLink()) {
            const bool copied = copyLink(src, dst, overwrite);
            result = copied && result;
            if (move && copied)
                result = RemoveFile(src) && result;
        } else if (entry.isDir()) {
            if (!DirExists(dst) && !MkPath(dst)) {
                logError(QStringLiteral("Cannot create ") + dst);
                result = false;
            } else if (!CopyTree(src, dst + QLatin1Char('/'), move, overwrite)) {
                logError(QStringLiteral("Cannot copy ") + src);
                result = false;
            } else if (move) {
                result = RemoveTree(src) && result;
            }
        } else {
            if (overwrite && FileExists(dst))
                result = RemoveFile(dst) && result;
            const bool copied = CopyFile(src, dst);
            result = copied && result;
            // A move keeps the source when its copy failed, so nothing is lost.
            if (move && copied)
                result = RemoveFile(src) && result;
        }
    }
    return result;
}
