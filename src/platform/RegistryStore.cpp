#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/LogHook.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

const QChar kSep = QLatin1Char('\\');

// Printable ASCII passes except the bytes that the line syntax uses.
bool needsEscape(unsigned char c)
{
    return c < 0x20 || c > 0x7e || c == '%' || c == '=' || c == '[' || c == ']' || c == '@';
}

QByteArray encode(const QByteArray& bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<QByteArray> decode(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else if (needsEscape(c)) {
            return std::nullopt;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::optional<QString> decodeText(const QByteArray& text)
{
    const std::optional<QByteArray> bytes = decode(text);
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = utf8(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return result;
}

// "\\A\\\\B\\" and "A\\B" name the same key.
QString normalKey(const QString& key)
{
    return key.split(kSep, Qt::SkipEmptyParts).join(kSep);
}

QString parentOf(const QString& normal)
{
    const qsizetype cut = normal.lastIndexOf(kSep);
    return cut < 0 ? QString() : normal.left(cut);
}

bool isTypeName(const QByteArray& type)
{
    if (type.isEmpty())
        return false;
    for (char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

bool sameName(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

// ---------------------------------------------------------------- RegistryHive

RegistryHive::RegistryHive()
{
    m_keys.emplace(QString(), Key{});
}

QString RegistryHive::Fold(const QString& key)
{
    return normalKey(key).toCaseFolded();
}

RegistryHive::Key* RegistryHive::Find(const QString& key)
{
    const auto it = m_keys.find(Fold(key));
    return it == m_keys.end() ? nullptr : &it->second;
}

const RegistryHive::Key* RegistryHive::Find(const QString& key) const
{
    const auto it = m_keys.find(Fold(key));
    return it == m_keys.end() ? nullptr : &it->second;
}

std::optional<RegistryHive> RegistryHive::Parse(const QByteArray& text)
{
    RegistryHive hive;
    QString current;
    bool inKey = false;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            if (!line.endsWith(']') || line.size() < 2)
                return std::nullopt;
            const std::optional<QString> path = decodeText(line.mid(1, line.size() - 2));
            if (!path)
                return std::nullopt;
            current = normalKey(*path);
            hive.CreateKey(current);
            inKey = true;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        const qsizetype colon = line.indexOf(':', eq + 1);
        if (!inKey || eq < 0 || colon < 0)
            return std::nullopt;
        const QByteArray rawName = line.left(eq);
        const QByteArray type = line.mid(eq + 1, colon - eq - 1);
        std::optional<QString> name = rawName == "@" ? std::optional<QString>(QString()) : decodeText(rawName);
        const std::optional<QByteArray> data = decode(line.mid(colon + 1));
        if (!name || !data || !isTypeName(type) || (name->isEmpty() && rawName != "@"))
            return std::nullopt;
        hive.SetValue(current, *name, RegistryValue{QString::fromLatin1(type), *data});
    }
    return hive;
}

QByteArray RegistryHive::Serialize() const
{
    QByteArray out;
    for (const auto& [folded, key] : m_keys) {
        if (folded.isEmpty() && key.values.isEmpty())
            continue;
        out += '[' + encode(key.path.toUtf8()) + "]\n";
        for (const auto& [name, value] : key.values) {
            out += name.isEmpty() ? QByteArray("@") : encode(name.toUtf8());
            out += '=' + value.type.toLatin1() + ':' + encode(value.data) + '\n';
        }
    }
    return out;
}

bool RegistryHive::HasKey(const QString& key) const
{
    return Find(key) != nullptr;
}

std::optional<QStringList> RegistryHive::SubKeys(const QString& key) const
{
    const QString folded = Fold(key);
    if (m_keys.find(folded) == m_keys.end())
        return std::nullopt;
    QStringList names;
    // The keys below share the prefix, so they lie together in the ordered map.
    const QString prefix = folded.isEmpty() ? QString() : folded + kSep;
    for (auto sub = m_keys.upper_bound(prefix); sub != m_keys.end() && sub->first.startsWith(prefix); ++sub) {
        const QString rest = sub->first.mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains(kSep))
            names << sub->second.path.section(kSep, -1);
    }
    return names;
}

const RegistryValue* RegistryHive::Value(const QString& key, const QString& name) const
{
    const Key* k = Find(key);
    if (!k)
        return nullptr;
    for (const auto& [n, value] : k->values)
        if (sameName(n, name))
            return &value;
    return nullptr;
}

std::optional<QStringList> RegistryHive::ValueNames(const QString& key) const
{
    const Key* k = Find(key);
    if (!k)
        return std::nullopt;
    QStringList names;
    for (const auto& value : k->values)
        names << value.first;
    return names;
}

bool RegistryHive::CreateKey(const QString& key)
{
    const QString normal = normalKey(key);
    if (Find(normal))
        return false;
    CreateKey(parentOf(normal));
    m_keys.emplace(normal.toCaseFolded(), Key{normal, {}});
    return true;
}

bool RegistryHive::SetValue(const QString& key, const QString& name, const RegistryValue& value)
{
    Key* k = Find(key);
    if (!k)
        return false;
    for (auto& [n, v] : k->values) {
        if (sameName(n, name)) {
            v = value;
            return true;
        }
    }
    k->values.append({name, value});
    return true;
}

bool RegistryHive::RemoveValue(const QString& key, const QString& name)
{
    Key* k = Find(key);
    if (!k)
        return false;
    for (qsizetype i = 0; i < k->values.size(); ++i) {
        if (sameName(k->values[i].first, name)) {
            k->values.removeAt(i);
            return true;
        }
    }
    return false;
}

bool RegistryHive::RemoveKey(const QString& key)
{
    const QString folded = Fold(key);
    const std::optional<QStringList> subs = SubKeys(folded);
    if (folded.isEmpty() || !subs || !subs->isEmpty())
        return false;
    m_keys.erase(folded);
    return true;
}

// --------------------------------------------------------------- RegistryStore

namespace {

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
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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
    if (!IsHiveName(hive))
        return nullptr;
    const QString file = m_folder + hive + QStringLiteral(".reg");
    const QByteArray path = QFile::encodeName(file);
    std::unique_ptr<Cached>& cached = m_cache[hive];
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
        if (readFile(path, &again, &signature) && again == bytes)
            quarantine(file);
        else
            parsed = RegistryHive::Parse(again);
        if (!parsed) {
            parsed = RegistryHive();
            signature = statFile(path);
        }
    }
    cached = std::make_unique<Cached>(Cached{signature, std::move(*parsed)});
    return &cached->hive;
}

template <typename Change>
RegistryResult RegistryStore::Modify(const QString& hive, Change change)
{
    if (!IsHiveName(hive))
        return RegistryResult::NotFound;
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
    std::optional<RegistryHive> parsed = RegistryHive::Parse(bytes);
    if (!parsed) {
        quarantine(file);
        parsed = RegistryHive();
    }
    bool changed = false;
    const RegistryResult result = change(*parsed, &changed);
    if (result == RegistryResult::Ok && changed && !WriteFileAtomically(file, parsed->Serialize(), 0600))
        return RegistryResult::AccessDenied;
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
    return value ? std::optional<RegistryValue>(*value) : std::nullopt;
}

RegistryResult RegistryStore::SubKeys(const QString& hive, const QString& key, QStringList* names)
{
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
    return Modify(hive, [&](RegistryHive& h, bool* changed) {
        *changed = h.CreateKey(key);
        return RegistryResult::Ok;
    });
}

RegistryResult RegistryStore::WriteValue(const QString& hive, const QString& key, const QString& name,
                                         const RegistryValue& value)
{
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
        if (!h.HasKey(key))
            return RegistryResult::NotFound;
        *changed = h.RemoveKey(key);
        return *changed ? RegistryResult::Ok : RegistryResult::AccessDenied;
    });
}

} // namespace plat
