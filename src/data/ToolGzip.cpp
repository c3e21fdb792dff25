#include "data/ToolGzip.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"

#include <QFile>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr size_t kChunk = 131072;

void LogError(const QString& text) { LogText(1, QStringLiteral("-Error-gzip - ") + text); }

bool ReadWhole(const QString& source, QByteArray& bytes)
{
    bool opened = false;
    if (ReadRunFile(source, bytes, &opened))
        return true;
    LogError((opened ? QStringLiteral("Erreur de lecture ") : QStringLiteral("Impossible d'ouvrir ")) + source);
    return false;
}

// A deflate stream that writes the gzip format into an output file.
class GzipWriter {
public:
    GzipWriter() : m_out(kChunk)
    {
        m_ok = deflateInit2(&m_z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipWriter() { deflateEnd(&m_z); }
    bool IsReady() const { return m_ok; }

    bool Write(C_RJOutputFile& file, const char* data, size_t size, bool finish)
    {
        m_z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        m_z.avail_in = static_cast<uInt>(size);
        int rc;
        do {
            m_z.next_out = m_out.data();
            m_z.avail_out = static_cast<uInt>(m_out.size());
            rc = deflate(&m_z, finish ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                return false;
            const size_t produced = m_out.size() - m_z.avail_out;
            if (produced > 0 && !file.Write(m_out.data(), produced))
                return false;
        } while (m_z.avail_out == 0 || (finish && rc != Z_STREAM_END));
        return true;
    }

private:
    z_stream m_z{};
    std::vector<Bytef> m_out;
    bool m_ok = false;
};

} // namespace

bool C_RJToolGzip::gzip(const QString& source, const QString& destination, bool progress)
{
    if (FileExists(destination))
        RemoveFile(destination);
    qint64 total = 0;
    FileSize(source, total);
    if (total < kWholeSize)
        return gzipWhole(source, destination, progress);

    C_RJInputFile in;
    if (!in.Open(source)) {
        LogError(QStringLiteral("Impossible d'ouvrir ") + source);
        return false;
    }
    C_RJOutputFile out;
    if (!out.Open(destination)) {
        LogError(QStringLiteral("Impossible d'ouvrir ") + destination);
        return false;
    }
    GzipWriter writer;
    if (!writer.IsReady())
        return false;

    std::vector<char> buffer(kChunk);
    uint64_t done = 0;
    const E_ReadEnd end = ReadChunks(in, buffer.data(), buffer.size(), [&](size_t n) {
        if (!writer.Write(out, buffer.data(), n, false)) {
            LogError(QStringLiteral("Impossible d'écrire dans ") + destination);
            return false;
        }
        done += n;
        if (progress)
            SendProgress(CMD_PROGRESS_GZIP, done, static_cast<uint64_t>(total));
        return true;
    });
    if (end == E_ReadEnd::ReadError)
        LogError(QStringLiteral("Erreur de lecture ") + source);
    if (end != E_ReadEnd::End)
        return false;
    if (!writer.Write(out, nullptr, 0, true) || !out.Commit()) {
        LogError(QStringLiteral("Impossible d'écrire dans ") + destination);
        return false;
    }
    return true;
}

// The progress of gzip over a file of `total` bytes: one command per chunk read.
void C_RJToolGzip::SendChunkProgress(uint64_t total)
{
    for (uint64_t done = 0; done < total;) {
        done = std::min<uint64_t>(done + kChunk, total);
        SendProgress(CMD_PROGRESS_GZIP, done, total);
    }
}

bool C_RJToolGzip::Deflate(const QByteArray& plain, QByteArray& packed)
{
    // As in the stream, a cancel is looked for before each chunk read.
    if (!plain.isEmpty() && IsCancelled())
        return false;
    if (m_whole.Compress(plain, packed))
        return true;
    LogError(QStringLiteral("Impossible de compresser"));
    return false;
}

// The source and its compressed form in memory: one read.
bool C_RJToolGzip::gzipWhole(const QString& source, const QString& destination, bool progress)
{
    QByteArray plain, packed;
    if (!ReadWhole(source, plain) || !Deflate(plain, packed))
        return false;
    if (!WriteRunFile(destination, packed)) {
        LogError(QStringLiteral("Impossible d'écrire dans ") + destination);
        return false;
    }
    if (progress)
        SendChunkProgress(static_cast<uint64_t>(plain.size()));
    return true;
}

bool C_RJToolGzip::gzipToBytes(const QString& source, QByteArray& packed, bool progress)
{
    QByteArray plain;
    return ReadWhole(source, plain) && gzipBytes(plain, packed, progress);
}

bool C_RJToolGzip::gzipBytes(const QByteArray& plain, QByteArray& packed, bool progress)
{
    if (!Deflate(plain, packed))
        return false;
    if (progress)
        SendChunkProgress(static_cast<uint64_t>(plain.size()));
    return true;
}

namespace {

using Compressor = std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)>;

// The bit offsets of the last deflate block's header in `stream` and of the
// stream's end, found by inflating it block by block.
bool FindLastBlock(const std::vector<unsigned char>& stream, size_t& lastHeader, size_t& end)
{
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    std::vector<unsigned char> sink(C_RJToolGzip::kBlockSize);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    lastHeader = 0;
    int rc;
    do {
        z.next_out = sink.data();
        z.avail_out = static_cast<uInt>(sink.size());
        rc = inflate(&z, Z_BLOCK);
        // Stopped after an end-of-block code: the next header, or after the
        // final block the stream's end, starts here.
        if (rc == Z_OK && (z.data_type & 128) != 0) {
            const size_t at = 8 * (stream.size() - z.avail_in) - (z.data_type & 7);
            if ((z.data_type & 64) != 0)
                end = at;
            else
                lastHeader = at;
        }
    } while (rc == Z_OK);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// One block of gzipBlocks: raw deflate at level 9. libdeflate has no
// dictionary and always ends on a final block; in every block but the last,
// that block's final bit is cleared and an empty stored block brings the
// stream to a byte boundary, as zlib's sync flush does, so that the blocks
// join into one stream.
bool DeflateBlock(libdeflate_compressor* compressor, const unsigned char* data, size_t size, bool last,
                  std::vector<unsigned char>& out)
{
    out.resize(libdeflate_deflate_compress_bound(compressor, size));
    out.resize(libdeflate_deflate_compress(compressor, data, size, out.data(), out.size()));
    if (out.empty())
        return false;
    if (last)
        return true;
    size_t lastHeader = 0, end = 0;
    if (!FindLastBlock(out, lastHeader, end))
        return false;
    out[lastHeader / 8] &= static_cast<unsigned char>(~(1u << (lastHeader % 8)));
    // The stored block's three header bits and the padding after them are
    // zeros, in the last byte's spare bits and one more byte where they lack.
    out.resize((end + 3 + 7) / 8);
    if (end % 8 != 0)
        out[end / 8] &= static_cast<unsigned char>((1u << (end % 8)) - 1);
    out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}

void PutLittleEndian(QByteArray& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

bool C_RJToolGzip::gzipBlocks(const QByteArray& plain, const QString& destination, bool progress, int threads)
{
    if (FileExists(destination))
        RemoveFile(destination);
    const auto* data = reinterpret_cast<const unsigned char*>(plain.constData());
    const size_t size = static_cast<size_t>(plain.size());
    const size_t blocks = std::max<size_t>(1, (size + kBlockSize - 1) / kBlockSize);
    std::vector<std::vector<unsigned char>> packed(blocks);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        const Compressor compressor(libdeflate_alloc_compressor(9), &libdeflate_free_compressor);
        for (size_t k = next++; k < blocks && !failed; k = next++) {
            const size_t offset = k * kBlockSize;
            const size_t length = std::min(kBlockSize, size - std::min(size, offset));
            if (!compressor || IsCancelled() ||
                !DeflateBlock(compressor.get(), data + offset, length, k + 1 == blocks, packed[k]))
                failed = true;
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min<int>(threads, int(blocks)); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failed)
        return false;

    // zlib's own header for level 9: no name, no time, "maximum compression", Unix.
    QByteArray bytes("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    for (const std::vector<unsigned char>& block : packed)
        bytes.append(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
    PutLittleEndian(bytes, libdeflate_crc32(0, data, size));
    PutLittleEndian(bytes, static_cast<uint32_t>(size));
    if (!WriteRunFile(destination, bytes)) {
        LogError(QStringLiteral("Impossible d'écrire dans ") + destination);
        return false;
    }
    if (progress)
        SendChunkProgress(size);
    return true;
}
