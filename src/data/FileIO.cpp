/*
 * Reads source files, builds new ones beside their destination and copies between descriptors,
 * mostly with POSIX calls. An output goes through Open, Write and Commit: the bytes gather in a
 * temporary file that Commit renames into place, while Discard, which the destructor also runs,
 * removes it. The private-file functions share one open that empties the file and sets mode 0600.
 */
#include "data/FileIO.h"

#include "platform/FdIO.h"
#include "platform/FileAt.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

C_RJInputFile::~C_RJInputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool C_RJInputFile::Open(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return m_fd >= 0;
}

int64_t C_RJInputFile::Read(void* buffer, size_t size)
{
    char* out = static_cast<char*>(buffer);
    size_t done = 0;
    // One read may return less than asked: for 100 bytes, 60 then 40 take two turns. An error
    // gives -1 even after some bytes arrived.
    while (done < size) {
        const ssize_t got = ::read(m_fd, out + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<int64_t>(done);
}

C_RJOutputFile::~C_RJOutputFile() { Discard(); }

bool C_RJOutputFile::Open(const QString& destination)
{
    Discard();
    m_destination = destination;
    // Keeps the '/': "/a/b.txt" gives "/a/". In the same folder, the rename need not cross file
    // systems.
    const QString folder = destination.left(destination.lastIndexOf(QLatin1Char('/')) + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = folder + QStringLiteral(".sv-%1.part")
                                   .arg(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 12, 16,
                                        QLatin1Char('0'));
        m_fd = ::open(QFile::encodeName(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return true;
        // Only a name already taken is worth another random one.
        if (errno != EEXIST)
            break;
    }
    // The name may be another's file, which Discard must not unlink.
    m_temporary.clear();
    return false;
}

bool C_RJOutputFile::Write(const void* data, size_t size)
{
    return plat::WriteAll(m_fd, static_cast<const char*>(data), size);
}

bool C_RJOutputFile::Commit()
{
    if (m_fd < 0)
        return false;
    // Forgotten before the close, so that Discard cannot close the same number again.
    const int fd = m_fd;
    m_fd = -1;
    // The close comes first because it can still report a failed write; the old destination stays
    // until the rename.
    if (::close(fd) != 0
        || ::rename(QFile::encodeName(m_temporary).constData(),
                    QFile::encodeName(m_destination).constData()) != 0) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void C_RJOutputFile::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

bool WriteRunFile(const QString& path, const QByteArray& bytes)
{
    C_RJOutputFile out;
    // A failed Open or Write skips Commit, and the destructor removes the temporary.
    return out.Open(path) && out.Write(bytes.constData(), static_cast<size_t>(bytes.size())) && out.Commit();
}

bool CreatePrivateFile(const QString& path)
{
    const int fd = OpenPrivateFile(path);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int OpenPrivateFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    // An existing file keeps its mode through open: it is made private here.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* OpenPrivateStream(const QString& path)
{
    const int fd = OpenPrivateFile(path);
    std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    // Once fdopen succeeds, the stream owns the descriptor and fclose closes it.
    if (fd >= 0 && !stream)
        ::close(fd);
    return stream;
}

bool ReadRunFile(const QString& path, QByteArray& bytes, bool* opened)
{
    QFile in(path);
    const bool open = in.open(QIODevice::ReadOnly);
    if (opened)
        *opened = open;
    if (!open)
        return false;
    bytes = in.readAll();
    // readAll returns what it got even on an error, so only this tells a partial read.
    return in.error() == QFileDevice::NoError;
}

bool CopyInto(const QString& source, int output)
{
    const plat::UniqueFd input(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    return input && CopyInto(input.Get(), output);
}

bool CopyInto(int input, int output)
{
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(input, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the input, a success; a negative count is an error.
        if (got <= 0)
            return got == 0;
        if (!plat::WriteAll(output, chunk.constData(), size_t(got)))
            return false;
    }
}
