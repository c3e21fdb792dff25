#pragma once

// Outlook folder paths: the callers separate names with '/' or '\'; the
// folder walks build each folder's prefix as "\" and each name from its
// store's down to it; Outlook's FolderPath is "\\" and the same names.
// Names compare exactly, byte for byte in UTF-8.

#include <string>
#include <vector>

namespace outlook {

std::string WithBackslashes(std::string path);
// The pieces between separators, in order; an empty piece is kept, and a text
// without a separator is one piece.
std::vector<std::string> SplitWide(const std::string& text, char separator);
// Without the '\' at its start and at its end.
std::string TrimSeparators(const std::string& path);
// The names of a caller's folder path, the separators at both ends ignored.
std::vector<std::string> FolderPathSegments(const std::string& path);
// What stands after the first two characters of a FolderPath and before the
// next '\': the store of a folder inside one, "" for a store's own path.
std::string StorePart(const std::string& folderPath);

// The path names the folder of this prefix: the prefix itself, or the prefix
// with a '\' before and after it.
bool PathNamesFolder(const std::string& path, const std::string& prefix);
// The path names that folder or one below it, so the walk must go in.
bool PathReaches(const std::string& path, const std::string& prefix);

} // namespace outlook
