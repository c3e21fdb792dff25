// A folder path of any bytes through the restore's split into names and the
// searches' prefix match. The prefixes built from the path's own names must
// each be reached by the path's walk form, and the last one named by it; for
// the walk form and every prefix, the match answers as the plain comparison
// of built texts does.
#include "outlook/FolderPaths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace outlook;

namespace {

bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

void checkAgainstBuiltTexts(const std::string& path, const std::string& prefix)
{
    const std::string framed = '\\' + prefix + '\\';
    if (PathNamesFolder(path, prefix) != (path == prefix || path == framed)
        || PathReaches(path, prefix)
               != (path == prefix || startsWith(path, prefix + '\\') || startsWith(path, framed)))
        std::abort();
}

} // namespace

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
        checkAgainstBuiltTexts(walk, prefix);
        checkAgainstBuiltTexts(path, prefix);
    }
    if (!PathNamesFolder(trimmed, prefix) || !PathNamesFolder('\\' + trimmed + '\\', prefix))
        std::abort();
    StorePart(walk);
    return 0;
}
