#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace plat {

// A file descriptor that is closed with the object.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int Release();

private:
    int m_fd = -1;
};

// Opens a path of any length with the flags of open(2). The system takes at
// most PATH_MAX bytes a call, so a longer path is entered folder by folder,
// each relative to the one before; links on the way are followed as one open
// would follow them. O_NOFOLLOW applies to the last name only. errno tells
// why when the result is closed.
UniqueFd OpenPath(const QByteArray& path, int flags, mode_t mode = 0);

// The folder `relative` ('/'-separated names; empty names are passed over)
// below the open folder `base`, entered one name at a time; the result is an
// O_PATH descriptor for the *at calls. With `create`, missing folders are
// made (0777 less the umask). Without `follow`, a link on the way ends the
// walk (errno ELOOP), and so do "." and ".." (EINVAL): nothing reached from
// the result lies outside `base`. Anything else that is no folder ends it
// with ENOTDIR. `ended`, when given, receives the part of `relative` up to
// the name the walk could not enter.
UniqueFd OpenFolderBelow(int base, const QByteArray& relative, bool create, bool follow,
                         QByteArray* ended = nullptr);

// The process's file mode creation mask.
mode_t CurrentUmask();

} // namespace plat
