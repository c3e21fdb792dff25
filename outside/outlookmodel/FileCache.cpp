/*
 * Keeps whole files in memory and relies on inotify to say when to forget them. A lookup first
 * drains the pending events, unless that is left to Refresh, then returns the kept entry or
 * watches the folder and reads the file. A single event empties the whole map, not just the path
 * it names, and one mutex covers the entries, the watches and the reading of events.
 */
#include "FileCache.h"

#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE
                              | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

std::shared_ptr<const std::string> readWhole(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n >= 0;
        if (n <= 0)
            break;
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return ok ? std::make_shared<const std::string>(std::move(bytes)) : nullptr;
}

} // namespace

FileCache::FileCache() : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileCache::~FileCache()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void FileCache::KeepUntilRefresh()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refreshOnRead = false;
}

void FileCache::Refresh()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DropWhatChanged();
}

std::shared_ptr<const std::string> FileCache::Read(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry scratch;
    return Lookup(path, scratch).bytes;
}

FileCache::Entry& FileCache::Lookup(const std::string& path, Entry& scratch)
{
    if (m_refreshOnRead)
        DropWhatChanged();
    const auto kept = m_entries.find(path);
    if (kept != m_entries.end())
        return kept->second;
    // Watched before it is read, so that a change while it is read is seen.
    const bool keep = Watch(path.substr(0, path.rfind('/') + 1));
    // An unreadable file in a watched folder is kept too, as null bytes, until an event clears the
    // map.
    Entry& entry = keep ? m_entries[path] : scratch;
    entry.bytes = readWhole(path);
    return entry;
}

void FileCache::DropWhatChanged()
{
    alignas(inotify_event) char events[4096];
    bool changed = false;
    for (;;) {
        const ssize_t n = m_inotify < 0 ? -1 : ::read(m_inotify, events, sizeof events);
        if (n <= 0)
            break;
        changed = true;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // IN_IGNORED means the kernel has dropped the watch, as when its folder is deleted.
            // Forgetting the folder lets Watch add it again; two spellings of one folder can share
            // a descriptor, so the loop runs on after a match.
            for (auto watch = m_watches.begin(); (event->mask & IN_IGNORED) && watch != m_watches.end();)
                watch = watch->second == event->wd ? m_watches.erase(watch) : std::next(watch);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (changed)
        m_entries.clear();
}

bool FileCache::Watch(const std::string& folder)
{
    // The folder is empty for a path without a slash: rfind gives npos, and npos + 1 wraps to 0.
    if (m_inotify < 0 || folder.empty())
        return false;
    if (m_watches.count(folder))
        return true;
    const int wd = ::inotify_add_watch(m_inotify, folder.c_str(), kChanges);
    if (wd < 0)
        return false;
    m_watches[folder] = wd;
    return true;
}
