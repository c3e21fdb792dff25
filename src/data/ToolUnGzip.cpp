/*
 * Expands gzip data with zlib, from file to file or from bytes to bytes. Both ungzip overloads
 * wrap their source and destination in a read and a write callback and hand them to Expand. Expand
 * pulls chunks from a GzipReader and pushes them to the write callback until the end, a failure or
 * a cancel. The expected size only feeds the progress commands and the first reservation of
 * memory; it is not checked against the result.
 */
#include "data/ToolUnGzip.h"

#include "base/Log.h"
#include "base/Utils.h"
#include "data/FileIO.h"

#include <cerrno>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kChunk = 131072;

// Reads the expansion of a gzip file in chunks. Bytes after the last complete
// member are ignored unless they start another member.
class GzipReader {
public:
    using Source = std::function<int64_t(void*, size_t)>;
    // Keeps a reference to the source, not a copy, so the caller's function object must outlive
    // the reader.
    explicit GzipReader(const Source& in) : m_in(in), m_buf(kChunk)
    {
        // 15 is the largest window, 32 KiB; adding 16 makes zlib accept the gzip wrapper only, so
        // zlib-wrapped or raw deflate data come out as Invalid.
        m_ok = inflateInit2(&m_z, 15 + 16) == Z_OK;
    }
    ~GzipReader() { inflateEnd(&m_z); }

    enum Result { Data, End, Invalid, ReadError };

    // Fills `out` with up to `size` bytes; `got` tells how many.
    Result Read(unsigned char* out, size_t size, size_t& got)
    {
        got = 0;
        if (!m_ok)
            return Invalid;
        m_z.next_out = out;
        m_z.avail_out = static_cast<uInt>(size);
        while (m_z.avail_out > 0 && !m_ended) {
            if (m_z.avail_in == 0 && !Refill())
                return ReadError;
            // Still nothing after a refill means the source is at its end. m_memberDone starts
            // false, so an empty source is Invalid too.
            if (m_z.avail_in == 0) {
                if (!m_memberDone)
                    return Invalid;   // the data stop inside a member, or there are none
                m_ended = true;
                break;
            }
            if (m_memberDone) {
                if (!NextMemberFollows()) {
                    m_ended = true;
                    break;
                }
                // The reset leaves next_in and avail_in alone, so the next member is read on from
                // the same buffer.
                inflateReset(&m_z);
                m_memberDone = false;
            }
            // Z_BUF_ERROR only means that no progress was possible with the current buffers; the
            // loop then refills the input or stops on a full output.
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                m_memberDone = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR)
                return Invalid;
        }
        // Set on this path only: after Invalid or ReadError `got` stays 0, and what was expanded
        // in that call is dropped.
        got = size - m_z.avail_out;
        return got > 0 ? Data : End;
    }

private:
    bool Refill()
    {
        const int64_t n = m_in(m_buf.data(), m_buf.size());
        if (n < 0)
            return false;
        m_z.next_in = m_buf.data();
        m_z.avail_in = static_cast<uInt>(n);
        return true;
    }

    // Another member starts with the gzip magic; anything else is trailing
    // bytes that gzip ignores too.
    bool NextMemberFollows()
    {
        // Read has already handled an empty buffer, so exactly one byte is left here.
        if (m_z.avail_in < 2) {
            // Keep the one byte left and read on, so a magic split across two
            // chunks is still seen.
            const unsigned char first = *m_z.next_in;
            m_buf[0] = first;
            const int64_t n = m_in(m_buf.data() + 1, m_buf.size() - 1);
            if (n <= 0)
                return false;
            m_z.next_in = m_buf.data();
            m_z.avail_in = static_cast<uInt>(n + 1);
        }
        return m_z.next_in[0] == 0x1f && m_z.next_in[1] == 0x8b;
    }

    const Source& m_in;
    z_stream m_z{};
    std::vector<unsigned char> m_buf;
    bool m_ok = false;
    bool m_memberDone = false;
    bool m_ended = false;
};

void LogError(const QString& text)
{
    LogText(1, QStringLiteral("-Error-C_RJToolUnGzip::ungzip() > ") + text);
}

} // namespace

