#include "platform/InstanceLock.h"

#include "platform/FdIO.h"
#include "platform/FileAt.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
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

// Where a program folder's lock lives: the folder that holds the file, the
// file's name, and whether that folder is the program folder itself.
struct FolderLockPlace {
    QString folder;
    QByteArray fileName;
    bool inProgramFolder = false;
};

std::optional<FolderLockPlace> PlaceOfFolderLock(const QString& name, const QString& programFolder)
{
    const QByteArray path = QFile::encodeName(programFolder);
    if (::access(path.constData(), W_OK | X_OK) == 0)
        return FolderLockPlace{programFolder, QByteArrayLiteral("instance.lock"), true};
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return FolderLockPlace{LockFolder(name),
                           "program-" + QByteArray::number(quint64(st.st_dev)) + '-'
                               + QByteArray::number(quint64(st.st_ino)) + ".lock",
                           false};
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

InstanceLock::InstanceLock(int folderFd, const QByteArray& fileName, bool othersFileAllowed)
{
    Take(folderFd, fileName, othersFileAllowed);
}

std::unique_ptr<InstanceLock> InstanceLock::ForFolder(const QString& name, const QString& folder)
{
    const std::optional<FolderLockPlace> place = PlaceOfFolderLock(name, folder);
    UniqueFd folderFd;
    if (place && place->inProgramFolder)
        folderFd = UniqueFd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    else if (place)
        folderFd = OpenOwnFolder(place->folder);
    return std::unique_ptr<InstanceLock>(
        new InstanceLock(folderFd.Get(), place ? place->fileName : QByteArray(), place && place->inProgramFolder));
}

void InstanceLock::Take(int folderFd, const QByteArray& fileName, bool othersFileAllowed)
{
    if (folderFd < 0 || fileName.isEmpty())
        return;
    m_fd = ::openat(folderFd, fileName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                    othersFileAllowed ? 0644 : 0600);
    // flock needs no write access: another user's file is locked all the same.
    if (m_fd < 0 && othersFileAllowed && errno == EACCES)
        m_fd = ::openat(folderFd, fileName.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0)
        return;
    // Only this user's own file, under this one name, is emptied or has its
    // note read: a file another user put there while the folder was open to
    // others could hold a note this start would trust, and a hard link would
    // let the holder empty the file it leads to.
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1
        || (st.st_uid != ::geteuid() && !othersFileAllowed)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_ownFile = st.st_uid == ::geteuid();
    int rc;
    do
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        // A line left by an earlier holder names nothing of this one.
        m_state = !m_ownFile || ::ftruncate(m_fd, 0) == 0 ? State::Acquired : State::Unavailable;
        if (m_state == State::Acquired)
            return;
    } else if (errno == EWOULDBLOCK) {
        m_state = State::HeldElsewhere;
        if (m_ownFile) {
            QByteArray note(kMaxNote, '\0');
            const ssize_t got = ::pread(m_fd, note.data(), size_t(note.size()), 0);
            note.truncate(got > 0 ? got : 0);
            m_holderNote = QFile::decodeName(note.left(note.indexOf('\n')));
        }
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

QString InstanceLock::FolderLockPath(const QString& name, const QString& folder)
{
    const std::optional<FolderLockPlace> place = PlaceOfFolderLock(name, folder);
    if (!place)
        return QString();
    QString path = place->folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + QFile::decodeName(place->fileName);
}

PreviousInstanceLock::PreviousInstanceLock(const QString& name)
    : InstanceLock(OpenRuntimeFolder().Get(), LockFileName(name))
{
}

bool InstanceLock::LeaveNote(const QString& note)
{
    if (m_fd < 0 || !m_ownFile)
        return false;
    const QByteArray line = QFile::encodeName(note) + '\n';
    return line.size() <= kMaxNote && ::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0
           && WriteAll(m_fd, line);
}

} // namespace plat
