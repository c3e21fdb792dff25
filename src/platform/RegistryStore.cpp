/*
 * Answers registry reads from a cache per hive and puts changes through one locked cycle of read,
 * change and write. Reads go through Current and CurrentFile, which parse the file again unless
 * its signature matches the cached one. Changes go through Modify, which passes over the cached
 * hive, runs the caller's lambda on a fresh one and writes the result. Both paths can replace the
 * cache entry, so a pointer from Current must not be kept across another call for that hive.
 */
#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/LogHook.h"
#include "platform/MimeClasses.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Tells whether a file changed. ctime is compared too, since it moves even when a program sets
// mtime back. The default state stands for a missing file.
struct FileSignature {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileSignature& o) const
    {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size
            && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec
            && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileSignature signatureOf(const struct stat& st)
{
    FileSignature s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

FileSignature statFile(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? signatureOf(st) : FileSignature{};
}

// The file's bytes and the signature of what was read; a missing file reads as "".
bool readFile(const QByteArray& path, QByteArray* bytes, FileSignature* signature)
{
    bytes->clear();
    *signature = FileSignature{};
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Only a missing file counts as empty. Other errors must fail, or Modify would take an
    // unreadable hive for an empty one and write over it.
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Taken from the open descriptor, so it belongs to the file being read even if the path is
    // replaced meanwhile.
    if (ok) {
        *signature = signatureOf(st);
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            bytes->append(buffer, n);
        }
    }
    ::close(fd);
    return ok;
}

// Holds flock on <HIVE>.lock for its lifetime.
class HiveLock {
public:
    explicit HiveLock(const QByteArray& path)
    {
        // The lock has its own file because writing replaces the hive file, and a lock on that
        // would stay with the old inode. O_CLOEXEC keeps a started program from inheriting the
        // descriptor and holding the lock on.
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HiveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Keeps a hive file that does not parse as <file>.bad. The caller holds the lock.
void quarantine(const QString& file)
{
    const QString bad = file + QStringLiteral(".bad");
    // rename replaces an earlier .bad file, so just the latest corrupt one is kept.
    const bool kept = ::rename(QFile::encodeName(file).constData(), QFile::encodeName(bad).constData()) == 0;
    if (LogOn(1))
        Log(1, QStringLiteral("-Error-RegistryStore::Load() > The registry file %1 is corrupt: %2")
                   .arg(file, kept ? QStringLiteral("kept as ") + bad : QStringLiteral("it could not be renamed")));
}

} // namespace

struct RegistryStore::Cached {
    FileSignature signature;
    RegistryHive hive;
};

RegistryStore::RegistryStore(const QString& folder)
    : m_folder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
{
}

// Defined here because the unique_ptrs in m_cache need the complete Cached type to delete it.
RegistryStore::~RegistryStore() = default;

QString RegistryStore::DefaultFolder()
{
    return PlatformRoot() + QStringLiteral("registry/");
}

bool RegistryStore::IsHiveName(const QString& hive)
{
    static const char* const names[] = {"HKEY_CURRENT_USER", "HKEY_USERS", "HKEY_LOCAL_MACHINE",
                                        "HKEY_CURRENT_CONFIG", "HKEY_CLASSES_ROOT"};
    for (const char* name : names)
        if (hive == QLatin1String(name))
            return true;
    return false;
}

const RegistryHive* RegistryStore::Current(const QString& hive)
{
    // A non-null result means CurrentFile has filled m_cache[hive], so its signature can be read
    // below.
    const RegistryHive* current = CurrentFile(hive);
    // Linux has no class registrations: without a seeded hive file the
    // classes hive reads as the system's file types.
    if (current && hive == QLatin1String("HKEY_CLASSES_ROOT") && !m_cache[hive]->signature.exists)
        return &MimeClassesHive();
    return current;
}

const RegistryHive* RegistryStore::CurrentFile(const QString& hive)
{
    if (!IsHiveName(hive))
        return nullptr;
    const QString file = m_folder + hive + QStringLiteral(".reg");
    const QByteArray path = QFile::encodeName(file);
    std::unique_ptr<Cached>& cached = m_cache[hive];
    // This holds for a missing file too: its default signature equals the one cached with the
    // empty hive.
    if (cached && cached->signature == statFile(path))
        return &cached->hive;

    QByteArray bytes;
    FileSignature signature;
    if (!readFile(path, &bytes, &signature)) {
        cached.reset();
        return nullptr;
    }
    std::optional<RegistryHive> parsed = RegistryHive::Parse(bytes);
    if (!parsed) {
        HiveLock lock(QFile::encodeName(m_folder + hive + QStringLiteral(".lock")));
        // Another process may have mended the file meanwhile.
        QByteArray again;
        // Unchanged bytes are still corrupt, so the file is renamed. Other bytes are parsed anew,
        // with the signature of this second read.
        if (readFile(path, &again, &signature) && again == bytes)
            quarantine(file);
        else
            parsed = RegistryHive::Parse(again);
        if (!parsed) {
            parsed = RegistryHive();
            // After the rename this signature says that the file is missing, which lets Current
            // fall back to the system's file types. If the rename failed, it matches the corrupt
            // file, which then isn't parsed and logged at each read.
            signature = statFile(path);
        }
    }
    cached = std::make_unique<Cached>(Cached{signature, std::move(*parsed)});
    return &cached->hive;
}

// The change callback edits the parsed hive, sets its flag when the file must be written, and
// gives the result to return.
template <typename Change>
RegistryResult RegistryStore::Modify(const QString& hive, Change change)
{
    if (!IsHiveName(hive))
        return RegistryResult::NotFound;
    // The lock file lies in this folder, so the folder must exist before the lock is taken.
    if (!MakeFolders(m_folder))
        return RegistryResult::AccessDenied;
    HiveLock lock(QFile::encodeName(m_folder + hive + QStringLiteral(".lock")));
    if (!lock.Held())
        return RegistryResult::AccessDenied;

    const QString file = m_folder + hive + QStringLiteral(".reg");
    const QByteArray path = QFile::encodeName(file);
    QByteArray bytes;
    FileSignature signature;
    if (!readFile(path, &bytes, &signature))
        return RegistryResult::AccessDenied;
    // Parsed from bytes read under the lock, so a change another process wrote since the last read
    // is kept.
    std::optional<RegistryHive> parsed = RegistryHive::Parse(bytes);
    if (!parsed) {
        quarantine(file);
        parsed = RegistryHive();
    }
    bool changed = false;
    const RegistryResult result = change(*parsed, &changed);
    // Returning here leaves the cache as it was, so reads don't show a change that failed to reach
    // the file.
    if (result == RegistryResult::Ok && changed && !WriteFileAtomically(file, parsed->Serialize(), 0600))
        return RegistryResult::AccessDenied;
    // The signature is taken after the write and with the lock still held, so it fits the hive
    // cached beside it.
    m_cache[hive] = std::make_unique<Cached>(Cached{statFile(path), std::move(*parsed)});
    return result;
}

bool RegistryStore::KeyExists(const QString& hive, const QString& key)
{
    const RegistryHive* h = Current(hive);
    return h && h->HasKey(key);
}

std::optional<RegistryValue> RegistryStore::ReadValue(const QString& hive, const QString& key,
                                                      const QString& name)
{
    const RegistryHive* h = Current(hive);
    const RegistryValue* value = h ? h->Value(key, name) : nullptr;
    // Copied out, because the pointer leads into the cached hive.
    return value ? std::optional<RegistryValue>(*value) : std::nullopt;
}

RegistryResult RegistryStore::SubKeys(const QString& hive, const QString& key, QStringList* names)
{
    // Cleared first, so the list is empty on NotFound, which also covers an unknown hive and an
    // unreadable file.
    names->clear();
    const RegistryHive* h = Current(hive);
    const std::optional<QStringList> subs = h ? h->SubKeys(key) : std::nullopt;
    if (!subs)
        return RegistryResult::NotFound;
    *names = *subs;
    return RegistryResult::Ok;
}

RegistryResult RegistryStore::ValueNames(const QString& hive, const QString& key, QStringList* names)
{
    names->clear();
    const RegistryHive* h = Current(hive);
    const std::optional<QStringList> found = h ? h->ValueNames(key) : std::nullopt;
    if (!found)
        return RegistryResult::NotFound;
    *names = *found;
    return RegistryResult::Ok;
}

RegistryResult RegistryStore::CreateKey(const QString& hive, const QString& key)
{
    // For a key that exists the flag stays false: the result is still Ok, and nothing is written.
    return Modify(hive, [&](RegistryHive& h, bool* changed) {
        *changed = h.CreateKey(key);
        return RegistryResult::Ok;
    });
}

RegistryResult RegistryStore::WriteValue(const QString& hive, const QString& key, const QString& name,
                                         const RegistryValue& value)
{
    // A missing key is not created but gives NotFound. Writing an equal value still counts as a
    // change and rewrites the file.
    return Modify(hive, [&](RegistryHive& h, bool* changed) {
        *changed = h.SetValue(key, name, value);
        return *changed ? RegistryResult::Ok : RegistryResult::NotFound;
    });
}

RegistryResult RegistryStore::DeleteValue(const QString& hive, const QString& key, const QString& name)
{
    return Modify(hive, [&](RegistryHive& h, bool* changed) {
        *changed = h.RemoveValue(key, name);
        return *changed ? RegistryResult::Ok : RegistryResult::NotFound;
    });
}

RegistryResult RegistryStore::DeleteKey(const QString& hive, const QString& key)
{
    return Modify(hive, [&](RegistryHive& h, bool* changed) {
        // Tested first to tell the refusals of RemoveKey apart: a missing key is NotFound, the
        // root or a key with sub-keys is AccessDenied.
        if (!h.HasKey(key))
            return RegistryResult::NotFound;
        *changed = h.RemoveKey(key);
        return *changed ? RegistryResult::Ok : RegistryResult::AccessDenied;
    });
}

} // namespace plat