bool C_RJToolUnGzip::ungzip(const QString& source, const QString& destination, int64_t expectedSize)
{
    m_expectedSize = expectedSize;
    m_writeError = 0;
    // Done before the source is opened, so an older destination is gone even when that opening
    // fails.
    if (FileExists(destination))
        RemoveFile(destination);

    C_RJInputFile in;
    if (!in.Open(source)) {
        LogText(2, QStringLiteral("C_RJToolUnGzip::ungzip() > Impossible d'ouvrir ") + source);
        return false;
    }
    C_RJOutputFile out;
    if (!out.Open(destination)) {
        // Taken before logging, which could change errno.
        m_writeError = errno;
        LogError(QStringLiteral("Impossible d'ouvrir ") + destination);
        return false;
    }
    const auto write = [&](const unsigned char* data, size_t n) {
        if (out.Write(data, n))
            return true;
        m_writeError = errno;
        LogError(QStringLiteral("Impossible d'écrire dans ") + destination);
        return false;
    };
    if (!Expand([&](void* buffer, size_t size) { return in.Read(buffer, size); }, write, source))
        return false;
    // Reached only after the whole source has expanded; every earlier return leaves the output
    // uncommitted.
    if (!out.Commit()) {
        m_writeError = errno;
        LogError(QStringLiteral("Impossible d'écrire dans ") + destination);
        return false;
    }
    return true;
}

C_RJToolUnGzip::E_Result C_RJToolUnGzip::ungzip(const QByteArray& source, QByteArray& destination,
                                                int64_t expectedSize, qint64 limit, const QString& name)
{
    m_expectedSize = expectedSize;
    destination.clear();
    // The limit caps the reservation: with 1000 bytes expected it is 132072, or 100000 if that is
    // the limit.
    destination.reserve(qsizetype(qMin<qint64>(limit, qMax<int64_t>(expectedSize, 0) + qint64(kChunk))));
    qsizetype at = 0;
    const auto read = [&](void* buffer, size_t size) {
        const qsizetype n = qMin(qsizetype(size), source.size() - at);
        std::memcpy(buffer, source.constData() + at, size_t(n));
        at += n;
        return int64_t(n);
    };
    bool tooLarge = false;
    const auto write = [&](const unsigned char* data, size_t n) {
        // Tested before appending, so the destination never exceeds the limit, and exactly the
        // limit is accepted. With a limit of 200000, a first chunk of 131072 is kept and a second
        // full one is refused.
        tooLarge = destination.size() + qint64(n) > limit;
        if (!tooLarge)
            destination.append(reinterpret_cast<const char*>(data), qsizetype(n));
        return !tooLarge;
    };
    if (Expand(read, write, name))
        return E_Result::Done;
    // Expand returns false for every kind of stop; the flag singles out the limit.
    return tooLarge ? E_Result::TooLarge : E_Result::Failed;
}

bool C_RJToolUnGzip::Expand(const std::function<int64_t(void*, size_t)>& read,
                            const std::function<bool(const unsigned char*, size_t)>& write, const QString& name)
{
    GzipReader reader(read);
    std::vector<unsigned char> buffer(kChunk);
    uint64_t written = 0;
    for (;;) {
        // Looked at once per chunk; a cancel ends the expansion without a log line.
        if (IsCancelled())
            return false;
        size_t n = 0;
        const GzipReader::Result result = reader.Read(buffer.data(), buffer.size(), n);
        if (result == GzipReader::Invalid) {
            LogError(QStringLiteral("Données compressées invalides : ") + name);
            return false;
        }
        if (result == GzipReader::ReadError) {
            LogError(QStringLiteral("Erreur de lecture ") + name);
            return false;
        }
        if (n > 0 && !write(buffer.data(), n))
            return false;
        written += n;
        // Also sent on the final empty read, so 300000 bytes report 131072, 262144, 300000 and
        // 300000 again.
        SendProgress(CMD_PROGRESS_GUNZIP, written, static_cast<uint64_t>(m_expectedSize));
        if (result == GzipReader::End)
            return true;
    }
}
