/*
 * Appends time-stamped lines to a log file and keeps its size bounded. Write opens the file by
 * name, adds one line and, when the result is too large, lets CutBack swap in a shortened copy
 * while the mutex is still held. AppendTo takes the same mutex, so a report never reads the log in
 * the middle of a write or a swap.
 */
#include "base/ReportFile.h"

#include "base/Utils.h"
#include "platform/Clock.h"
#include "platform/FdIO.h"

#include <QFile>
#include <QIODevice>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads size bytes at offset; fewer when the file is shorter.
QByteArray readAt(int fd, qint64 offset, qint64 size)
{
    QByteArray bytes(size, '\0');
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<size_t>(size - done), offset + done);
        // Zero means the end of the file, a negative value an error; both end the loop with the
        // bytes read so far.
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

C_RJReportFile::C_RJReportFile(const QString& fileName, int maxLevel, bool skipLevel1)
    : m_skipLevel1(skipLevel1), m_fileName(fileName), m_maxLevel(maxLevel)
{
}

void C_RJReportFile::SetId(std::uint32_t headerWord)
{
    m_headerWord = headerWord;
}

bool C_RJReportFile::Accepts(int level)
{
    // With maxLevel 3 and skipLevel1 set, levels 2 and 3 pass while 1 and 4 do not.
    if (level == 1 && m_skipLevel1)
        return false;
    return level <= m_maxLevel;
}

void C_RJReportFile::Write(const QString& text)
{
    const QString stamped = FormatDateTimeIso(plat::Now()) + QStringLiteral(" : ") + text + QStringLiteral("\r\n");
    const QByteArray line = stamped.toUtf8();
    QMutexLocker lock(&m_mutex);
    // Opened for reading too, because CutBack reads the tail through this same descriptor.
    const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;   // the line is lost; there is nowhere to report it
    struct stat st;
    if (plat::WriteAll(fd, line) && ::fstat(fd, &st) == 0 && st.st_size > kCutSize)
        CutBack(fd, st.st_size);
    ::close(fd);
}

// Keeps the last kKeepSize bytes: they go to a temporary file that is renamed
// over the log, so a crash in between leaves the whole old log.
void C_RJReportFile::CutBack(int fd, qint64 size)
{
    // Write calls this above kCutSize, so the offset is positive: 10485761 - 5242880 = 5242881.
    // The cut goes by bytes, so the first line kept may lack its beginning.
    const QByteArray tail = readAt(fd, size - kKeepSize, kKeepSize);
    if (tail.size() != kKeepSize)
        return;
    const QByteArray temp = QFile::encodeName(m_fileName + QStringLiteral(".cut"));
    const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    // Synced before the rename, so that the log's name is not given to data that has yet to reach
    // the disk.
    const bool written = plat::WriteAll(out, tail) && ::fsync(out) == 0;
    ::close(out);
    // Afterwards fd still refers to the replaced file; Write just closes it, and the next line
    // opens the new file by name.
    if (!written || ::rename(temp.constData(), QFile::encodeName(m_fileName).constData()) != 0)
        ::unlink(temp.constData());
}

void C_RJReportFile::AppendTo(QIODevice& device)
{
    QMutexLocker lock(&m_mutex);
    device.write((QStringLiteral("\n\n-------- ") + m_fileName + QStringLiteral(" --------\n\n")).toUtf8());
    const int fd = ::open(QFile::encodeName(m_fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        // A log shorter than kReportTail is sent whole, from offset 0.
        const qint64 n = qMin<qint64>(st.st_size, kReportTail);
        device.write(readAt(fd, st.st_size - n, n));
    }
    ::close(fd);
}
