/*
 * Gives a test a tmpfs that really fills up. Isolate comes first, as it moves the process into a
 * private mount namespace. The constructor then mounts, and an empty m_failure tells the
 * destructor that there is a mount to remove. LeaveFree and Free work on the same filler file.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Reads errno, so call it straight after the call that failed.
QString Reason(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

QString IsolateOnce()
{
    // A thread started before keeps the namespace it had, and so would not
    // see the disks this process mounts.
    const int threads = int(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    if (threads != 1)
        return QStringLiteral("the process already runs %1 threads").arg(threads);
    if (::unshare(CLONE_NEWNS) != 0)
        return Reason("unshare(CLONE_NEWNS), which needs CAP_SYS_ADMIN");
    // Mounts made here must not reach the namespace the process came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Reason("making the mounts private");
    return QString();
}

QString FillerOf(const QString& folder)
{
    return folder + QStringLiteral("/.small-disk-filler");
}

} // namespace

QString SmallDisk::Isolate()
{
    // Tried a single time, even when it fails: later calls get the same text, although threads may
    // run by then.
    static const QString failure = IsolateOnce();
    return failure;
}

SmallDisk::SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder)
{
    if (!QDir().mkpath(folder)) {
        m_failure = QStringLiteral("cannot make ") + folder;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        != 0)
        m_failure = Reason("mount tmpfs");
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount out of the tree even while files on it are open.
    if (m_failure.isEmpty())
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

qint64 SmallDisk::FreeBytes() const
{
    struct statvfs st;
    if (::statvfs(QFile::encodeName(m_folder).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool SmallDisk::LeaveFree(qint64 bytes)
{
    const qint64 fill = FreeBytes() - bytes;
    // A failed query gives -1, so fill is negative then too; the second query tells that from a
    // disk already full enough.
    if (fill <= 0)
        return FreeBytes() >= 0;
    // Appending lets a later call with a smaller number add to the same filler. With 1048576 bytes
    // free and 4096 to leave, 1044480 are written: fifteen full blocks and one of 61440.
    const int fd = ::open(QFile::encodeName(FillerOf(m_folder)).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::vector<char> zeros(65536, 0);
    qint64 left = fill;
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, zeros.data(), size_t(qMin<qint64>(left, qint64(zeros.size()))));
        ok = n > 0;
        left -= n;
    }
    // close stands first so that the descriptor is released after a failed write too.
    return ::close(fd) == 0 && ok;
}

void SmallDisk::Free()
{
    QFile::remove(FillerOf(m_folder));
}
