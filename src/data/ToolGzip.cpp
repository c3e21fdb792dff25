#include "data/ToolGzip.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"

#include <zlib.h>

#include <vector>

namespace {

constexpr size_t kChunk = 131072;

void LogError(const QString& text) { LogText(1, QStringLiteral("-Error-gzip - ") + text); }

// A deflate stream that writes the gzip format into an output file.
class GzipWriter {
public:
    GzipWriter() : m_out(kChunk)
    {
        m_ok = deflateInit2(&m_z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) == Z_OK;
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
