#include "data/WholeGzip.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The bytes looked at: enough for a steady byte count, few enough to cost
// next to nothing beside the compression.
constexpr size_t kProbeSize = 4096;
// Random or already compressed bytes come out near 8 bits a byte, text
// between 4 and 5; a tar of a few KiB of random bytes, header and padding
// included, above 6.
constexpr double kIncompressibleBits = 6.0;
// The largest buffer whose compressed bound still fits zlib's 32-bit counts.
constexpr size_t kZlibLargest = size_t{1} << 31;

// count * log2(count) for every count a probe can hold, made once: the
// probe's entropy is log2(n) - sum(count * log2(count)) / n.
const std::array<float, kProbeSize + 1>& CountBits()
{
    static const auto table = [] {
        std::array<float, kProbeSize + 1> bits{};
        for (size_t count = 1; count <= kProbeSize; ++count)
            bits[count] = float(double(count) * std::log2(double(count)));
        return bits;
    }();
    return table;
}

} // namespace

void C_RJWholeGzip::FreeCompressor::operator()(libdeflate_compressor* compressor) const
{
    libdeflate_free_compressor(compressor);
}

C_RJWholeGzip::C_RJWholeGzip() = default;

C_RJWholeGzip::~C_RJWholeGzip()
{
    if (m_zlibReady)
        deflateEnd(m_zlib.get());
}

// At level 9 zlib is the faster on data with many matches, libdeflate on data
// with few: the order-0 entropy of the first bytes tells them apart.
bool C_RJWholeGzip::LooksIncompressible(const char* data, size_t size)
{
    const size_t n = std::min(size, kProbeSize);
    if (n == 0)
        return false;
    size_t counts[256] = {};
    for (size_t i = 0; i < n; ++i)
        ++counts[static_cast<unsigned char>(data[i])];
    const std::array<float, kProbeSize + 1>& countBits = CountBits();
    double sum = 0;
    for (const size_t count : counts)
        sum += countBits[count];
    return std::log2(double(n)) - sum / double(n) >= kIncompressibleBits;
}

bool C_RJWholeGzip::Compress(const QByteArray& plain, QByteArray& packed)
{
    // zlib counts the bytes in and out of a call in 32 bits: a larger buffer
    // (never an item's) goes to libdeflate rather than being cut short.
    const bool zlibTakesIt = size_t(plain.size()) <= kZlibLargest;
    return zlibTakesIt && !LooksIncompressible(plain.constData(), size_t(plain.size())) ? Zlib(plain, packed)
                                                                                         : Libdeflate(plain, packed);
}

bool C_RJWholeGzip::Libdeflate(const QByteArray& plain, QByteArray& packed)
{
    if (!m_libdeflate)
        m_libdeflate.reset(libdeflate_alloc_compressor(9));
    if (!m_libdeflate)
        return false;
    const size_t size = size_t(plain.size());
    packed.resize(qsizetype(libdeflate_gzip_compress_bound(m_libdeflate.get(), size)));
    const size_t written =
        libdeflate_gzip_compress(m_libdeflate.get(), plain.constData(), size, packed.data(), size_t(packed.size()));
    packed.truncate(qsizetype(written));
    return written != 0;
}

// memLevel 9: the same output size as the default 8 on text and faster on
// binary data.
bool C_RJWholeGzip::Zlib(const QByteArray& plain, QByteArray& packed)
{
    if (!m_zlibReady) {
        m_zlib = std::make_unique<z_stream_s>();
        if (deflateInit2(m_zlib.get(), 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        m_zlibReady = true;
    } else if (deflateReset(m_zlib.get()) != Z_OK) {
        return false;
    }
    z_stream& z = *m_zlib;
    packed.resize(qsizetype(deflateBound(&z, uLong(plain.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    packed.truncate(done ? qsizetype(packed.size() - z.avail_out) : 0);
    return done;
}
