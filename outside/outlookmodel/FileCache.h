#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

// Whole files, each read once and then kept, with what was parsed from it,
// while nothing changes in their folders: an inotify watch on every folder a
// kept file lies in drops everything kept at the first change seen there. A
// file whose folder cannot be watched is read afresh every time.
// Changes are seen at every read, or, after KeepUntilRefresh, only at each
// Refresh: a reader of many files per call then pays for one look at the
// watches per call instead of one per file.
class FileCache {
public:
    FileCache();
    ~FileCache();
    FileCache(const FileCache&) = delete;
    FileCache& operator=(const FileCache&) = delete;

    void KeepUntilRefresh();
    void Refresh();

    // The file's bytes; null when it cannot be read.
    std::shared_ptr<const std::string> Read(const std::string& path);

    // What `parse` makes of the file's bytes (of a missing file: of ""),
    // parsed once while the file is kept. One parser per file.
    template <typename T>
    std::shared_ptr<const T> Parsed(const std::string& path, T (*parse)(const std::string&))
    {
        std::shared_ptr<const void> value = ParsedValue(path, [parse](const std::string& bytes) {
            return std::shared_ptr<const void>(std::make_shared<const T>(parse(bytes)));
        });
        return std::static_pointer_cast<const T>(value);
    }

private:
    struct Entry {
        std::shared_ptr<const std::string> bytes;
        std::shared_ptr<const void> parsed;
    };
    template <typename Parse>
    std::shared_ptr<const void> ParsedValue(const std::string& path, Parse parse);
    // The entry of the file, read now unless it is kept; null when its folder
    // cannot be watched (the entry is then `scratch`, not kept).
    Entry& Lookup(const std::string& path, Entry& scratch);
    void DropWhatChanged();
    bool Watch(const std::string& folder);

    std::mutex m_mutex;
    int m_inotify = -1;
    bool m_refreshOnRead = true;
    std::unordered_map<std::string, Entry> m_entries;
    std::map<std::string, int> m_watches; // folder -> watch descriptor
};

template <typename Parse>
std::shared_ptr<const void> FileCache::ParsedValue(const std::string& path, Parse parse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry scratch;
    Entry& entry = Lookup(path, scratch);
    if (!entry.parsed)
        entry.parsed = parse(entry.bytes ? *entry.bytes : std::string());
    return entry.parsed;
}
