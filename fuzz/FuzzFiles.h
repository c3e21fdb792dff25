#pragma once

// Files for fuzz targets that work on paths: one private folder per process,
// made by the target's LLVMFuzzerInitialize and removed when the process ends.

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz_files {

inline int RemoveEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

// Held apart from FuzzFolder's string, which static destruction ends first.
inline char* folderAtExit = nullptr;
inline void RemoveFolder()
{
    ::nftw(folderAtExit, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// $TMPDIR when set, else the memory file system when there is one: the
// program syncs the files it writes atomically, which on a busy disk takes
// far longer than the work on the input.
inline std::string Root()
{
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
        return tmp;
    return ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
}

} // namespace fuzz_files

// A folder of its own, made on the first call.
inline const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        std::string pattern = fuzz_files::Root() + "/fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        fuzz_files::folderAtExit = ::strdup(pattern.c_str());
        std::atexit(fuzz_files::RemoveFolder);
        return pattern;
    }();
    return folder;
}

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    // A fresh file each time: ext4 writes a truncated file back to disk when
    // it closes, which would slow every run down to the disk's pace.
    std::remove(path.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// The whole file, or nothing when it cannot be read.
inline std::string ReadFuzzFile(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}
