#include "OutlookStoreFiles.h"

#include "platform/AtomicFile.h"
#include "platform/FdIO.h"
#include "platform/Folders.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace outlookmodel {

namespace {

// Writers of the store take it for a whole read-change-write, so that two
// threads adding to one list both land.
std::recursive_mutex g_writeMutex;

// ----------------------------------------------------------------- the cache

struct Signature {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool operator==(const Signature& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Signature signatureOf(const struct stat& st)
{
    return Signature{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

struct CachedFile {
    Signature signature;
    std::shared_ptr<const std::string> bytes;
};

std::mutex g_cacheMutex;
std::map<std::string, CachedFile> g_cache;

std::shared_ptr<const std::string> readUncached(const std::string& path, Signature& signature)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        signature = signatureOf(st);
        bytes.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        ok = got == bytes.size();
    }
    ::close(fd);
    return ok ? std::make_shared<const std::string>(std::move(bytes)) : nullptr;
}

void forget(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.erase(path);
}

// ------------------------------------------------------------------- lines

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool toInt(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
        return false;
    value = int32_t(n);
    return true;
}

bool hasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// A line break would end the value early: stored as a blank.
std::string oneLine(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

int32_t nextId(const std::vector<int32_t>& ids)
{
    return ids.empty() ? 1 : *std::max_element(ids.begin(), ids.end()) + 1;
}

// The ids of the f<id> folders of the store.
std::vector<int32_t> folderIds()
{
    std::vector<int32_t> ids;
    DIR* dir = ::opendir(StoreFolder().c_str());
    if (!dir)
        return ids;
    while (const dirent* entry = ::readdir(dir)) {
        int32_t id = 0;
        if (entry->d_name[0] == 'f' && toInt(entry->d_name + 1, id) && id > 0)
            ids.push_back(id);
    }
    ::closedir(dir);
    return ids;
}

bool writeItemFiles(int32_t folder, int32_t item, const ItemFiles& files)
{
    for (const auto& [extension, bytes] : files) {
        if (!WriteFile(ItemFile(folder, item, extension), bytes))
            return false;
    }
    return true;
}

void trace(const std::string& call)
{
    const std::string line = std::to_string(::gettid()) + '\t' + call + '\n';
    const int fd = ::open((StoreFolder() + "calls.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    plat::WriteAll(fd, line.data(), line.size());
    ::close(fd);
}

} // namespace

std::string StoreFolder()
{
    return QFile::encodeName(plat::PlatformRoot()).toStdString() + "outlook/";
}

std::string FolderDir(int32_t folder)
{
    return StoreFolder() + 'f' + std::to_string(folder) + '/';
}

std::string ItemFile(int32_t folder, int32_t item, const std::string& extension)
{
    return FolderDir(folder) + std::to_string(item) + extension;
}

std::shared_ptr<const std::string> ReadFile(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        const auto cached = g_cache.find(path);
        if (cached != g_cache.end() && cached->second.signature == signatureOf(st))
            return cached->second.bytes;
    }
    Signature signature;
    std::shared_ptr<const std::string> bytes = readUncached(path, signature);
    // A file changed within the clock's granularity could change again
    // without its signature changing: only older files are kept.
    if (bytes && std::time(nullptr) > signature.mtime.tv_sec + 1) {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        g_cache[path] = CachedFile{signature, bytes};
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    forget(path);
    return plat::WriteFileAtomically(QFile::decodeName(path.c_str()), QByteArray::fromStdString(bytes), 0600);
}

std::vector<int32_t> ReadIds(const std::string& path)
{
    std::vector<int32_t> ids;
    if (const auto text = ReadFile(path)) {
        for (const std::string& line : linesOf(*text)) {
            int32_t id = 0;
            if (toInt(line, id))
                ids.push_back(id);
        }
    }
    return ids;
}

bool WriteIds(const std::string& path, const std::vector<int32_t>& ids)
{
    std::string text;
    for (const int32_t id : ids)
        text += std::to_string(id) + '\n';
    return WriteFile(path, text);
}

std::optional<FolderInfo> ReadFolder(int32_t id)
{
    const auto text = ReadFile(FolderDir(id) + "folder.txt");
    if (!text)
        return std::nullopt;
    const std::vector<std::string> lines = linesOf(*text);
    FolderInfo info;
    if (lines.size() < 3 || !toInt(lines[1], info.defaultItemType) || !toInt(lines[2], info.parent))
        return std::nullopt;
    info.name = lines[0];
    return info;
}

int32_t AddFolder(int32_t parent, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(g_writeMutex);
    const std::optional<FolderInfo> parentInfo = ReadFolder(parent);
    if (!parentInfo || name.empty() || hasLineBreak(name))
        return -1;
    const int32_t id = nextId(folderIds());
    std::vector<int32_t> siblings = ReadIds(FolderDir(parent) + "folders.txt");
    siblings.push_back(id);
    const bool written = plat::MakeFolders(QFile::decodeName(FolderDir(id).c_str()))
        && WriteFile(FolderDir(id) + "folder.txt",
                     name + '\n' + std::to_string(parentInfo->defaultItemType) + '\n' + std::to_string(parent) + '\n')
        && WriteIds(FolderDir(id) + "folders.txt", {}) && WriteIds(FolderDir(id) + "items.txt", {})
        && WriteIds(FolderDir(parent) + "folders.txt", siblings);
    return written ? id : -1;
}

std::optional<MailProps> ReadMailProps(int32_t folder, int32_t item)
{
    const auto text = ReadFile(ItemFile(folder, item, ".props"));
    if (!text)
        return std::nullopt;
    MailProps props;
    for (const std::string& line : linesOf(*text)) {
        const auto tab = line.find('\t');
        const std::string key = line.substr(0, tab);
        const std::string value = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        bool ok = true;
        if (key == "class")
            ok = toInt(value, props.itemClass);
        else if (key == "senton")
            props.sentOn = value;
        else if (key == "subject")
            props.subject = value;
        else if (key == "sender")
            props.sender = value;
        else if (key == "attachments")
            ok = toInt(value, props.attachments);
        else if (key == "size")
            ok = toInt(value, props.size);
        if (!ok)
            return std::nullopt;
    }
    return props;
}

std::string FormatMailProps(const MailProps& props)
{
    return "class\t" + std::to_string(props.itemClass) + "\nsenton\t" + oneLine(props.sentOn) + "\nsubject\t"
         + oneLine(props.subject) + "\nsender\t" + oneLine(props.sender) + "\nattachments\t"
         + std::to_string(props.attachments) + "\nsize\t" + std::to_string(props.size) + '\n';
}

int32_t AddItem(int32_t folder, const ItemFiles& files)
{
    std::lock_guard<std::recursive_mutex> lock(g_writeMutex);
    if (!ReadFolder(folder))
        return -1;
    const std::string list = FolderDir(folder) + "items.txt";
    std::vector<int32_t> items = ReadIds(list);
    const int32_t id = nextId(items);
    items.push_back(id);
    return writeItemFiles(folder, id, files) && WriteIds(list, items) ? id : -1;
}

bool RewriteItem(int32_t folder, int32_t item, const ItemFiles& files)
{
    std::lock_guard<std::recursive_mutex> lock(g_writeMutex);
    return writeItemFiles(folder, item, files);
}

int32_t MoveItem(int32_t from, int32_t item, int32_t to)
{
    std::lock_guard<std::recursive_mutex> lock(g_writeMutex);
    std::vector<int32_t> source = ReadIds(FolderDir(from) + "items.txt");
    const auto at = std::find(source.begin(), source.end(), item);
    if (at == source.end() || !ReadFolder(to))
        return -1;
    std::vector<int32_t> target = ReadIds(FolderDir(to) + "items.txt");
    const int32_t id = nextId(target);
    for (const char* extension : {".props", ".eml", ".vcf"}) {
        const std::string path = ItemFile(from, item, extension);
        forget(path);
        if (::rename(path.c_str(), ItemFile(to, id, extension).c_str()) != 0 && errno != ENOENT)
            return -1;
    }
    source.erase(at);
    target.push_back(id);
    return WriteIds(FolderDir(to) + "items.txt", target) && WriteIds(FolderDir(from) + "items.txt", source) ? id : -1;
}

bool Refuses(const std::string& member, int32_t id)
{
    const auto text = ReadFile(StoreFolder() + "faults.txt");
    if (!text)
        return false;
    const std::string call = id < 0 ? member : member + '@' + std::to_string(id);
    const std::vector<std::string> switches = linesOf(*text);
    const auto on = [&](const std::string& name) { return std::find(switches.begin(), switches.end(), name) != switches.end(); };
    if (on("trace"))
        trace(call);
    return on(member) || on(call);
}

} // namespace outlookmodel
