#pragma once

#include "outlook/ModelCalls.h"

#include <memory>
#include <string>

namespace outlook {

// The direct sub-folder of that exact name replaces the folder: true; false
// when there is none.
bool FindSubfolder(std::unique_ptr<plat::OutlookFolder>& folder, const std::string& name);

// The folder at the end of the path ('/' or '\' between names, those at both
// ends ignored), created where missing: the first name must be the first
// store's, else null and nothing is created. A folder made before a later
// failure stays.
std::unique_ptr<plat::OutlookFolder> OpenOrCreateFolderPath(const std::string& path, OutlookSession& session);

} // namespace outlook
