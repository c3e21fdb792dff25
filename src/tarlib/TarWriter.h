#pragma once

#include "tarlib/TarFile.h"
#include "tarlib/TarRecord.h"

#include <memory>
#include <string>

// Creates an archive: entries of kind '0', owner and group 0 with empty
// names, magic "ustar"; a file added keeps its permission bits (set-user and
// set-group bits left out) and its modification time, a stream gets mode
// 0777. Close (or the destructor) ends it with one zero block. Errors raise
// TarError.
class TTarWriter {
public:
    explicit TTarWriter(const std::string& path);
    // Into an archive already open for writing.
    explicit TTarWriter(TTarFile archive);
    ~TTarWriter();

    // Adds a regular file; an empty entry name stands for the path itself.
    // Raises TarOpenError, with nothing written, when the file cannot be opened.
    void AppendFile(const std::string& path, const std::string& entryName);
    // Adds an open regular file (see TTarFile::SourceFromDescriptor) from its start.
    void AppendOpenFile(TTarFile& source, const std::string& entryName);
    // Adds the bytes of `source` from its position to its end. A source that
    // yields fewer bytes than announced is padded with zeros, so the archive
    // stays well formed, and TarError is raised.
    void AppendStream(TTarFile& source, const std::string& entryName, int64_t mtime);
    void WriteEndBlock();
    // Writes the end block when missing, flushes and closes; raises on failure.
    void Close();

private:
    void AppendData(TTarFile& source, const std::string& entryName, int64_t mtime, int64_t size,
                    uint16_t permissions);

    TTarFile m_file;
    std::unique_ptr<char[]> m_copy;   // one chunk of a source on its way in
    bool m_ended = false;
};

// The record of a regular file's entry as the writer makes it.
TTarDirRec RegularEntry(const std::string& entryName, int64_t size, int64_t mtime, uint16_t permissions);

// Last-write time of a file in whole seconds (UTC); 0 when the name denotes
// nothing or a folder.
int64_t FileLastWriteTime(const std::string& path);
