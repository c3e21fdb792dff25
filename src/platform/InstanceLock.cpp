#include "platform/InstanceLock.h"

#include "platform/FdIO.h"
#include "platform/FileAt.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr qsizetype kMaxNote = 4096;

QString LockFolder(const QString& name)
{
    return DataHome() + EncodeFileNamePart(name) + QLatin1Char('/');
}

QByteArray LockFileName(const QString& name)
{
    return QFile::encodeName(QStringLiteral("instance-") + EncodeFileNamePart(name) + QStringLiteral(".lock"));
}

// The folder, made when missing, opened without following a link and kept
// only when it is this user's own; it is then made 0700, as it is made.
UniqueFd OpenOwnFolder(const QString& folder)
{
    QByteArray path = QFile::encodeName(folder);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/') + 1)));
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return UniqueFd();
    UniqueFd fd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!fd || ::fstat(fd.Get(), &st) != 0 || st.st_uid != ::geteuid())
        return UniqueFd();
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.Get(), 0700) != 0)
        return UniqueFd();
    return fd;
}

// The private runtime folder, where the previous version kept its lock;
// none when it is not this user's own.
UniqueFd OpenRuntimeFolder()
{
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? UniqueFd() : OpenOwnFolder(folder);
}

} // namespace

InstanceLock::InstanceLock(const QString& name)
    : InstanceLock(OpenOwnFolder(LockFolder(name)).Get(), LockFileName(name))
{
}

InstanceLock::InstanceLock(int folderFd, const QByteArray& fileName)
{
    if (folderFd < 0)
        return;
    m_fd = ::openat(folderFd, fileName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        return;
    // Only this user's own file, under this one name, is locked, read or
    // emptied: a file another user put there while the folder was open to
    // others could hold a note this start would trust, and a hard link would
    // let the holder empty the file it leads to.
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    int rc;
    do
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        // A line left by an earlier holder names nothing of this one.
        m_state = ::ftruncate(m_fd, 0) == 0 ? State::Acquired : State::Unavailable;
        if (m_state == State::Acquired)
            return;
    } else if (errno == EWOULDBLOCK) {
        m_state = State::HeldElsewhere;
        QByteArray note(kMaxNote, '\0');
        const ssize_t got = ::pread(m_fd, note.data(), size_t(note.size()), 0);
        note.truncate(got > 0 ? got : 0);
        m_holderNote = QFile::decodeName(note.left(note.indexOf('\n')));
    }
    ::close(m_fd);
    m_fd = -1;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString InstanceLock::FilePath(const QString& name)
{
    return LockFolder(name) + QFile::decodeName(LockFileName(name));
}

PreviousInstanceLock::PreviousInstanceLock(const QString& name)
    : InstanceLock(OpenRuntimeFolder().Get(), LockFileName(name))
{
}

bool InstanceLock::LeaveNote(const QString& note)
{
    if (m_fd < 0)
        return false;
    const QByteArray line = QFile::encodeName(note) + '\n';
    return line.size() <= kMaxNote && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0
           && WriteAll(m_fd, line);
}

} // namespace plat
