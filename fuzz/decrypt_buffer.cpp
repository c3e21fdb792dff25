// Enciphered buffers come from disk (settings stores, skin pictures) and
// must fail cleanly whatever their bytes.
#include "base/Crypt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    const std::optional<QByteArray> plain = DeCryptBuffer(bytes, length);
    if (plain && plain->size() > length - 8)
        std::abort();
    DeCryptText(bytes, length);
    return 0;
}
