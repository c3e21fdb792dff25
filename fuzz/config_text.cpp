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
    // The same text behind a valid envelope reaches the parser through the
    // cipher when it is a text of the form written before the check: lines
    // ending with a line feed, none of them a check line.
    if (bytes.endsWith('\n') && !bytes.startsWith("#sha256=") && !bytes.contains("\n#sha256=")) {
        C_RJConfigFile enciphered;
        if (!enciphered.LoadFromBytes(CryptBuffer(bytes), true))
            std::abort();
    }
    // What the parsed store saves reads back, and no changed byte of it does.
    QByteArray saved;
    if (!plain.ToBytes(saved, true))
        return 0; // nothing to save, or an entry that would not read back
    C_RJConfigFile back;
    if (!back.LoadFromBytes(saved, true))
        std::abort();
    QByteArray again;
    if (!back.ToBytes(again, true) || again != saved)
        std::abort();
    if (size >= 2) {
        QByteArray damaged = saved;
        damaged[data[0] % damaged.size()] ^= char(data[1] | 1);
        C_RJConfigFile broken;
        if (broken.LoadFromBytes(damaged, true))
            std::abort();
    }
    return 0;
}
