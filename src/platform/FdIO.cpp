/*
 * Loops write until a buffer is out, and syncs folders on a best-effort basis.
 */
#include "platform/FdIO.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure too, as retrying might never end.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const QByteArray& folder)
{
    // An empty name would make open fail, hence ".".
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace plat
