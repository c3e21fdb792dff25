/*
 * Turns bytes or text into the enciphered buffer and back. Both CryptBuffer forms and CryptText
 * end in one writer, which builds header, length and zero padding and then enciphers in place. The
 * reading functions share decipher, which checks the header and length before it touches the data
 * and differs between callers only in whether the padding is checked. No state outlives a call,
 * since each one keys its own cipher.
 */
#include "base/Crypt.h"

#include "base/Header.h"
#include "base/Log.h"
#include "platform/HexDigits.h"

#include <solvanta_build_settings.h>

#include <mbedtls/des.h>
#include <mbedtls/platform_util.h>

#include <cstring>
#include <new>

namespace {

// Type and version go into each buffer written; reading demands the same type but also takes
// version 1, whose length bytes run the other way.
constexpr std::uint8_t kBufferType = 6;
constexpr std::uint8_t kBufferVersion = 2;
constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kBlock = 8;

// A Triple-DES context keyed with the two buffer keys, built for each use so
// the key bytes live only as long as the operation; both are wiped afterwards.
class BufferCipher {
public:
    explicit BufferCipher(bool encipher)
    {
        unsigned char key[16];
        // The build checks that both keys are 16 hex digits.
        const char* hex[2] = {SOLVANTA_BUFFER_KEY1, SOLVANTA_BUFFER_KEY2};
        for (int k = 0; k < 2; ++k) {
            // Two hex digits make one key byte, high digit first: "3A" gives 3 << 4 | 10, which is
            // 58. The first key fills bytes 0-7, the second bytes 8-15.
            for (int i = 0; i < 8; ++i)
                key[k * 8 + i] = static_cast<unsigned char>(plat::HexDigitValue(hex[k][2 * i]) << 4
                                                            | plat::HexDigitValue(hex[k][2 * i + 1]));
        }
        mbedtls_des3_init(&m_ctx);
        // The two directions need different key schedules, so one object can only encipher or only
        // decipher.
        if (encipher)
            mbedtls_des3_set2key_enc(&m_ctx, key);
        else
            mbedtls_des3_set2key_dec(&m_ctx, key);
        mbedtls_platform_zeroize(key, sizeof key);
    }
    ~BufferCipher() { mbedtls_des3_free(&m_ctx); }
    // A copy would leave a second key schedule in memory.
    BufferCipher(const BufferCipher&) = delete;
    BufferCipher& operator=(const BufferCipher&) = delete;

    // Input and output may be the same block, as CryptBuffer relies on.
    void Block(const unsigned char* in, unsigned char* out) { mbedtls_des3_crypt_ecb(&m_ctx, in, out); }

private:
    mbedtls_des3_context m_ctx;
};

void logError(const char* text)
{
    if (LogEnabled(1))
        LogText(1, QStringLiteral("-Error-") + QLatin1String(text));
}

} // namespace

QByteArray CryptBuffer(const char* input, qsizetype length)
{
    if (!input || length <= 0) {
        logError("CryptBuffer > Param NULL");
        return QByteArray();
    }
    // At this limit the padded data plus the header still fits in 32 bits.
    if (static_cast<quint64>(length) > 0xFFFFFFF0ULL) {   // the length field is 32-bit
        logError("CryptBuffer > Out of Memory");
        return QByteArray();
    }
    // Rounds up to whole blocks: 13 bytes become 16, so the buffer takes 24; 16 stay 16, with no
    // extra block.
    const qsizetype padded = (length + kBlock - 1) / kBlock * kBlock;
    QByteArray out;
    try {
        // The zero fill is also the padding, which decipher can check later.
        out = QByteArray(kHeaderSize + padded, '\0');
    } catch (const std::bad_alloc&) {
        logError("CryptBuffer > Out of Memory");
        return QByteArray();
    }
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(bytes, C_RJHeader(kBufferType, kBufferVersion).Data(), 4);
    const auto l = static_cast<quint32>(length);
    // High byte first: a length of 300 is stored as 0, 0, 1, 44.
    bytes[4] = static_cast<unsigned char>(l >> 24);
    bytes[5] = static_cast<unsigned char>(l >> 16);
    bytes[6] = static_cast<unsigned char>(l >> 8);
    bytes[7] = static_cast<unsigned char>(l);
    std::memcpy(bytes + kHeaderSize, input, static_cast<size_t>(length));
    BufferCipher cipher(true);
    for (qsizetype at = kHeaderSize; at < out.size(); at += kBlock)
        cipher.Block(bytes + at, bytes + at);
    return out;
}

QByteArray CryptBuffer(const QByteArray& input)
{
    return CryptBuffer(input.constData(), input.size());
}

namespace {

// Gives nothing on malformed input; a length field of 0 gives an empty array instead, so callers
// can tell the two apart.
std::optional<QByteArray> decipher(const char* input, qsizetype length, bool zeroPadding)
{
    if (!input || length <= 0) {
        logError("DeCryptBuffer > Param NULL");
        return std::nullopt;
    }
    // The smallest buffer is 16 bytes, a header and one block, because empty input is never
    // enciphered.
    if (length < kHeaderSize + kBlock || length % kBlock != 0)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(input);
    const C_RJHeader tag = C_RJHeader::FromBytes(in);
    if (!tag.IsValid() || tag.GetType() != kBufferType)
        return std::nullopt;
    quint32 plain;
    if (tag.GetVersion() == 1)
        plain = quint32(in[4]) | quint32(in[5]) << 8 | quint32(in[6]) << 16 | quint32(in[7]) << 24;
    else if (tag.GetVersion() == 2)
        plain = quint32(in[4]) << 24 | quint32(in[5]) << 16 | quint32(in[6]) << 8 | quint32(in[7]);
    else
        return std::nullopt;
    // Keeps the padding loop and the truncation below inside the deciphered data.
    if (plain > static_cast<quint64>(length - kHeaderSize))
        return std::nullopt;
    QByteArray out;
    try {
        out = QByteArray(length - kHeaderSize, '\0');
    } catch (const std::bad_alloc&) {
        logError("DeCryptBuffer > Out of Memory");
        return std::nullopt;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    BufferCipher cipher(false);
    for (qsizetype at = 0; at < out.size(); at += kBlock)
        cipher.Block(in + kHeaderSize + at, bytes + at);
    // With 13 bytes of plaintext in 16, bytes 13 to 15 must be zero. A plaintext that fills its
    // last block leaves nothing to check here.
    if (zeroPadding) {
        for (qsizetype at = static_cast<qsizetype>(plain); at < out.size(); ++at) {
            if (out[at] != '\0')
                return std::nullopt;
        }
    }
    out.truncate(static_cast<qsizetype>(plain));
    return out;
}

} // namespace

std::optional<QByteArray> DeCryptBuffer(const char* input, qsizetype length)
{
    return decipher(input, length, false);
}

std::optional<QByteArray> DeCryptBuffer(const QByteArray& input)
{
    return DeCryptBuffer(input.constData(), input.size());
}

std::optional<QByteArray> DeCryptWholeBuffer(const QByteArray& input)
{
    return decipher(input.constData(), input.size(), true);
}

QByteArray CryptText(const QString& text)
{
    return CryptBuffer(text.toUtf8());
}

// An empty result can mean failure or an empty text; callers that must know use DeCryptBuffer.
QString DeCryptText(const char* input, qsizetype length)
{
    const std::optional<QByteArray> plain = DeCryptBuffer(input, length);
    return plain ? QString::fromUtf8(*plain) : QString();
}

QString DeCryptText(const QByteArray& input)
{
    return DeCryptText(input.constData(), input.size());
}
