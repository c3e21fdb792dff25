#include "outlook/FolderTree.h"

#include "outlook/FolderPaths.h"
#include "outlook/ModelCalls.h"

#include <algorithm>

namespace outlook {

namespace {

bool isMailFolder(plat::OutlookFolder& folder)
{
    return DefaultItemTypeOf(folder) == plat::kOutlookMailItem;
}

// FindFolderInTree: one level, below the folder of `prefix` ("" for the
// stores). Only folders whose prefix the path reaches are gone into: no other
// could match, so the answer is the one of the whole walk.
std::unique_ptr<plat::OutlookFolder> findInTree(const std::string& path, plat::OutlookFolders& level,
                                                const std::string& prefix, const ImapFilter& imap)
{
    const int32_t count = CountOf(level);
    for (int32_t i = 1; i <= count; ++i) {
        try {
            std::unique_ptr<plat::OutlookFolder> folder = FolderAt(level, i);
            const std::string own = prefix + '\\' + NameOf(*folder);
            if (!PathReaches(path, own) || imap.Skips(*folder, prefix.empty()) || !isMailFolder(*folder))
                continue;
            if (PathNamesFolder(path, own))
                return folder;
            if (std::unique_ptr<plat::OutlookFolder> found = findInTree(path, *SubFoldersOf(*folder), own, imap))
                return found;
        } catch (const ModelFailure&) {
            // This folder cannot be examined: the walk goes on with the next.
        }
    }
    return nullptr;
}

} // namespace

ImapFilter::ImapFilter(std::vector<std::string> accountNames) : m_names(std::move(accountNames)) {}

bool ImapFilter::Skips(plat::OutlookFolder& folder, bool store) const
{
    if (m_names.empty())
        return false;
    std::string path, name;
    const bool havePath = folder.FolderPath(path) == plat::kOutlookOk;
    const bool haveName = store && folder.Name(name) == plat::kOutlookOk;
    const std::string storePart = havePath ? StorePart(path) : std::string();
    return std::any_of(m_names.begin(), m_names.end(), [&](const std::string& account) {
        return (havePath && storePart == account) || (haveName && name == account);
    });
}

void WriteFolderTree(plat::OutlookFolders& folders, ListFile& file, int32_t& counter, const ImapFilter& imap)
{
    const bool stores = counter == 1;
    const int32_t parent = stores ? 0 : counter;
    const int32_t count = CountOf(folders);
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t number = ++counter;
        const std::unique_ptr<plat::OutlookFolder> folder = FolderAt(folders, i);
        if (imap.Skips(*folder, stores) || !isMailFolder(*folder))
            continue;
        file.WriteLine(std::to_string(number) + '|' + NameOf(*folder) + '|' + std::to_string(parent));
        WriteFolderTree(*SubFoldersOf(*folder), file, counter, imap);
    }
}

std::unique_ptr<plat::OutlookFolder> FindFolderByPath(const std::string& path, plat::OutlookFolders& stores,
                                                      const ImapFilter& imap)
{
    return findInTree(path, stores, std::string(), imap);
}

} // namespace outlook
