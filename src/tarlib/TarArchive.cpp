/*
 * Walks an archive header by header and copies the data of the current entry to a stream, a file
 * or a descriptor. NextEntry comes first: it sets m_pending, the bytes still to copy, and m_next,
 * the offset of the following header. The extractions all go through ExtractToStream, which uses
 * up m_pending, so extracting the same entry twice copies its data once.
 */
#include "tarlib/TarArchive.h"

#include "tarlib/TarError.h"
#include "tarlib/TarOutputFile.h"

#include <fcntl.h>

#include <limits>

namespace {

// The outer modulo turns a full block of padding into none: with 512-byte blocks, 1000 gives 24
// and 1024 gives 0.
uint64_t PaddingAfter(uint64_t size) { return (kTarBlock - size % kTarBlock) % kTarBlock; }

// Where the blocks of an entry whose header starts at `pos` end; past the
// largest offset the end of the file.
int64_t EndOfEntry(int64_t pos, uint64_t data)
{
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    const uint64_t blocks = kTarBlock + data + PaddingAfter(data);
    // Compared by subtraction, since pos + blocks could overflow.
    if (blocks > limit - static_cast<uint64_t>(pos))
        return std::numeric_limits<int64_t>::max();
    return pos + static_cast<int64_t>(blocks);
}

} // namespace

TTarArchive::TTarArchive(const std::string& path)
    : m_file(TTarFile::OpenArchive(path)), m_copy(new char[TTarFile::kBufferSize])
{
}

void TTarArchive::Rewind()
{
    m_file.Rewind();
    m_pending = 0;
    m_next = 0;
}

bool TTarArchive::NextEntry(TTarDirRec& rec)
{
    m_pending = 0;
    if (m_file.Position() < m_next)
        m_file.Skip(static_cast<uint64_t>(m_next - m_file.Position()));
    const int64_t pos = m_file.Position();
    unsigned char block[kTarBlock];
    // The length is tested first, so block[0] is not read uninitialized.
    if (m_file.Read(block, kTarBlock) < kTarBlock || block[0] == 0)
        return false;
    TTarDirRec next;
    if (!ParseTarHeader(block, pos, next))
        return false;
    rec = std::move(next);
    m_pending = TarKindHasData(rec.Kind) ? rec.Size : 0;
    m_next = EndOfEntry(pos, static_cast<uint64_t>(m_pending));
    return true;
}

void TTarArchive::ExtractToStream(TTarFile& out)
{
    if (m_pending <= 0)
        return;
    const uint64_t size = static_cast<uint64_t>(m_pending);
    // Cleared before the copy; after a failure NextEntry still finds the next header through
    // m_next.
    m_pending = 0;
    uint64_t left = size;
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, TTarFile::kBufferSize));
        const size_t got = m_file.Read(m_copy.get(), want);
        out.Write(m_copy.get(), got);
        if (got < want)
            throw TarError("the archive ends inside an entry");
        left -= got;
    }
}

void TTarArchive::ExtractToFile(const std::string& path)
{
    ExtractToFileAt(AT_FDCWD, path);
}

void TTarArchive::ExtractToFileAt(int folder, const std::string& path)
{
    TTarOutputFile out(folder, path);
    ExtractToStream(out.File());
    out.Commit();
}

void TTarArchive::ExtractToDescriptor(int fd)
{
    // A duplicate is closed below; the caller's descriptor stays open with its offset advanced.
    TTarFile out = TTarFile::OutputFromDescriptor(fd);
    ExtractToStream(out);
    out.Close();
}
