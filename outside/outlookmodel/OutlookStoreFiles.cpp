/*
 * Holds the store as plain files: a folder f<id> for each folder, with its description, its lists
 * of sub-folders and items, and the numbered item files. Reads go through one FileCache, which
 * also keeps the parsed values; writes replace a file and then refresh that cache. Changes to
 * folders and items run under g_writeMutex, while g_keptMutex guards the kept path, switches and
 * generation. An item's files are put in place before the list that names them, so a failure on
 * the way leaves no list entry without its files.
 */
#include "OutlookStoreFiles.h"

#include "FileCache.h"

#include "platform/AtomicFile.h"
#include "platform/FdIO.h"
#include "platform/Folders.h"
#include "platform/TextLines.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace outlookmodel {

namespace {

// Writers of the store take it for a whole read-change-write, so that two
// threads adding to one list both land.
std::recursive_mutex g_writeMutex;

FileCache& cache()
{
    static FileCache files;
    return files;
}

// ------------------------------------------------------------------- lines

bool toInt(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    // Takes the whole text or nothing: 12x stops at the x, and 2147483648 does not fit in 32 bits.
    // On failure the caller's value stays as it was.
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
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

int32_t nextId(const std::vector<int32_t>& ids)
{
    // One above the largest, not the count plus one: after 1, 2 and 5 comes 6, so gaps left by
    // moved items cannot lead to a number still in use.
    return ids.empty() ? 1 : *std::max_element(ids.begin(), ids.end()) + 1;
}

// The ids of the f<id> folders of the store.
std::vector<int32_t> folderIds()
{
    // Read from the directory rather than from the lists, so an id is unique over the whole store
    // and a folder left half made by a failed AddFolder still counts as taken.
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

std::vector<int32_t> parseIds(const std::string& text)
{
    std::vector<int32_t> ids;
    for (const std::string& line : plat::SplitLines(text)) {
        int32_t id = 0;
        if (toInt(line, id))
            ids.push_back(id);
    }
    return ids;
}

std::optional<FolderInfo> parseFolder(const std::string& text)
{
    const std::vector<std::string> lines = plat::SplitLines(text);
    FolderInfo info;
    // The lines are the name, the default item type and the parent. A missing file arrives as
    // empty text and fails the count.
    if (lines.size() < 3 || !toInt(lines[1], info.defaultItemType) || !toInt(lines[2], info.parent))
        return std::nullopt;
    info.name = lines[0];
    return info;
}

std::optional<MailProps> parseMailProps(const std::string& text)
{
    // A missing file is parsed as empty text; without this check it would pass for a message with
    // default properties.
    if (text.empty())
        return std::nullopt;
    MailProps props;
    for (const std::string& line : plat::SplitLines(text)) {
        // Only the first tab divides, so a value may hold tabs itself. A line without one has an
        // empty value, which fails for the numeric keys; unknown keys are passed over.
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
    // Opened to append, so that lines of several threads follow each other instead of overwriting.
    // A trace that cannot be opened does not affect the call.
    const int fd = ::open((StoreFolder() + "calls.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    plat::WriteAll(fd, line.data(), line.size());
    ::close(fd);
}

// The store's folder follows the platform root, and the fault switches
// faults.txt. After KeepFilesUntilRefresh both are taken in at each refresh
// only, as the files are: every call of the component asks for them.
std::mutex g_keptMutex;
// This and the three variables below are used only under g_keptMutex.
bool g_keep = false;
uint64_t g_generation = 0;
std::string g_storeFolder;
std::shared_ptr<const std::vector<std::string>> g_switches;

std::string storeFolderNow()
{
    return QFile::encodeName(plat::PlatformRoot()).toStdString() + "outlook/";
}

std::shared_ptr<const std::vector<std::string>> switchesNow(const std::string& storeFolder)
{
    return cache().Parsed<std::vector<std::string>>(storeFolder + "faults.txt", plat::SplitLines);
}

// The caller holds g_keptMutex.
void takeInKept()
{
    ++g_generation;
    // Uses storeFolderNow and not StoreFolder, which would lock g_keptMutex a second time and
    // hang.
    g_storeFolder = storeFolderNow();
    g_switches = switchesNow(g_storeFolder);
}

std::shared_ptr<const std::vector<std::string>> switches()
{
    std::lock_guard<std::mutex> lock(g_keptMutex);
    return g_keep ? g_switches : switchesNow(storeFolderNow());
}

} // namespace

std::string StoreFolder()
{
    std::lock_guard<std::mutex> lock(g_keptMutex);
    return g_keep ? g_storeFolder : storeFolderNow();
}

std::string FolderDir(int32_t folder)
{
    return StoreFolder() + 'f' + std::to_string(folder) + '/';
}

std::string ItemFile(int32_t folder, int32_t item, const std::string& extension)
{
    return FolderDir(folder) + std::to_string(item) + extension;
}

void KeepFilesUntilRefresh()
{
    cache().KeepUntilRefresh();
    std::lock_guard<std::mutex> lock(g_keptMutex);
    g_keep = true;
    takeInKept();
}

void RefreshStore()
{
    // The cache goes first, so that takeInKept reads a changed faults.txt and not the kept one.
    cache().Refresh();
    std::lock_guard<std::mutex> lock(g_keptMutex);
    if (g_keep)
        takeInKept();
}

uint64_t KeptGeneration()
{
    std::lock_guard<std::mutex> lock(g_keptMutex);
    // The counter is raised before a kept state can be seen, so a real generation is at least 1
    // and 0 is free to mean not kept.
    return g_keep ? g_generation : 0;
}

std::shared_ptr<const std::string> ReadFile(const std::string& path)
{
    return cache().Read(path);
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    const bool written = plat::WriteFileAtomically(QFile::decodeName(path.c_str()),
                                                   QByteArray::fromStdString(bytes), 0600);
    // Without this the old content would be read back while files are kept until a refresh. It
    // also moves the generation on, so items look up their card again.
    RefreshStore();
    return written;
}

std::shared_ptr<const std::vector<int32_t>> ReadIds(const std::string& path)
{
    return cache().Parsed<std::vector<int32_t>>(path, parseIds);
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
    // The pointer is never null, even for a missing file: the absence is in the optional it points
    // to.
    return *cache().Parsed<std::optional<FolderInfo>>(FolderDir(id) + "folder.txt", parseFolder);
}

int32_t AddFolder(int32_t parent, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(g_writeMutex);
    const std::optional<FolderInfo> parentInfo = ReadFolder(parent);
    // The name is the first line of folder.txt, and a line break in it would push the type and the
    // parent out of place.
    if (!parentInfo || name.empty() || hasLineBreak(name))
        return -1;
    const int32_t id = nextId(folderIds());
    std::vector<int32_t> siblings = *ReadIds(FolderDir(parent) + "folders.txt");
    siblings.push_back(id);
    // The chain stops at the first failure and writes the parent's list last, so a folder that is
    // not complete is never listed. Work, made under folder 2 with type 0, gets the lines Work, 0
    // and 2.
    const bool written = plat::MakeFolders(QFile::decodeName(FolderDir(id).c_str()))
                         && WriteFile(FolderDir(id) + "folder.txt",
                                      name + '\n' + std::to_string(parentInfo->defaultItemType) + '\n'
                                          + std::to_string(parent) + '\n')
                         && WriteIds(FolderDir(id) + "folders.txt", {})
                         && WriteIds(FolderDir(id) + "items.txt", {})
                         && WriteIds(FolderDir(parent) + "folders.txt", siblings);
    return written ? id : -1;
}

std::optional<MailProps> ReadMailProps(int32_t folder, int32_t item)
{
    return *cache().Parsed<std::optional<MailProps>>(ItemFile(folder, item, ".props"), parseMailProps);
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
    std::vector<int32_t> items = *ReadIds(list);
    const int32_t id = nextId(items);
    items.push_back(id);
    return writeItemFiles(folder, id, files) && WriteIds(list, items) ? id : -1;
}

bool RewriteItem(int32_t folder, int32_t item, const ItemFiles& files)
{
    std::lock_guard<std::recursive_mutex> lock(g_writeMutex);
    return writeItemFiles(folder, item, files);
}

// The two folders must differ, since both lists are read before either is written;
// MailWrapper::Move returns early for the same folder.
int32_t MoveItem(int32_t from, int32_t item, int32_t to)
{
    std::lock_guard<std::recursive_mutex> lock(g_writeMutex);
    std::vector<int32_t> source = *ReadIds(FolderDir(from) + "items.txt");
    const auto at = std::find(source.begin(), source.end(), item);
    if (at == source.end() || !ReadFolder(to))
        return -1;
    std::vector<int32_t> target = *ReadIds(FolderDir(to) + "items.txt");
    const int32_t id = nextId(target);
    for (const char* extension : {".props", ".eml", ".vcf"}) {
        const std::string path = ItemFile(from, item, extension);
        // A mail item has no .vcf and a contact no .eml, so a missing file is not an error.
        if (::rename(path.c_str(), ItemFile(to, id, extension).c_str()) != 0 && errno != ENOENT)
            return -1;
    }
    // The renames do not pass through WriteFile, so the cache has to be refreshed here.
    RefreshStore();
    source.erase(at);
    target.push_back(id);
    return WriteIds(FolderDir(to) + "items.txt", target) && WriteIds(FolderDir(from) + "items.txt", source) ? id
                                                                                                            : -1;
}

bool Refuses(const std::string& member, int32_t id)
{
    const auto on = switches();
    if (on->empty())
        return false;
    // With id 7 the switch Save fails every Save and Save@7 only this one. A negative id leaves
    // the bare name.
    const std::string call = id < 0 ? member : member + '@' + std::to_string(id);
    const auto isOn = [&](const std::string& name) {
        return std::find(on->begin(), on->end(), name) != on->end();
    };
    // Logged before the answer, so refused calls appear in the trace too.
    if (isOn("trace"))
        trace(call);
    return isOn(member) || isOn(call);
}

} // namespace outlookmodel
