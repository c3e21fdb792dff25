#include "data/ToolCRC.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"

#include <zlib.h>

#include <vector>

namespace {

constexpr size_t kChunk = 65536;

void LogReadError(const QString& path)
{
    LogText(1, QStringLiteral("-Error-Impossible d'ouvrir ") + path + QStringLiteral(" en lecture pour calcul CRC32"));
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
    uLong crc = crc32(0L, Z_NULL, 0);
    uint64_t done = 0;
    for (;;) {
        const int64_t n = in.Read(buffer.data(), buffer.size());
        if (n < 0) {
            LogReadError(path);
            return QString();
        }
        if (n == 0)
            break;
        if (IsCancelled())
            return QString();
        crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
        done += static_cast<uint64_t>(n);
        if (progress)
            SendProgress(CMD_PROGRESS_CRC, done, static_cast<uint64_t>(size));
    }
    return QStringLiteral("$%1").arg(static_cast<qulonglong>(crc), 8, 16, QLatin1Char('0')).toUpper();
}
