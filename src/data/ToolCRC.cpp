/*
 * Computes a CRC-32 in 64 KiB chunks, over a file or over bytes in memory, and returns it as text.
 * Both ways carry the running sum from one chunk into the next, so the chunk size does not change
 * the result, and both format it with CrcText.
 */
#include "data/ToolCRC.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"

#include <libdeflate.h>

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kChunk = 65536;

void LogReadError(const QString& path)
{
    LogText(1, QStringLiteral("-Error-Impossible d'ouvrir ") + path + QStringLiteral(" en lecture pour calcul CRC32"));
}

QString CrcText(uint32_t crc)
{
    // Padded with zeros on the left: 0x1A2B becomes "$00001A2B". An empty file has the sum 0 and
    // gives "$00000000", which differs from the "0" of a missing file.
    return QStringLiteral("$%1").arg(static_cast<qulonglong>(crc), 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString C_RJToolCRC::CRC(const QString& path, bool progress)
{
    if (!FileExists(path))
        return QStringLiteral("0");
    qint64 size = 0;
    C_RJInputFile in;
    if (!in.Open(path) || !FileSize(path, size)) {
        LogReadError(path);
        return QString();
    }
    std::vector<unsigned char> buffer(kChunk);
    // libdeflate's CRC-32 (the same sums as zlib's) uses the carry-less
    // multiply of the processor where there is one.
    uint32_t crc = 0;
    uint64_t done = 0;
    const E_ReadEnd end = ReadChunks(in, buffer.data(), buffer.size(), [&](size_t n) {
        crc = libdeflate_crc32(crc, buffer.data(), n);
        done += n;
        if (progress)
            SendProgress(CMD_PROGRESS_CRC, done, static_cast<uint64_t>(size));
        return true;
    });
    if (end == E_ReadEnd::ReadError)
        LogReadError(path);
    // Every early end gives a null text, but only a read error is logged.
    if (end != E_ReadEnd::End)
        return QString();
    return CrcText(crc);
}

QString C_RJToolCRC::CRC(const QByteArray& bytes, bool progress)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    uint32_t crc = 0;
    // In the chunks a file is read in, for the same progress.
    for (size_t done = 0; done < size;) {
        // Looked for before each chunk, so an empty array returns its sum even after a cancel.
        if (IsCancelled())
            return QString();
        const size_t n = std::min(kChunk, size - done);
        crc = libdeflate_crc32(crc, data + done, n);
        done += n;
        if (progress)
            SendProgress(CMD_PROGRESS_CRC, done, size);
    }
    return CrcText(crc);
}
