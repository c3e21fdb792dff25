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

// Whether the walk goes into this folder of the level below `prefix`: its
// prefix, set in `own`, is one the path reaches, and it is a mail folder
// outside the IMAP accounts.
bool goesInto(const std::string& path, plat::OutlookFolder& folder, const std::string& prefix,
              const ImapFilter& imap, std::string& own)
{
    own = prefix + '\\' + NameOf(folder);
    return PathReaches(path, own) && !imap.Skips(folder, prefix.empty()) && isMailFolder(folder);
}

// FindFolderInTree: one level, below the folder of `prefix` ("" for the
// stores). Only folders whose prefix the path reaches are gone into: no other
// could match, so the answer is the one of the whole walk. The positions of
// the folder found, level by level, are put at the front of `positions`.
std::unique_ptr<plat::OutlookFolder> findInTree(const std::string& path, plat::OutlookFolders& level,
                                                const std::string& prefix, const ImapFilter& imap,
                                                std::vector<int32_t>& positions)
{
    const int32_t count = CountOf(level);
    for (int32_t i = 1; i <= count; ++i) {
        try {
            std::unique_ptr<plat::OutlookFolder> folder = FolderAt(level, i);
            std::string own;
            if (!goesInto(path, *folder, prefix, imap, own))
                continue;
            std::unique_ptr<plat::OutlookFolder> found = PathNamesFolder(path, own)
                                                             ? std::move(folder)
                                                             : findInTree(path, *SubFoldersOf(*folder), own, imap,
                                                                          positions);
            if (found) {
                positions.insert(positions.begin(), i);
                return found;
            }
        } catch (const ModelFailure&) {
            // This folder cannot be examined: the walk goes on with the next.
        }
    }
    return nullptr;
}

// The folder at these positions when each one still passes the walk's tests
// and only the last names the path's folder; null otherwise, failures
// included.
std::unique_ptr<plat::OutlookFolder> folderAtPositions(const std::string& path, plat::OutlookFolders& stores,
                                                       const std::vector<int32_t>& positions,
                                                       const ImapFilter& imap)
{
    try {
        plat::OutlookFolders* level = &stores;
        std::unique_ptr<plat::OutlookFolders> below;
        std::string prefix;
        for (std::size_t step = 0; step < positions.size(); ++step) {
            std::unique_ptr<plat::OutlookFolder> folder = FolderAt(*level, positions[step]);
            std::string own;
            if (!goesInto(path, *folder, prefix, imap, own))
                return nullptr;
            if (PathNamesFolder(path, own))
                return step + 1 == positions.size() ? std::move(folder) : nullptr;
            below = SubFoldersOf(*folder);
            level = below.get();
            prefix = std::move(own);
        }
    } catch (const ModelFailure&) {
        // The walk decides.
    }
    return nullptr;
}

// The path of the last folder found and its positions. A backup saves a
// folder's messages one call after another, and each call would otherwise
// walk every folder before it again. The exports' lock guards it.
struct FoundFolder {
    std::string path;
    std::vector<int32_t> positions;
};

FoundFolder& lastFound()
{
    static FoundFolder found;
    return found;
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
    FoundFolder& last = lastFound();
    if (last.path == path) {
        if (std::unique_ptr<plat::OutlookFolder> folder = folderAtPositions(path, stores, last.positions, imap))
            return folder;
    }
    std::vector<int32_t> positions;
    std::unique_ptr<plat::OutlookFolder> folder = findInTree(path, stores, std::string(), imap, positions);
    last = folder ? FoundFolder{path, std::move(positions)} : FoundFolder{};
    return folder;
}

} // namespace outlook
