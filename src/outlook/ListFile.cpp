#include "outlook/ListFile.h"

#include "platform/FdIO.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace outlook {

namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

} // namespace

ListFile::ListFile(const std::string& path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw ListFileError("the list file cannot be removed");
    // O_EXCL: a name that came back meanwhile, as a link, is not followed.
    // The list names the user's folders and messages: for this user only.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw ListFileError("the list file cannot be created");
}

ListFile::~ListFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ListFile::WriteLine(const std::string& line)
{
    m_pending += line;
    m_pending += "\r\n";
    if (m_pending.size() >= kFlushSize)
        Flush();
}

void ListFile::Close()
{
    Flush();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        throw ListFileError("the list file cannot be written");
}

void ListFile::Flush()
{
    if (m_fd < 0 || !plat::WriteAll(m_fd, m_pending.data(), m_pending.size()))
        throw ListFileError("the list file cannot be written");
    m_pending.clear();
}

} // namespace outlook
