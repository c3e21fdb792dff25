#include "tarlib/TarArchive.h"

#include "tarlib/TarError.h"
#include "tarlib/TarOutputFile.h"


namespace {

uint64_t PaddingAfter(uint64_t size) { return (kTarBlock - size % kTarBlock) % kTarBlock; }

} // namespace

TTarArchive::TTarArchive(const std::string& path)
    : m_file(TTarFile::OpenArchive(path)), m_copy(new char[TTarFile::kBufferSize])
{
}

void TTarArchive::Rewind()
{
    m_file.Rewind();
    m_pending = 0;
}

bool TTarArchive::NextEntry(TTarDirRec& rec)
{
    if (m_pending > 0) {
        const uint64_t pending = static_cast<uint64_t>(m_pending);
        m_file.Skip(pending);
        m_file.Skip(PaddingAfter(pending));
        m_pending = 0;
    }
    const int64_t pos = m_file.Position();
    unsigned char block[kTarBlock];
    if (m_file.Read(block, kTarBlock) < kTarBlock || block[0] == 0)
        return false;
    TTarDirRec next;
    if (!ParseTarHeader(block, pos, next))
        return false;
    rec = std::move(next);
    m_pending = TarKindHasData(rec.Kind) ? rec.Size : 0;
    return true;
}

void TTarArchive::ExtractToStream(TTarFile& out)
{
    if (m_pending <= 0)
        return;
    const uint64_t size = static_cast<uint64_t>(m_pending);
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
    m_file.Skip(PaddingAfter(size));
}

void TTarArchive::ExtractToFile(const std::string& path)
{
    TTarOutputFile out(path);
    ExtractToStream(out.File());
    out.Commit();
}

void TTarArchive::ExtractToDescriptor(int fd)
{
    TTarFile out = TTarFile::OutputFromDescriptor(fd);
    ExtractToStream(out);
    out.Close();
}
