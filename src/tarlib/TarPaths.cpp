/*
 * Splits and joins '/'-separated paths, asks the file system about them, and works out where an
 * archive entry may land. EntryDestination first rejects names by their text alone, then resolves
 * the entry's parent with RealPath and compares the result with the target. It creates nothing, so
 * the parent folder has to exist before the call; MakeFolders can provide it.
 */
#include "tarlib/TarPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarlib {

std::string FolderPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithTrailingSlash(const std::string& path)
{
    return path.empty() || path.back() == '/' ? path : path + '/';
}

bool IsFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // Starting at 1 skips the leading '/' of an absolute path. "a/b/c" makes "a", "a/b" and, once
    // find gives npos, the whole path.
    for (size_t pos = path.find('/', 1); ; pos = path.find('/', pos + 1)) {
        const std::string part = path.substr(0, pos);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    // EEXIST also comes back for a plain file of that name, so the result is settled here.
    return IsFolder(path);
}

std::optional<std::string> RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

std::optional<std::string> EntryDestination(const std::string& realTarget, const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return std::nullopt;
    // Whole segments are compared: "a/.." is refused, "a..b" passes.
    for (size_t begin = 0; begin <= name.size();) {
        const size_t end = std::min(name.find('/', begin), name.size());
        if (name.compare(begin, end - begin, "..") == 0)
            return std::nullopt;
        begin = end + 1;
    }
    const std::string last = NamePart(name);
    if (last.empty() || last == ".")
        return std::nullopt;
    const std::string folder = FolderPart(name);
    const auto parent = folder.empty() ? std::optional<std::string>(realTarget)
                                       : RealPath(realTarget + '/' + folder);
    if (!parent)
        return std::nullopt;
    // The '/' check tells "/data/outer" from the target "/data/out", which it merely starts with.
    const bool inside = *parent == realTarget
                        || (parent->compare(0, realTarget.size(), realTarget) == 0
                            && (*parent)[realTarget.size()] == '/')
                        || realTarget == "/";
    if (!inside)
        return std::nullopt;
    return (*parent == "/" ? std::string() : *parent) + '/' + last;
}

} // namespace tarlib
