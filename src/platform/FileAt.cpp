#include "platform/FileAt.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

int UniqueFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

UniqueFd OpenFolderBelow(int base, const QByteArray& relative, bool create, bool follow, QByteArray* ended)
{
    UniqueFd folder(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    // O_PATH: passing through a folder asks for search permission only, as a
    // path would. With O_NOFOLLOW a link is then no folder (ENOTDIR).
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    qsizetype start = 0;
    while (folder && start < relative.size()) {
        qsizetype end = relative.indexOf('/', start);
        if (end < 0)
            end = relative.size();
        const QByteArray name = relative.mid(start, end - start);
        start = end + 1;
        if (name.isEmpty())
            continue;
        if (ended)
            *ended = relative.left(end);
        if (!follow && (name == "." || name == "..")) {
            errno = EINVAL;   // a way back up would leave `base`
            return UniqueFd();
        }
        int fd = ::openat(folder.Get(), name.constData(), flags);
        if (fd < 0 && errno == ENOENT && create) {
            if (::mkdirat(folder.Get(), name.constData(), 0777) != 0 && errno != EEXIST)
                return UniqueFd();
            fd = ::openat(folder.Get(), name.constData(), flags);
        }
        // A link where a folder goes is told apart from a file there.
        struct stat st;
        if (fd < 0 && errno == ENOTDIR && !follow
            && ::fstatat(folder.Get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            errno = ELOOP;
        folder = UniqueFd(fd);
    }
    return folder;
}

UniqueFd OpenPath(const QByteArray& path, int flags, mode_t mode)
{
    if (path.size() < PATH_MAX)
        return UniqueFd(::open(path.constData(), flags | O_CLOEXEC, mode));
    const qsizetype slash = path.lastIndexOf('/');
    const UniqueFd start(::open(path.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!start)
        return UniqueFd();
    const UniqueFd folder = OpenFolderBelow(start.Get(), path.left(qMax<qsizetype>(slash, 0)), false, true);
    if (!folder)
        return UniqueFd();
    // A path ending with '/' names the folder itself.
    const QByteArray name = slash == path.size() - 1 ? QByteArrayLiteral(".") : path.mid(slash + 1);
    return UniqueFd(::openat(folder.Get(), name.constData(), flags | O_CLOEXEC, mode));
}

mode_t CurrentUmask()
{
    // /proc tells it without changing it; umask(2) could only read it by
    // setting it, which races with other threads creating files.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8) & 0777);
        }
    }
    return 022;
}

} // namespace plat
