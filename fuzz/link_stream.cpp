// Feeds a byte stream to the envelope reader whole and cut into pieces: the
// frames delivered must be the same, each within the cap, and nothing may be
// delivered once the reader has refused the stream.
//
// Input: one byte k (cuts = k % 8), k two-byte cut offsets, then the stream.
#include "link/EnvelopeReader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr quint32 CAP = 64;

struct Result {
    std::vector<std::vector<quint8>> frames;
    C_RJEnvelopeReader::E_Result end = C_RJEnvelopeReader::READ_OK;
};

Result Read(const quint8* stream, std::size_t size, std::vector<std::size_t> cuts)
{
    C_RJEnvelopeReader reader(CAP);
    Result result;
    const auto deliver = [&result](const quint8* frame, quint32 length) {
        if (length > CAP || result.end != C_RJEnvelopeReader::READ_OK)
            std::abort();
        result.frames.emplace_back(frame, frame + length);
    };
    cuts.push_back(size);
    std::sort(cuts.begin(), cuts.end());
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        result.end = reader.Feed(stream + from, cut - from, deliver);
        from = cut;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t cutCount = data[0] % 8;
    std::size_t header = 1 + 2 * cutCount;
    if (size < header)
        return 0;
    const quint8* stream = data + header;
    const std::size_t streamSize = size - header;
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < cutCount; ++i)
        cuts.push_back((std::size_t(data[1 + 2 * i]) << 8 | data[2 + 2 * i]) % (streamSize + 1));

    const Result whole = Read(stream, streamSize, {});
    const Result pieces = Read(stream, streamSize, cuts);
    if (whole.frames != pieces.frames || whole.end != pieces.end)
        std::abort();
    return 0;
}
