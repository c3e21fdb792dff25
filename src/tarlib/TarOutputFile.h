#pragma once

#include "tarlib/TarFile.h"

#include <string>

// The file that one entry is extracted to. It is written without a name where
// the file system allows (else under a temporary name) and appears at its
// path only by Commit, once complete: a new name is linked in directly, an
// existing file or link is replaced by a rename. Anything not committed is
// removed, so the path keeps what it held before.
class TTarOutputFile {
public:
    // path: relative to the open folder `at` (AT_FDCWD: an ordinary path).
    TTarOutputFile(int at, const std::string& path);
    ~TTarOutputFile();
    TTarOutputFile(const TTarOutputFile&) = delete;
    TTarOutputFile& operator=(const TTarOutputFile&) = delete;

    TTarFile& File() { return m_file; }
    void Commit();

private:
    bool LinkUnnamedAs(const std::string& name);

    int m_at;
    std::string m_path;
    std::string m_temporary;   // the name to remove when not committed
    TTarFile m_file;
    bool m_unnamed = false;
};
