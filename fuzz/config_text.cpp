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
    // cipher when it is a text written without the check (lines ending with a
    // line feed, a check line among them read back as an entry), and reads as
    // the plain text does.
    if (bytes.endsWith('\n')) {
        C_RJConfigFile enciphered;
        QByteArray fromPlain, fromEnciphered;
        if (!enciphered.LoadFromBytes(CryptBuffer(bytes), true)
            || plain.ToBytes(fromPlain, false) != enciphered.ToBytes(fromEnciphered, false)
            || fromPlain != fromEnciphered)
            std::abort();
    }
    // What the parsed store saves reads back.
    QByteArray saved;
    if (!plain.ToBytes(saved, true))
        return 0; // nothing to save, or an entry that would not read back
    C_RJConfigFile back;
    if (!back.LoadFromBytes(saved, true))
        std::abort();
    QByteArray again;
    if (!back.ToBytes(again, true) || again != saved)
        std::abort();
    // A changed byte is caught, or left every line whole (the last block, of
    // the check line alone, deciphering to a line feed): it never reads as
    // other settings.
    if (size >= 2) {
        QByteArray damaged = saved;
        damaged[data[0] % damaged.size()] ^= char(data[1] | 1);
        C_RJConfigFile broken;
        QByteArray read;
        if (broken.LoadFromBytes(damaged, true) && (!broken.ToBytes(read, true) || read != saved))
            std::abort();
    }
    return 0;
}
