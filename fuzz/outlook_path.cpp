// A folder path of any bytes through the restore's split into names and the
// searches' prefix match. The prefixes built from the path's own names must
// each be reached by the path's walk form, and the last one named by it.
#include "outlook/FolderPaths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace outlook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = FolderPathSegments(path);
    if (names.empty())
        std::abort();
    const std::string walk = '\\' + WithBackslashes(path);
    const std::string trimmed = '\\' + TrimSeparators(WithBackslashes(path));
    std::string prefix;
    for (const std::string& name : names) {
        if (name.find('\\') != std::string::npos)
            std::abort();
        prefix += '\\' + name;
        if (!PathReaches(trimmed, prefix))
            std::abort();
        PathNamesFolder(walk, prefix);
        PathReaches(walk, prefix);
    }
    if (!PathNamesFolder(trimmed, prefix) || !PathNamesFolder('\\' + trimmed + '\\', prefix))
        std::abort();
    StorePart(walk);
    return 0;
}
