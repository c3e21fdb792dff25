/*
 * Checks, creates, reads and deletes files by path, reporting failure through a false or empty
 * result. ReadWholeFile asks IsRegularFile before it opens anything, and RemovedAtEnd passes its
 * path to DeleteTree when its scope ends, dropping the result. The functions share no state.
 */
#include "outlook/WorkFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace outlook {

std::optional<std::string> RootFolder(const std::string& root)
{
    if (root.empty() || root.front() != '/')
        return std::nullopt;
    return root.back() == '/' ? root : root + '/';
}

bool MakeFolders(const std::string& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return true;
    fs::create_directories(folder, error);
    if (error)
        return false;
    fs::permissions(folder, fs::perms::owner_all, error);
    return !error;
}

bool WritePrivateFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only for a file it creates; this also narrows an existing file
    // before the first byte goes in.
    bool ok = ::fchmod(fd, 0600) == 0;
    // A write may take fewer bytes than asked: after 4 of 10, the next starts at offset 4.
    for (size_t at = 0; ok && at < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + at, bytes.size() - at);
        ok = written > 0;
        at += ok ? static_cast<size_t>(written) : 0;
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && ok;
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    if (!IsRegularFile(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteTree(const std::string& folder)
{
    // Normalizing catches other spellings of the root, such as "/tmp/..", by text alone.
    if (folder.empty() || fs::path(folder).lexically_normal() == "/")
        return false;
    std::error_code error;
    fs::remove_all(folder, error);
    return !error;
}

RemovedAtEnd::~RemovedAtEnd()
{
    DeleteTree(m_path);
}

} // namespace outlook
