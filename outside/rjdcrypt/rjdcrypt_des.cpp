// Stand-in of the outside library's file decipherer for old stored items:
// two-key Triple-DES in ECB mode with PKCS#7 padding, the layout that
// `openssl enc -des-ede` writes. Key byte i is character i of its text (0
// beyond Latin-1, the program's filler byte beyond the text's end).
#include "data/CipherFillers.h"

#include <mbedtls/des.h>
#include <mbedtls/platform_util.h>

#include <cstdio>
#include <cstring>
#include <vector>

#define RJD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kBlock = 8;

// The next code point of a UTF-8 text; a malformed byte counts as one
// character beyond Latin-1.
unsigned NextCodePoint(const unsigned char*& p)
{
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (more < 0)
        return 0x110000;
    unsigned value = c & (0x3F >> more);
    for (; more > 0; --more) {
        if ((*p & 0xC0) != 0x80)
            return 0x110000;
        value = (value << 6) | (*p++ & 0x3F);
    }
    return value;
}

void KeyBytes(const char* text, unsigned char filler, unsigned char* key)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < kBlock; ++i) {
        if (*p == 0) {
            key[i] = filler;
            continue;
        }
        const unsigned code = NextCodePoint(p);
        key[i] = code <= 0xFF ? static_cast<unsigned char>(code) : 0;
    }
}

bool ReadAll(const char* path, std::vector<unsigned char>& bytes)
{
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

bool WriteAll(const char* path, const unsigned char* bytes, size_t size)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(bytes, 1, size, out) == size;
    ok = std::fclose(out) == 0 && ok;
    return ok;
}

} // namespace

// Deciphers `source` into `destination`; 1 on success, 0 when a file cannot be
// read or written or the padding is not valid.
RJD_EXPORT unsigned char RJDCrypt(const char* source, const char* destination, const char* key1, const char* key2)
{
    if (!source || !destination || !key1 || !key2)
        return 0;
    std::vector<unsigned char> data;
    if (!ReadAll(source, data) || data.empty() || data.size() % kBlock != 0)
        return 0;
    unsigned char keys[2 * kBlock];
    KeyBytes(key1, kCipherFiller1, keys);
    KeyBytes(key2, kCipherFiller2, keys + kBlock);
    mbedtls_des3_context ctx;
    mbedtls_des3_init(&ctx);
    mbedtls_des3_set2key_dec(&ctx, keys);
    mbedtls_platform_zeroize(keys, sizeof keys);
    for (size_t at = 0; at < data.size(); at += kBlock)
        mbedtls_des3_crypt_ecb(&ctx, data.data() + at, data.data() + at);
    mbedtls_des3_free(&ctx);

    const unsigned pad = data.back();
    if (pad == 0 || pad > kBlock)
        return 0;
    for (size_t i = data.size() - pad; i < data.size(); ++i)
        if (data[i] != pad)
            return 0;
    return WriteAll(destination, data.data(), data.size() - pad) ? 1 : 0;
}
