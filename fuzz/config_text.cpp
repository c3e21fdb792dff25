// The settings store's parser, plain and enciphered, without touching the disk.
#include "base/ConfigFile.h"
#include "base/Crypt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    C_RJConfigFile plain;
    if (!plain.LoadFromBytes(bytes, false))
        std::abort();   // plain text always parses
    C_RJConfigFile raw;
    raw.LoadFromBytes(bytes, true);
    // The same text behind a valid envelope reaches the parser through the cipher.
    if (!bytes.isEmpty()) {
        C_RJConfigFile enciphered;
        if (!enciphered.LoadFromBytes(CryptBuffer(bytes), true) && !QString::fromUtf8(bytes).isEmpty())
            std::abort();
    }
    return 0;
}
