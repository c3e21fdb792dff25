#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A file descriptor used either for reading or for writing, with a 64 KiB
// buffer for archives; files to add and extracted files are copied in large
// chunks and go unbuffered. Every failed system call raises TarError; Close reports a failed
// flush or close, the destructor only releases the descriptor.
class TTarFile {
public:
    static constexpr size_t kBufferSize = 1 << 16;

    // Opens an archive to read: a regular file, shared lock taken without waiting.
    static TTarFile OpenArchive(const std::string& path);
    // Opens a file to add: regular files only, so that a FIFO or device never blocks.
    static TTarFile OpenSource(const std::string& path);
    // Opens or creates an archive to write: the exclusive lock is taken before
    // the file is truncated, so an archive in use elsewhere stays as it is.
    static TTarFile CreateArchive(const std::string& path);
    // Creates a new file (O_EXCL) with an unused name in `folder` (ending
    // with '/', or "" for `at` itself), a path relative to the open folder
    // `at` (AT_FDCWD: an ordinary path); its name is returned in `name`.
    static TTarFile CreateTemporary(int at, const std::string& folder, std::string& name);
    // Creates a file without a name in `folder`, taken as above (O_TMPFILE);
    // a closed file when the file system cannot.
    static TTarFile CreateUnnamed(int at, const std::string& folder);
    // An unused-looking name in `folder` for a file of our own.
    static std::string TemporaryName(const std::string& folder);
    // A copy of a descriptor the caller opened, unbuffered: a source to add
    // (regular files only) or an output to extract to.
    static TTarFile SourceFromDescriptor(int fd);
    static TTarFile OutputFromDescriptor(int fd);
    // A copy of a descriptor the caller opened, as an archive to write from
    // its position, buffered like one we create.
    static TTarFile ArchiveFromDescriptor(int fd);

    TTarFile() = default;
    TTarFile(TTarFile&& other) noexcept;
    TTarFile& operator=(TTarFile&& other) noexcept;
    TTarFile(const TTarFile&) = delete;
    TTarFile& operator=(const TTarFile&) = delete;
    ~TTarFile();

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    struct stat Stat() const;

    // Reads up to n bytes; fewer only at the end of the file.
    size_t Read(void* buffer, size_t n);
    // Moves forward by n bytes without reading them; a position beyond what
    // the system can seek to reads as the end of the file.
    void Skip(uint64_t n);
    void Rewind();
    int64_t Position() const { return m_pos; }

    void Write(const void* data, size_t n);
    void WriteZeros(size_t n);
    // Flushes pending output and closes; raises TarError when either fails.
    void Close();

private:
    enum class Mode { Read, Write };
    TTarFile(int fd, Mode mode, size_t bufferSize);
    void WriteDirect(const char* data, size_t n);
    void FlushOutput();
    void Release() noexcept;

    int m_fd = -1;
    Mode m_mode = Mode::Read;
    std::unique_ptr<char[]> m_buf;
    size_t m_cap = 0;     // buffer size; 0 for an unbuffered file
    size_t m_begin = 0;   // reading: first unread byte of the buffer
    size_t m_end = 0;     // reading: end of the buffered bytes; writing: bytes pending
    int64_t m_pos = 0;    // logical position in the file
    bool m_eof = false;
};
