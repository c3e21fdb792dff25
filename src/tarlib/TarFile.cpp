/*
 * Wraps one file descriptor as a sequential reader or writer, with one buffer that serves
 * whichever direction the file was opened for. The factories open or duplicate a descriptor, check
 * it and return an object that owns it; a move passes the ownership on. m_pos counts the bytes the
 * caller has consumed or handed over, so it lags behind the kernel's offset while input is
 * buffered and runs ahead of it while output is pending. A written archive needs Close, because
 * destruction drops pending bytes.
 */
#include "tarlib/TarFile.h"

#include "tarlib/TarError.h"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Reads errno, so it has to be called before another system call can change it.
std::string SysError(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

int OpenRegular(const std::string& path, int flags, bool isSource)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
    // check below then refuses it. On a regular file it changes nothing.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const std::string msg = SysError("cannot open", path);
        if (isSource)
            throw TarOpenError(msg);
        throw TarError(msg);
    }
    struct stat st {};
    // Checks the opened descriptor, not the path, so the answer holds for the file that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (isSource)
            throw TarOpenError("not a regular file: " + path);
        throw TarError("not a regular file: " + path);
    }
    return fd;
}

} // namespace

// A size of 0 leaves m_buf null; Read and Write then bypass the buffer because m_cap is 0.
TTarFile::TTarFile(int fd, Mode mode, size_t bufferSize)
    : m_fd(fd), m_mode(mode), m_buf(bufferSize ? new char[bufferSize] : nullptr), m_cap(bufferSize)
{
}

// The member defaults are in place first, so the Release inside the assignment sees -1 and closes
// nothing.
TTarFile::TTarFile(TTarFile&& other) noexcept { *this = std::move(other); }

TTarFile& TTarFile::operator=(TTarFile&& other) noexcept
{
    if (this != &other) {
        // Closes the descriptor held so far, which would leak otherwise; output still pending in
        // this object is dropped.
        Release();
        m_fd = std::exchange(other.m_fd, -1);
        m_mode = other.m_mode;
        m_buf = std::move(other.m_buf);
        m_cap = other.m_cap;
        m_begin = other.m_begin;
        m_end = other.m_end;
        m_pos = other.m_pos;
        m_eof = other.m_eof;
    }
    return *this;
}

TTarFile::~TTarFile() { Release(); }

void TTarFile::Release() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

TTarFile TTarFile::OpenArchive(const std::string& path)
{
    TTarFile f(OpenRegular(path, O_RDONLY, false), Mode::Read, kBufferSize);
    // f already owns the descriptor, so the throw closes it. LOCK_NB makes a conflicting lock fail
    // at once instead of waiting.
    if (::flock(f.m_fd, LOCK_SH | LOCK_NB) != 0)
        throw TarError(SysError("archive in use:", path));
    return f;
}

TTarFile TTarFile::OpenSource(const std::string& path)
{
    return TTarFile(OpenRegular(path, O_RDONLY, true), Mode::Read, 0);
}

TTarFile TTarFile::SourceFromDescriptor(int fd)
{
    // The duplicate shares its offset with the caller's descriptor, while m_pos starts at 0
    // whatever that offset is; Rewind brings both to the start.
    TTarFile f(::fcntl(fd, F_DUPFD_CLOEXEC, 0), Mode::Read, 0);
    struct stat st {};
    if (!f.IsOpen() || ::fstat(f.m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw TarOpenError("not a regular file");
    return f;
}

TTarFile TTarFile::OutputFromDescriptor(int fd)
{
    // Duplicated so that Close ends only this copy and the caller keeps a usable descriptor.
    TTarFile f(::fcntl(fd, F_DUPFD_CLOEXEC, 0), Mode::Write, 0);
    if (!f.IsOpen())
        throw TarError(SysError("cannot use the output", ""));
    return f;
}

TTarFile TTarFile::ArchiveFromDescriptor(int fd)
{
    // Because of the buffer, the caller's descriptor has received everything only after Close.
    TTarFile f(::fcntl(fd, F_DUPFD_CLOEXEC, 0), Mode::Write, kBufferSize);
    if (!f.IsOpen())
        throw TarError(SysError("cannot use the archive", ""));
    return f;
}

TTarFile TTarFile::CreateArchive(const std::string& path)
{
    // An archive is a working copy of the user's files: for this user only.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw TarError(SysError("cannot create", path));
    TTarFile f(fd, Mode::Write, kBufferSize);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        throw TarError(SysError("archive in use:", path));
    if (::ftruncate(fd, 0) != 0)
        throw TarError(SysError("cannot truncate", path));
    return f;
}

std::string TTarFile::TemporaryName(const std::string& folder)
{
    // Names differ between processes by the seed and within one by the counter.
    static const uint64_t seed = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull
                                 ^ static_cast<uint64_t>(
                                       std::chrono::steady_clock::now().time_since_epoch().count());
    // The multiplier is odd, so the low 48 bits differ for 2^48 calls in a row. Another process
    // may still hit the same name, which the creating or linking call reports as EEXIST.
    static std::atomic<uint64_t> counter{0};
    // The prefix, 12 hex digits and the terminator take 20 of these bytes.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".rjtar-%012llx",
                  static_cast<unsigned long long>((seed + counter++ * 0x2545F4914F6CDD1Dull) & 0xFFFFFFFFFFFFull));
    return folder + suffix;
}

TTarFile TTarFile::CreateTemporary(int at, const std::string& folder, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(folder);
        const int fd = ::openat(at, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return TTarFile(fd, Mode::Write, 0);
        // Only a taken name is worth another try. Leaving at once also keeps errno for the message
        // below.
        if (errno != EEXIST)
            break;
    }
    throw TarError(SysError("cannot create a temporary file in", folder));
}

TTarFile TTarFile::CreateUnnamed(int at, const std::string& folder)
{
    // An empty path would make openat fail, hence ".". O_EXCL is left out because with O_TMPFILE
    // it would forbid linking the file to a name later.
    const int fd = ::openat(at, folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    return fd >= 0 ? TTarFile(fd, Mode::Write, 0) : TTarFile();
}

struct stat TTarFile::Stat() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw TarError(SysError("cannot stat", "file"));
    return st;
}

// Loops because read() may return less than asked. With an empty 64 KiB buffer, a 512-byte read
// can fill it and leave 65024 bytes; a following read of 65536 takes those, then refills the
// buffer for the last 512.
size_t TTarFile::Read(void* buffer, size_t n)
{
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n && !(m_begin == m_end && m_eof)) {
        if (m_begin == m_end) {
            // Large reads, and every read of an unbuffered file, go straight
            // to the caller's buffer.
            const bool direct = n - done >= m_cap;
            char* target = direct ? out + done : m_buf.get();
            const ssize_t got = ::read(m_fd, target, direct ? n - done : m_cap);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throw TarError(SysError("read error in", "archive"));
            }
            if (got == 0) {
                // Remembered, so later calls return 0 without asking the system again, until
                // Rewind.
                m_eof = true;
                break;
            }
            if (direct) {
                done += static_cast<size_t>(got);
                m_pos += got;
                continue;
            }
            m_begin = 0;
            m_end = static_cast<size_t>(got);
        }
        const size_t take = std::min(n - done, m_end - m_begin);
        std::memcpy(out + done, m_buf.get() + m_begin, take);
        m_begin += take;
        done += take;
        m_pos += static_cast<int64_t>(take);
    }
    return done;
}

