/*
 * Walks a folder path from the first store downwards and adds what is missing.
 * OpenOrCreateFolderPath descends with FindSubfolder while the names exist, then creates the
 * remaining ones, each inside the one before.
 */
#include "outlook/FolderCreation.h"

#include "outlook/FolderPaths.h"

namespace outlook {

bool FindSubfolder(std::unique_ptr<plat::OutlookFolder>& folder, const std::string& name)
{
    const std::unique_ptr<plat::OutlookFolders> subFolders = SubFoldersOf(*folder);
    const int32_t count = CountOf(*subFolders);
    for (int32_t i = 1; i <= count; ++i) {
        std::unique_ptr<plat::OutlookFolder> sub = FolderAt(*subFolders, i);
        if (NameOf(*sub) == name) {
            folder = std::move(sub);
            return true;
        }
    }
    return false;
}

std::unique_ptr<plat::OutlookFolder> OpenOrCreateFolderPath(const std::string& path, OutlookSession& session)
{
    const std::vector<std::string> segments = FolderPathSegments(path);
    const std::unique_ptr<plat::OutlookFolders> stores = session.Stores();
    if (CountOf(*stores) == 0)
        return nullptr;
    std::unique_ptr<plat::OutlookFolder> current = FolderAt(*stores, 1);
    // An empty path still splits into one empty name, so front() has an element.
    if (NameOf(*current) != segments.front())
        return nullptr;
    // Shared by both loops: for Store/A/B where only A exists, the search stops at 2 with A as
    // current, and the second loop adds B there.
    std::size_t next = 1;
    while (next < segments.size() && FindSubfolder(current, segments[next]))
        ++next;
    for (; next < segments.size(); ++next)
        current = AddFolder(*SubFoldersOf(*current), segments[next]);
    return current;
}

} // namespace outlook
