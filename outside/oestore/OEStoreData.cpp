/*
 * Keeps folders and messages as tab-separated text files and reads them again on every call, so an
 * edit to a file takes effect at the next call. The readers drop lines that do not parse, and a
 * file that cannot be opened counts as empty. The two adding functions take the highest id plus
 * one, create the directory or message file first and append the list line last, so a line is not
 * written before what it refers to.
 */
#include "OEStoreData.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace oestore {

namespace {

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Empty fields are kept, because callers check the exact count: "5", TAB, "0", TAB gives three
// fields, the last one empty.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

bool toNumber(const std::string& text, long long& value)
{
    // strtoll reads no digits from an empty text and stops at its terminating zero, which the test
    // below would accept as the number 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

bool toUnsigned(const std::string& text, unsigned long long& value)
{
    // strtoull accepts "-1" and wraps it to the largest value, so a leading minus is refused
    // first.
    if (text.empty() || text[0] == '-')
        return false;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    return *end == '\0';
}

// A TAB or line break would break the line: stored as a blank.
std::string storable(std::string text)
{
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

bool appendLine(const std::string& path, const std::string& line)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << line << '\n';
    // A write error may only appear when the buffer is written out, so the flush has to come
    // before the stream's state is returned.
    out.flush();
    return bool(out);
}

} // namespace

std::string StoreFolder()
{
    std::string root;
    if (const char* p = std::getenv("SOLVANTA_PLATFORM_ROOT"); p && *p) {
        root = p;
    } else {
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_CONFIG_HOME is ignored. With HOME=/home/u and neither other variable set,
        // the result is /home/u/.config/solvanta/oestore/.
        root = (config && *config == '/') ? std::string(config) : std::string(home ? home : "") + "/.config";
        root += "/solvanta";
    }
    if (root.back() != '/')
        root += '/';
    return root + "oestore/";
}

std::string FolderDir(int32_t folder)
{
    return StoreFolder() + "f" + std::to_string(folder) + "/";
}

std::string MessageFile(int32_t folder, int32_t message)
{
    return FolderDir(folder) + std::to_string(message) + ".eml";
}

bool Fault(const std::string& name)
{
    const auto lines = readLines(StoreFolder() + "faults.txt");
    // The whole line must match, so "GetNextMessage@3" does not make Fault("GetNextMessage") true.
    return std::find(lines.begin(), lines.end(), name) != lines.end();
}

long FaultIndex(const std::string& prefix)
{
    for (const std::string& line : readLines(StoreFolder() + "faults.txt")) {
        long long n = 0;
        // The compared length includes the "@". For "BadProps@2" the prefix has 8 characters and
        // the number starts at index 9. A line whose number does not parse is passed over and the
        // search goes on.
        if (line.compare(0, prefix.size() + 1, prefix + "@") == 0 && toNumber(line.substr(prefix.size() + 1), n))
            return long(n);
    }
    return 0;
}

std::vector<FolderLine> ReadFolders()
{
    std::vector<FolderLine> folders;
    for (const std::string& line : readLines(StoreFolder() + "folders.txt")) {
        const auto fields = splitTabs(line);
        long long id = 0, parent = 0;
        // Ids below 1 are refused, so no line can redefine the root.
        if (fields.size() == 3 && toNumber(fields[0], id) && toNumber(fields[1], parent) && id > 0)
            folders.push_back({int32_t(id), int32_t(parent), fields[2]});
    }
    return folders;
}

bool FolderExists(int32_t id)
{
    const auto folders = ReadFolders();
    return id == 0 || std::any_of(folders.begin(), folders.end(), [id](const FolderLine& f) { return f.id == id; });
}

std::vector<plat::OEMessageProps> ReadIndex(int32_t folder)
{
    std::vector<plat::OEMessageProps> messages;
    for (const std::string& line : readLines(FolderDir(folder) + "index.txt")) {
        const auto f = splitTabs(line);
        long long id = 0;
        unsigned long long state = 0, flags = 0, time = 0, size = 0;
        // A bad line is skipped whole, so the positions used by the fault switches count only the
        // lines that parsed.
        if (f.size() != 7 || !toNumber(f[0], id) || !toUnsigned(f[1], state) || !toUnsigned(f[2], flags)
            || !toUnsigned(f[3], time) || !toUnsigned(f[4], size))
            continue;
        plat::OEMessageProps m;
        m.id = int32_t(id);
        m.state = uint32_t(state);
        m.flags = uint32_t(flags);
        m.timeSent = time;
        m.size = uint32_t(size);
        m.sender = f[5];
        m.subject = f[6];
        messages.push_back(m);
    }
    return messages;
}

int32_t AddFolder(int32_t parent, const std::string& name)
{
    const auto folders = ReadFolders();
    if (name.empty() || !FolderExists(parent))
        return -1;
    // Starting from 1 makes 2 the first id in an empty store. With ids 2 and 7 the next is 8; gaps
    // are not filled.
    int32_t id = 1;
    for (const FolderLine& f : folders)
        id = std::max(id, f.id);
    ++id;
    std::error_code error;
    fs::create_directories(FolderDir(id), error);
    // The error code is tested because create_directories also returns false for a directory that
    // already exists, such as one left by an earlier failed append.
    if (error || !appendLine(StoreFolder() + "folders.txt",
                             std::to_string(id) + '\t' + std::to_string(parent) + '\t' + storable(name)))
        return -1;
    return id;
}

int32_t AddMessage(int32_t folder, plat::OEMessageProps props, const std::string& file)
{
    // The root exists but holds no messages.
    if (folder == 0 || !FolderExists(folder))
        return -1;
    int32_t id = 1;
    for (const plat::OEMessageProps& m : ReadIndex(folder))
        id = std::max(id, m.id);
    ++id;
    std::error_code error;
    fs::create_directories(FolderDir(folder), error);
    // Overwriting lets a message file that has no index line, and so did not count towards the
    // highest id, be replaced.
    if (error || !fs::copy_file(file, MessageFile(folder, id), fs::copy_options::overwrite_existing, error) || error)
        return -1;
    std::ostringstream line;
    line << id << '\t' << props.state << '\t' << props.flags << '\t' << props.timeSent << '\t' << props.size << '\t'
         << storable(props.sender) << '\t' << storable(props.subject);
    if (!appendLine(FolderDir(folder) + "index.txt", line.str())) {
        // Without its index line the copy would not be listed, so it is removed again.
        fs::remove(MessageFile(folder, id), error);
        return -1;
    }
    return id;
}

} // namespace oestore