void TTarFile::Skip(uint64_t n)
{
    const size_t buffered = m_end - m_begin;
    if (n <= buffered) {
        m_begin += static_cast<size_t>(n);
        m_pos += static_cast<int64_t>(n);
        return;
    }
    // The kernel's offset is already past the buffered bytes, so the seek below uses an absolute
    // target computed from m_pos; a relative seek by n would land too far.
    m_begin = m_end = 0;
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    // The subtraction keeps the sum from overflowing. Seeking past the end of a regular file
    // succeeds, and the next Read then returns 0.
    if (n > limit - static_cast<uint64_t>(m_pos)
        || ::lseek(m_fd, static_cast<off_t>(m_pos + static_cast<int64_t>(n)), SEEK_SET) < 0) {
        m_eof = true;
        return;
    }
    m_pos += static_cast<int64_t>(n);
}

void TTarFile::Rewind()
{
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        throw TarError(SysError("cannot seek in", "archive"));
    m_begin = m_end = 0;
    m_pos = 0;
    m_eof = false;
}

void TTarFile::WriteDirect(const char* data, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t put = ::write(m_fd, data + done, n - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a failure too, since retrying it could loop forever.
        if (put <= 0)
            throw TarError(SysError("write error", ""));
        done += static_cast<size_t>(put);
    }
}

void TTarFile::FlushOutput()
{
    // m_end is reset only after the write succeeded. For an unbuffered file it is 0 and nothing is
    // written.
    WriteDirect(m_buf.get(), m_end);
    m_end = 0;
}

void TTarFile::Write(const void* data, size_t n)
{
    const char* in = static_cast<const char*>(data);
    if (m_cap == 0) {
        WriteDirect(in, n);
        m_pos += static_cast<int64_t>(n);
        return;
    }
    while (n > 0) {
        const size_t take = std::min(n, m_cap - m_end);
        std::memcpy(m_buf.get() + m_end, in, take);
        m_end += take;
        in += take;
        n -= take;
        m_pos += static_cast<int64_t>(take);
        // Flushing as soon as the buffer is full leaves room for the next round; otherwise take
        // would be 0 and the loop would not end.
        if (m_end == m_cap)
            FlushOutput();
    }
}

void TTarFile::WriteZeros(size_t n)
{
    static const char zeros[512] = {};
    while (n > 0) {
        const size_t take = std::min(n, sizeof zeros);
        // Goes through Write, so the zeros stay in order behind bytes still in the buffer.
        Write(zeros, take);
        n -= take;
    }
}

void TTarFile::Close()
{
    // A second Close does nothing.
    if (m_fd < 0)
        return;
    if (m_mode == Mode::Write) {
        try {
            FlushOutput();
        } catch (...) {
            // The descriptor is given up even when the flush fails, so the object is closed
            // whichever way this ends.
            Release();
            throw;
        }
    }
    // Cleared before closing, so that after a failed close the destructor does not close the same
    // number again, which may by then belong to another file.
    const int fd = std::exchange(m_fd, -1);
    // For a file that was read, a failed close loses no data and is ignored.
    if (::close(fd) != 0 && m_mode == Mode::Write)
        throw TarError(SysError("close error", ""));
}
