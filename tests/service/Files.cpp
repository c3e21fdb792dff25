/*
 * File helpers for the endpoints: whole reads and writes, numbered counters kept in an account's
 * folder, gzip unpacking, and replies streamed from disk. The writers differ in what they promise:
 * WriteWhole overwrites in place, AppendFile adds in a single write, and WriteFileAtomic swaps in
 * a finished file. The counters build on WriteWhole plus a rename, and rely on the caller holding
 * AccountMutex(), since they read, add and write back in separate steps.
 */
#include "Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace svc {

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::mutex& AccountMutex()
{
    // One mutex for all accounts, created on first use.
    static std::mutex mutex;
    return mutex;
}

uint64_t ReserveNumbers(const Account& account, const std::string& name, uint64_t count)
{
    std::string text;
    uint64_t next = 1;
    if (ReadFile(account.folder + name, text) && !text.empty())
        next = std::stoull(text) + 1;
    // A counter, not a record: renamed into place without waiting for the disk.
    const std::string path = account.folder + name;
    // The file holds the last number given out, not the next one. With "7" stored and a count of
    // 3, the caller gets 8, may use 8 to 10, and "10" is stored. A count of 0 only peeks at the
    // next number.
    if (count > 0 && WriteWhole(path + ".tmp", std::to_string(next + count - 1)))
        std::rename((path + ".tmp").c_str(), path.c_str());
    return next;
}

uint64_t NextNumber(const Account& account, const std::string& name)
{
    return ReserveNumbers(account, name, 1);
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the condition so that it also runs after a short write; it flushes
    // the buffer, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

bool AppendFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // One write: a reader of the file sees whole lines.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes)
{
    const QString name = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(name).absolutePath());
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // The result of write() needs no check: commit() fails after a write error and leaves the old
    // file in place.
    return file.commit();
}

std::string FileStamp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    // The inode number tells a file renamed into place from the one before it, even with equal
    // size and time.
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino);
}

bool Gunzip(const std::string& packed, std::string& plain)
{
    plain.clear();
    z_stream z {};
    // Adding 16 to the window bits makes zlib accept the gzip format only, not a bare zlib stream.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    char out[65536];
    bool ended = false;
    while (true) {
        z.next_out = reinterpret_cast<Bytef*>(out);
        z.avail_out = sizeof out;
        const int rc = inflate(&z, Z_NO_FLUSH);
        plain.append(out, sizeof out - z.avail_out);
        if (rc == Z_STREAM_END) {
            ended = true;
            if (z.avail_in == 0)
                break;
            // The reset keeps the input position, so the next member is read from where this one
            // ended. Trailing bytes that are no gzip member make the whole call fail.
            inflateReset(&z);     // a further member follows
            ended = false;
            continue;
        }
        // Input used up with room left in the buffer means the data was cut short. A full buffer
        // goes round again, as more output may be waiting.
        if (rc != Z_OK || (z.avail_in == 0 && z.avail_out != 0))
            break;
    }
    inflateEnd(&z);
    return ended && !packed.empty();
}

void StreamFile(Call& call, httplib::Response& res, const std::string& path, const std::string& type)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // Opening a folder for reading succeeds, so the file type is checked too.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        SetStatusPage(res, 404);
        return;
    }
    // The producer below outlives this call; the descriptor is closed when its last copy goes.
    auto file = std::shared_ptr<int>(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    if (st.st_size == 0) {
        res.set_content("", type);
        return;
    }
    // The length is fixed here, before any byte is sent. If the file shrinks meanwhile, the
    // missing bytes are sent as zeros and the block stays full.
    call.Stream(static_cast<uint64_t>(st.st_size), type, [file](uint64_t offset, char* buffer, size_t count) {
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(*file, buffer + done, count - done, static_cast<off_t>(offset + done));
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        std::memset(buffer + done, 0, count - done);
    });
}

} // namespace svc
