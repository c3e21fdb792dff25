#pragma once

#include "data/FileTool.h"
#include "data/WholeGzip.h"

#include <QByteArray>
#include <QString>

// Compresses a file into the gzip format at the highest level.
class C_RJToolGzip : public C_RJFileTool {
public:
    // True when the destination holds the compressed source. With `progress`,
    // sends CMD_PROGRESS_GZIP (bytes read, source size) after each chunk.
    // A file below kWholeSize is compressed whole in memory by the library
    // faster for its bytes (C_RJWholeGzip), a larger one streamed through zlib.
    bool gzip(const QString& source, const QString& destination, bool progress);
    // The same for a source up to kWholeLimit, compressed whole into `packed`
    // instead of a file.
    bool gzipToBytes(const QString& source, QByteArray& packed, bool progress);
    // The same for bytes up to kWholeLimit already in memory.
    bool gzipBytes(const QByteArray& plain, QByteArray& packed, bool progress);
    // Bytes compressed into a file in blocks of kBlockSize on `threads`
    // threads (libdeflate, level 9): each block is compressed on its own and
    // ends on a byte boundary, so the result is one gzip member whose bytes
    // do not depend on the number of threads.
    bool gzipBlocks(const QByteArray& plain, const QString& destination, bool progress, int threads);

    // Small enough that a package of small items, often under 1 MiB, is
    // shared among the threads.
    static constexpr size_t kBlockSize = 1 << 17;
    static constexpr qint64 kWholeSize = 1048576;
    // The largest source worth holding in memory twice, plain and compressed.
    static constexpr qint64 kWholeLimit = 4 * kWholeSize;

private:
    bool Deflate(const QByteArray& plain, QByteArray& packed);
    bool gzipWhole(const QString& source, const QString& destination, bool progress);
    void SendChunkProgress(uint64_t total);

    C_RJWholeGzip m_whole;
};
