/*
 * Splits folder paths into names and matches them against the prefixes of a folder walk, all as
 * plain bytes. FolderPathSegments chains the splitting helpers, while PathNamesFolder and
 * PathReaches both rest on prefixAt.
 */
#include "outlook/FolderPaths.h"

#include <algorithm>

namespace outlook {

namespace {

// The path holds the prefix at `at`, then a '\' or, when `orEnd`, its end.
// The searches test every folder of a level: nothing is built for it.
bool prefixAt(const std::string& path, std::size_t at, const std::string& prefix, bool orEnd)
{
    const std::size_t next = at + prefix.size();
    if (path.size() < next || path.compare(at, prefix.size(), prefix) != 0)
        return false;
    // The prefix must end at a whole name: "\Store\In" does not match the path "\Store\Inbox".
    return next == path.size() ? orEnd : path[next] == '\\';
}

} // namespace

std::string WithBackslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::vector<std::string> SplitWide(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

std::string TrimSeparators(const std::string& path)
{
    const auto first = path.find_first_not_of('\\');
    return first == std::string::npos ? std::string()
                                      : path.substr(first, path.find_last_not_of('\\') - first + 1);
}

std::vector<std::string> FolderPathSegments(const std::string& path)
{
    // Slashes are turned first, as the trimming knows only '\': "/Store/Inbox/" becomes
    // "\Store\Inbox\", then "Store\Inbox", then two names.
    return SplitWide(TrimSeparators(WithBackslashes(path)), '\\');
}

std::string StorePart(const std::string& folderPath)
{
    if (folderPath.size() < 2)
        return std::string();
    // The search starts behind the two leading characters: "\\Store\Inbox" gives "Store", while
    // "\\Store" has no further '\' and gives "".
    const auto end = folderPath.find('\\', 2);
    return end == std::string::npos ? std::string() : folderPath.substr(2, end - 2);
}

bool PathNamesFolder(const std::string& path, const std::string& prefix)
{
    // The two extra characters are the '\' on either side: prefix "\Store\Inbox" also accepts
    // "\\Store\Inbox\". The size test comes first, so path[0] exists.
    return path == prefix
           || (path.size() == prefix.size() + 2 && path[0] == '\\' && prefixAt(path, 1, prefix, false));
}

bool PathReaches(const std::string& path, const std::string& prefix)
{
    return prefixAt(path, 0, prefix, true)
           || (!path.empty() && path[0] == '\\' && prefixAt(path, 1, prefix, false));
}

} // namespace outlook
