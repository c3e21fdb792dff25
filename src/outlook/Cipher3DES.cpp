/*
 * Codes buffers and whole files with triple DES, carrying a running feedback block from call to
 * call. Keying wipes the old state, sets one key schedule for each direction and fixes the vector
 * from which the chain starts; coding before that throws. Both directions update the feedback from
 * the ciphertext in the same way, so they stay in step as long as data is decoded with the same
 * split into calls. Files pass through the buffer methods chunk by chunk.
 */
#include "outlook/Cipher3DES.h"

#include <mbedtls/platform_util.h>

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace outlook {

namespace {

// A full chunk is 512 whole blocks, so it has no tail that would change the chaining in mid-file.
constexpr size_t kChunk = 4096;

void xorInto(uint8_t* target, const uint8_t* with, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        target[i] ^= with[i];
}

bool writeAll(int fd, const uint8_t* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Closes the descriptor when the scope ends.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// The contexts are initialised before the wipe touches them. With an empty password the cipher
// stays unkeyed, its feedback being eight 0xFF bytes, and coding throws until Init() or InitKey()
// is called.
TCipher_3DES::TCipher_3DES(const std::string& password) : m_hash(std::make_unique<THash_RipeMD256>())
{
    mbedtls_des3_init(&m_encipher);
    mbedtls_des3_init(&m_decipher);
    wipe();
    if (!password.empty())
        InitKey(password, nullptr);
}

TCipher_3DES::~TCipher_3DES()
{
    wipe();
    mbedtls_des3_free(&m_encipher);
    mbedtls_des3_free(&m_decipher);
}

void TCipher_3DES::wipe()
{
    mbedtls_platform_zeroize(m_buffer.data(), m_buffer.size());
    mbedtls_platform_zeroize(&m_encipher, sizeof m_encipher);
    mbedtls_platform_zeroize(&m_decipher, sizeof m_decipher);
    m_vector.fill(0xFF);
    m_feedback.fill(0xFF);
    m_initialised = false;
}

// A 32-byte digest is cut to its first 24 bytes. A 16-byte one, such as MD5 gives, fills two of
// the three DES keys, and Init() leaves the third all zero.
void TCipher_3DES::InitKey(const std::string& password, const Block* vector)
{
    std::vector<uint8_t> digest = m_hash->Digest(reinterpret_cast<const uint8_t*>(password.data()),
                                                 password.size());
    Init(digest.data(), static_cast<int>(std::min(digest.size(), kKeySize)), vector);
    // The digest is scrambled before it is let go, and the chain restarts.
    EncodeBuffer(digest.data(), digest.data(), digest.size());
    Done();
    mbedtls_platform_zeroize(digest.data(), digest.size());
}

// The wipe runs before the key and vector are read, so neither may point into this object: a
// reference from Feedback(), for instance, must be copied first. It also refills m_vector with
// 0xFF, which is what gets enciphered when no vector is given, and that needs the key schedule set
// beforehand.
void TCipher_3DES::Init(const uint8_t* key, int length, const Block* vector)
{
    wipe();
    const size_t n = static_cast<size_t>(std::clamp(length, 0, static_cast<int>(kKeySize)));
    uint8_t k[kKeySize] = {};
    std::copy(key, key + n, k);
    mbedtls_des3_set3key_enc(&m_encipher, k);
    mbedtls_des3_set3key_dec(&m_decipher, k);
    mbedtls_platform_zeroize(k, sizeof k);
    if (vector)
        m_vector = *vector;
    else
        encipherBlock(m_vector.data(), m_vector.data());
    m_feedback = m_vector;
    m_initialised = true;
}

void TCipher_3DES::Done()
{
    if (m_feedback != m_vector) {
        m_buffer = m_feedback;
        m_feedback = m_vector;
    }
}

void TCipher_3DES::requireInitialised() const
{
    if (!m_initialised)
        throw std::logic_error("TCipher_3DES is not initialized call Init() or InitKey() before.");
}

void TCipher_3DES::encipherBlock(const uint8_t* in, uint8_t* out)
{
    mbedtls_des3_crypt_ecb(&m_encipher, in, out);
}

// Serves both directions, since xoring twice with the same enciphered feedback restores the text;
// that is why decoding also enciphers here. A 5-byte tail uses 5 bytes of x, but the feedback
// takes in all 8. Coding 10 bytes in one call therefore differs from coding 5 and 5.
void TCipher_3DES::codeTail(const uint8_t* source, uint8_t* destination, size_t length)
{
    Block x;
    encipherBlock(m_feedback.data(), x.data());
    for (size_t i = 0; i < length; ++i)
        destination[i] = source[i] ^ x[i];
    xorInto(m_feedback.data(), x.data(), kBlockSize);
}

void TCipher_3DES::EncodeBuffer(const uint8_t* source, uint8_t* destination, size_t length)
{
    requireInitialised();
    size_t at = 0;
    // For 20 bytes this codes the blocks at 0 and 8 and leaves 4 bytes to the tail.
    for (; at + kBlockSize <= length; at += kBlockSize) {
        Block block;
        std::copy(source + at, source + at + kBlockSize, block.begin());
        xorInto(block.data(), m_feedback.data(), kBlockSize);
        encipherBlock(block.data(), destination + at);
        xorInto(m_feedback.data(), destination + at, kBlockSize);
    }
    if (at < length)
        codeTail(source + at, destination + at, length - at);
}

void TCipher_3DES::DecodeBuffer(const uint8_t* source, uint8_t* destination, size_t length)
{
    requireInitialised();
    size_t at = 0;
    for (; at + kBlockSize <= length; at += kBlockSize) {
        // The ciphertext is copied first: when decoding in place the next step overwrites it, yet
        // the feedback still needs it.
        Block cipher;
        std::copy(source + at, source + at + kBlockSize, cipher.begin());
        mbedtls_des3_crypt_ecb(&m_decipher, cipher.data(), destination + at);
        xorInto(destination + at, m_feedback.data(), kBlockSize);
        xorInto(m_feedback.data(), cipher.data(), kBlockSize);
    }
    if (at < length)
        codeTail(source + at, destination + at, length - at);
}

bool TCipher_3DES::EncodeFile(const std::string& source, const std::string& destination)
{
    return CodeFile(source, destination, true);
}

bool TCipher_3DES::DecodeFile(const std::string& source, const std::string& destination)
{
    return CodeFile(source, destination, false);
}

// The chain continues from the current feedback and is not restarted at the end, so Done() or a
// new key set-up must come before an unrelated file.
bool TCipher_3DES::CodeFile(const std::string& source, const std::string& destination, bool encode)
{
    const bool inPlace = destination.empty() || destination == source;
    const Fd in{::open(source.c_str(), (inPlace ? O_RDWR : O_RDONLY) | O_CLOEXEC)};
    if (in.fd < 0)
        return false;
    // What this cipher writes is private to the user.
    const Fd separate{inPlace ? -1 : ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    const int out = inPlace ? in.fd : separate.fd;
    // The mode given to open() counts only for a file it creates; fchmod() also narrows one that
    // already existed.
    if (out < 0 || (!inPlace && ::fchmod(out, 0600) != 0))
        return false;
    std::array<uint8_t, kChunk> chunk;
    off_t position = 0;
    for (;;) {
        const ssize_t got = ::pread(in.fd, chunk.data(), chunk.size(), position);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        const size_t length = static_cast<size_t>(got);
        if (encode)
            EncodeBuffer(chunk.data(), chunk.data(), length);
        else
            DecodeBuffer(chunk.data(), chunk.data(), length);
        // pread() leaves the file offset alone, so the write position is set explicitly. In place,
        // each chunk goes back over the bytes it was read from before the next is read.
        if (::lseek(out, position, SEEK_SET) < 0 || !writeAll(out, chunk.data(), length))
            return false;
        position += got;
    }
    mbedtls_platform_zeroize(chunk.data(), chunk.size());
    return ::ftruncate(out, position) == 0;
}

} // namespace outlook
