/*
 * Writes an archive front to back. The append methods find out an entry's size and time and hand
 * over to AppendData, which writes the header, the data and the padding to a full block. The
 * header carries the size and goes out first, so the announced length has to be kept even when the
 * source runs short. Close adds the end block once, unless WriteEndBlock already did.
 */
#include "tarlib/TarWriter.h"

#include "tarlib/TarError.h"

#include <sys/stat.h>

TTarWriter::TTarWriter(const std::string& path)
    : m_file(TTarFile::CreateArchive(path)), m_copy(new char[TTarFile::kBufferSize])
{
}

TTarWriter::TTarWriter(TTarFile archive) : m_file(std::move(archive)), m_copy(new char[TTarFile::kBufferSize]) {}

TTarWriter::~TTarWriter()
{
    try {
        Close();
    } catch (const TarError&) {
        // Close reports failures to callers that ask; a destructor cannot.
    }
}

void TTarWriter::AppendFile(const std::string& path, const std::string& entryName)
{
    TTarFile source = TTarFile::OpenSource(path);
    AppendOpenFile(source, entryName.empty() ? path : entryName);
}

void TTarWriter::AppendOpenFile(TTarFile& source, const std::string& entryName)
{
    const struct stat st = source.Stat();
    AppendData(source, entryName, st.st_mtim.tv_sec, st.st_size, static_cast<uint16_t>(st.st_mode & 0777));
}

void TTarWriter::AppendStream(TTarFile& source, const std::string& entryName, int64_t mtime)
{
    // Only what lies after the current position counts; a position at or past the end gives an
    // empty entry.
    const int64_t length = source.Stat().st_size;
    AppendData(source, entryName, mtime, length > source.Position() ? length - source.Position() : 0, 0777);
}

void TTarWriter::AppendData(TTarFile& source, const std::string& entryName, int64_t mtime, int64_t size,
                            uint16_t permissions)
{
    WriteTarHeader(m_file, RegularEntry(entryName, size, mtime, permissions));

    uint64_t left = static_cast<uint64_t>(size);
    while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, TTarFile::kBufferSize));
        const size_t got = source.Read(m_copy.get(), want);
        m_file.Write(m_copy.get(), got);
        left -= got;
        if (got < want)
            break;
    }
    // 1000 bytes leave 488 in the last block, so 24 zeros follow; the outer modulo turns 512 into
    // 0 for a size of 1024.
    const uint64_t padding = (kTarBlock - static_cast<uint64_t>(size) % kTarBlock) % kTarBlock;
    // `left` is non-zero only after a short read. The zeros go out before the exception, so a
    // later entry still starts on a block boundary.
    m_file.WriteZeros(static_cast<size_t>(left + padding));
    if (left > 0)
        throw TarError("the file " + entryName + " shrank while it was added");
}

void TTarWriter::WriteEndBlock()
{
    m_file.WriteZeros(kTarBlock);
    m_ended = true;
}

void TTarWriter::Close()
{
    if (!m_file.IsOpen())
        return;
    if (!m_ended)
        WriteEndBlock();
    m_file.Close();
}

TTarDirRec RegularEntry(const std::string& entryName, int64_t size, int64_t mtime, uint16_t permissions)
{
    TTarDirRec rec;
    rec.Name = entryName;
    rec.Size = size;
    rec.MTime = mtime;
    rec.Permissions = permissions;
    rec.Kind = tkRegular;
    rec.CheckSumOk = true;
    rec.Magic = "ustar";
    return rec;
}

int64_t FileLastWriteTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return st.st_mtim.tv_sec;
}
