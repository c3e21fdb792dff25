#pragma once

#include <QByteArray>

#include <cstddef>
#include <memory>

struct libdeflate_compressor;
struct z_stream_s;

// Compresses a buffer whole into one gzip member at level 9 with the library
// that is faster for its bytes: zlib on compressible data, libdeflate on data
// that barely compresses. The choice depends on the bytes alone, so the same
// input always gives the same member. The compressors are kept for the next
// buffer: one object per thread.
class C_RJWholeGzip {
public:
    C_RJWholeGzip();
    ~C_RJWholeGzip();
    C_RJWholeGzip(const C_RJWholeGzip&) = delete;
    C_RJWholeGzip& operator=(const C_RJWholeGzip&) = delete;

    // False when the compressor could not be made or failed.
    bool Compress(const QByteArray& plain, QByteArray& packed);

    // Whether the start of the data looks incompressible, so that libdeflate
    // takes it.
    static bool LooksIncompressible(const char* data, size_t size);

private:
    bool Libdeflate(const QByteArray& plain, QByteArray& packed);
    bool Zlib(const QByteArray& plain, QByteArray& packed);

    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const;
    };
    std::unique_ptr<libdeflate_compressor, FreeCompressor> m_libdeflate;
    std::unique_ptr<z_stream_s> m_zlib;
    bool m_zlibReady = false;
};
