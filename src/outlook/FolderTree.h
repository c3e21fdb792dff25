#pragma once

// The two walks of Outlook's folder tree, depth first and each level in
// collection order, over mail folders only and never into an IMAP account.

#include "outlook/ListFile.h"
#include "platform/OutlookModel.h"

#include <memory>
#include <string>
#include <vector>

namespace outlook {

// The IMAP test: a store named like an IMAP account, or a folder whose
// FolderPath lies in a store part named like one, belongs to that account.
// Only stores are tested by name, so that a local folder named like an
// account is still listed and found.
class ImapFilter {
public:
    explicit ImapFilter(std::vector<std::string> accountNames);
    // A property that cannot be read tests nothing.
    bool Skips(plat::OutlookFolder& folder, bool store) const;

private:
    std::vector<std::string> m_names;
};

// The lines of one level of folders and, recursively, of the levels below:
// "number|name|parent number". Every folder met takes the counter's next
// value; a folder skipped has used its number and its sub-folders use none.
// The parent's number is the counter at entry, 0 for the stores (counter 1).
// Any failure ends the walk.
void WriteFolderTree(plat::OutlookFolders& folders, ListFile& file, int32_t& counter, const ImapFilter& imap);

// The folder the path names ("\" and the names, or the same with a '\' before
// and after; see PathNamesFolder), walking from the stores: the first match in
// walk order, or null. A folder that fails while it is examined is skipped.
// The positions of the folder found are tried first at the next search of the
// same path, and kept while that folder still passes every test of the walk:
// as Outlook gives sibling folders distinct names, no other folder can match.
std::unique_ptr<plat::OutlookFolder> FindFolderByPath(const std::string& path, plat::OutlookFolders& stores,
                                                      const ImapFilter& imap);

} // namespace outlook
