#pragma once

#include <optional>
#include <string>

// Path rules of the tar library: '/' separates, a folder path ends with '/',
// '\' is an ordinary name character.
namespace tarlib {

// Everything up to and including the last '/'; "" when there is none.
std::string FolderPart(const std::string& path);
std::string NamePart(const std::string& path);
std::string WithTrailingSlash(const std::string& path);

// Something that is not a folder is there (links followed).
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// Where an archive entry may be written inside `realTarget` (a resolved
// folder path without trailing '/'): the resolved parent folder plus the
// entry's last segment. Nothing for an empty or absolute name, a ".."
// segment, a name without a last segment, or a parent that is missing or
// resolves outside the target.
std::optional<std::string> EntryDestination(const std::string& realTarget, const std::string& name);

std::optional<std::string> RealPath(const std::string& path);

} // namespace tarlib
