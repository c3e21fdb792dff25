#pragma once

#include <stdexcept>
#include <string>

namespace outlook {

struct ListFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A list file for the caller: removed when it exists, created anew, then
// filled with lines of UTF-8 text, each ending with CR LF, and no byte-order
// mark. A file that cannot be created or written throws ListFileError; what
// was written until then stays.
class ListFile {
public:
    explicit ListFile(const std::string& path);
    ~ListFile();
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;

    void WriteLine(const std::string& line);
    void Close();

private:
    void Flush();

    int m_fd = -1;
    std::string m_pending;
};

} // namespace outlook
