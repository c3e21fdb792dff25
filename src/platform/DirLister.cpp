/*
 * Walks one folder's entries through an open directory stream. The constructors all lead to Open,
 * which leaves either a stream or an error number; Next then reads entry by entry, and the stat
 * calls work on the same descriptor, so renaming the folder does not divert them. A process-wide
 * hook, guarded by a mutex, can inject failures. Check OpenError first: on an unopened folder Next
 * returns false while Error stays 0.
 */
#include "platform/DirLister.h"

#include <QMutex>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace plat {
namespace {

QMutex g_hookMutex;
DirLister::FailureHook g_hook;
std::atomic<bool> g_hasHook{false};

DirLister::Failure failureFor(const QByteArray& folder)
{
    // Without a hook, an open costs one atomic load and takes no lock.
    if (!g_hasHook.load(std::memory_order_acquire))
        return {};
    QMutexLocker lock(&g_hookMutex);
    // The hook runs under the mutex, so it must not open a DirLister or call SetFailureHook.
    return g_hook ? g_hook(folder) : DirLister::Failure{};
}

DirLister::Type typeOfDirent(unsigned char type)
{
    switch (type) {
    case DT_REG: return DirLister::kRegular;
    case DT_DIR: return DirLister::kFolder;
    case DT_LNK: return DirLister::kLink;
    // Some file systems give no type here; StatEntry with TypeOf can then settle it.
    case DT_UNKNOWN: return DirLister::kUnknown;
    default: return DirLister::kOther;
    }
}

} // namespace

DirLister::DirLister(const QByteArray& folder)
{
    Open(AT_FDCWD, folder, folder);
}

DirLister::DirLister(const DirLister& parent, const char* name, const QByteArray& folder)
{
    if (!parent.m_dir) {
        m_openError = EBADF;
        return;
    }
    // The parent's descriptor is only borrowed for the open and stays with the parent.
    Open(::dirfd(parent.m_dir), name, folder);
}

DirLister::DirLister(int parent, const char* name, const QByteArray& folder)
{
    Open(parent, name, folder);
}

void DirLister::Open(int at, const QByteArray& path, const QByteArray& folder)
{
    const Failure failure = failureFor(folder);
    if (failure.openError) {
        m_openError = failure.openError;
        return;
    }
    m_injectedReadError = failure.readError;
    // O_NOFOLLOW: a folder reached by a link is never listed. It binds only
    // without a trailing '/', which would make the system follow the link.
    QByteArray name = path;
    // "/a//" becomes "/a", while "/" keeps its one slash.
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    const int fd = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // On success the stream owns fd and closedir closes it; when fdopendir fails, fd is still ours
    // to close. errno is saved first, since close may change it.
    if (fd < 0 || !(m_dir = ::fdopendir(fd))) {
        m_openError = errno ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
    }
}

DirLister::~DirLister()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool DirLister::Next(Entry& entry)
{
    if (!m_dir)
        return false;
    for (;;) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* d = ::readdir(m_dir);
        if (!d) {
            m_readError = errno ? errno : m_injectedReadError;
            return false;
        }
        const char* n = d->d_name;
        // Skips exactly "." and ".."; a name like "..a" passes, as its third character is not the
        // terminator.
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        entry.name = n;
        entry.length = std::char_traits<char>::length(n);
        entry.type = typeOfDirent(d->d_type);
        return true;
    }
}

bool DirLister::StatEntry(const char* name, struct stat& st) const
{
    return m_dir && ::fstatat(::dirfd(m_dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DirLister::StatFolder(struct stat& st) const
{
    return m_dir && ::fstat(::dirfd(m_dir), &st) == 0;
}

DirLister::Type DirLister::TypeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return kRegular;
    if (S_ISDIR(mode))
        return kFolder;
    if (S_ISLNK(mode))
        return kLink;
    return kOther;
}

void DirLister::SetFailureHook(FailureHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
    // Set from the stored hook while the lock is held, so flag and hook change together for those
    // who take it.
    g_hasHook.store(static_cast<bool>(g_hook), std::memory_order_release);
}

} // namespace plat
