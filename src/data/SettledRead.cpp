/*
 * Packs an open file as a tar entry through one loop, Read, shared by a file sink and a memory
 * sink. Each pass notes the file's state, has the sink start over with a header, copies the bytes,
 * pads them and compares the state again. An unsettled pass is overwritten by the next, until the
 * last one allowed. The results in `out` are complete only when Stored is returned.
 */
#include "data/SettledRead.h"

#include "data/ToolTar.h"
#include "platform/FdIO.h"
#include "platform/FileAt.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr qint64 kBlock = 512;
constexpr size_t kChunk = 1 << 20;

bool SameState(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
           && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A package file written from its start at each read.
class FileSink {
public:
    explicit FileSink(int fd) : m_fd(fd) {}
    bool Begin(const char* header)
    {
        return ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0 && Data(header, kBlock);
    }
    bool Data(const char* data, qint64 n) { return plat::WriteAll(m_fd, data, size_t(n)); }
    // pwrite does not move the file offset, so the padding written afterwards still lands behind
    // the data.
    bool FixHeader(const char* header) { return ::pwrite(m_fd, header, kBlock, 0) == kBlock; }

private:
    int m_fd;
};

class BytesSink {
public:
    explicit BytesSink(QByteArray& bytes) : m_bytes(bytes) {}
    bool Begin(const char* header)
    {
        m_bytes.clear();
        m_bytes.append(header, kBlock);
        return true;
    }
    bool Data(const char* data, qint64 n)
    {
        m_bytes.append(data, n);
        return true;
    }
    bool FixHeader(const char* header)
    {
        // Overwrites the first block in place, which Begin must have put there.
        std::memcpy(m_bytes.data(), header, kBlock);
        return true;
    }

private:
    QByteArray& m_bytes;
};

} // namespace

template <typename Sink>
C_RJSettledRead::E_Result C_RJSettledRead::Read(Sink& sink, qint64 limit, S_RJStoredRead& out)
{
    C_RJToolTar tar;
    std::unique_ptr<char[]> chunk; // sized to the file, up to kChunk, left uninitialised
    qint64 chunkSize = 0;
    // Must be called right after the failing call, while errno is still its own.
    const auto failed = [this] {
        m_error = errno;
        return E_Result::Failed;
    };
    for (int read = 1;; ++read) {
        struct stat before {};
        if (::fstat(m_source, &before) != 0)
            return failed();
        // Three blocks bound what is added to the bytes: the header, at most 511 bytes of padding
        // and the end block. With a limit of 10000, a file of 8464 bytes is refused (8464 + 1536 =
        // 10000) and one of 8463 is read. A limit of 0 turns the test off.
        if (limit > 0 && before.st_size + 3 * kBlock >= limit)
            return E_Result::TooLarge;
        const unsigned mode = before.st_mode & 0777;
        char header[kBlock];
        if (!tar.EntryHeader(QStringLiteral("Fic"), before.st_size, before.st_mtim.tv_sec, mode, header)) {
            // 0 tells the caller that no system call gave a reason.
            m_error = 0;
            return E_Result::Failed;
        }
        if (!sink.Begin(header))
            return failed();
        // Grows only when a later pass finds a larger file; an empty file needs no buffer, as the
        // loop below does not run.
        if (chunkSize < qMin<qint64>(kChunk, before.st_size)) {
            chunkSize = qMin<qint64>(kChunk, before.st_size);
            chunk.reset(new char[size_t(chunkSize)]);
        }
        qint64 done = 0;
        while (done < before.st_size) {
            // Reading at an explicit offset lets each pass start from 0 without a seek. The cap at
            // the size first seen keeps bytes appended meanwhile out of an entry whose header does
            // not count them.
            const ssize_t got = ::pread(m_source, chunk.get(),
                                        size_t(qMin<qint64>(chunkSize, before.st_size - done)), done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return failed();
            if (got == 0)
                break; // the file shrank: the entry holds what was there
            if (!sink.Data(chunk.get(), got))
                return failed();
            done += got;
        }
        // If 2000 bytes were announced and only 700 came, the header is rewritten to say 700.
        if (done < before.st_size
            && !(tar.EntryHeader(QStringLiteral("Fic"), done, before.st_mtim.tv_sec, mode, header)
                 && sink.FixHeader(header)))
            return failed();
        // For 700 bytes: 700 % 512 = 188, so 324 zeros fill the block and 512 more make the end
        // block. For 1024 the outer modulo turns 512 into 0, leaving the end block alone.
        const QByteArray zeros(int((kBlock - done % kBlock) % kBlock + kBlock), '\0');
        if (!sink.Data(zeros.constData(), zeros.size()))
            return failed();
        struct stat after {};
        if (::fstat(m_source, &after) != 0)
            return failed();
        // The clock that dates files: a write after this read gets this second or a later one.
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        // The byte count is checked too, as a read can end short even when both states agree.
        out.settled = SameState(before, after) && done == before.st_size;
        if (out.settled || read == kReads) {
            out.size = done;
            // The time from before the read: the later one would make bytes changed midway look up
            // to date.
            out.mtime = before.st_mtim;
            out.device = before.st_dev;
            out.inode = before.st_ino;
            out.endSecond = now.tv_sec;
            return E_Result::Stored;
        }
    }
}

C_RJSettledRead::E_Result C_RJSettledRead::ToFile(const QString& package, S_RJStoredRead& out)
{
    const plat::UniqueFd fd = plat::OpenPath(QFile::encodeName(package),
                                             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (!fd) {
        m_error = errno;
        return E_Result::Failed;
    }
    FileSink sink(fd.Get());
    // No limit: a package file may have any size.
    return Read(sink, 0, out);
}

C_RJSettledRead::E_Result C_RJSettledRead::ToBytes(QByteArray& package, qint64 limit, S_RJStoredRead& out)
{
    BytesSink sink(package);
    return Read(sink, limit, out);
}
