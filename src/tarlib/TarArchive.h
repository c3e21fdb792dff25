#pragma once

#include "tarlib/TarFile.h"
#include "tarlib/TarRecord.h"

#include <memory>
#include <string>

// Reads an archive entry by entry. The archive is held with a shared lock, so
// a writer elsewhere cannot change it meanwhile. Errors raise TarError.
class TTarArchive {
public:
    explicit TTarArchive(const std::string& path);

    void Rewind();
    // Reads the next header into rec, from where the blocks of the previous
    // entry end, whatever of its data was read (an extraction cut short by a
    // failed write included). False at a zero block, a short block or a size
    // beyond 63 bits.
    bool NextEntry(TTarDirRec& rec);
    // Copies the pending data of the current entry. An archive that ends
    // before the data does, or an output that cannot be written, raises
    // TarError.
    void ExtractToStream(TTarFile& out);
    // Writes the pending data to a new file in the folder of `path` that takes
    // the name `path` only once it is complete; on failure `path` is left as
    // it was and nothing else remains.
    void ExtractToFile(const std::string& path);
    // The same with `path` relative to the open folder `folder`.
    void ExtractToFileAt(int folder, const std::string& path);
    // Writes the pending data to a descriptor the caller opened, at its position.
    void ExtractToDescriptor(int fd);

private:
    TTarFile m_file;
    std::unique_ptr<char[]> m_copy;   // one chunk of entry data on its way out
    int64_t m_pending = 0;
    int64_t m_next = 0; // where the next header starts
};
