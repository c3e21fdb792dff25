#pragma once

// The files and folders the contacts exports work with, all private to the
// user: folders 0700, files 0600.

#include <optional>
#include <string>

namespace outlook {

// A caller's root folder ending with '/'; none when it is empty or relative,
// as files would then land below the current directory.
std::optional<std::string> RootFolder(const std::string& root);

// Creates the folder and its missing parents; true when it is a folder now.
bool MakeFolders(const std::string& folder);
// Creates or replaces the file with the bytes.
bool WritePrivateFile(const std::string& path, const std::string& bytes);
std::optional<std::string> ReadWholeFile(const std::string& path);
bool IsRegularFile(const std::string& path);
// Removes the folder with everything in it without following links; refuses
// "" and "/". True when nothing is left of it.
bool DeleteTree(const std::string& folder);

// Removes a file or a folder tree when the scope ends.
class RemovedAtEnd {
public:
    explicit RemovedAtEnd(std::string path) : m_path(std::move(path)) {}
    ~RemovedAtEnd();
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

private:
    const std::string m_path;
};

} // namespace outlook
