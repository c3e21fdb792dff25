#pragma once

// The two digests that key the contacts index cipher.

#include <cstdint>
#include <memory>
#include <vector>

namespace outlook {

class THash {
public:
    virtual ~THash() = default;
    // The digest of the bytes, in one pass.
    virtual std::vector<uint8_t> Digest(const uint8_t* data, size_t length) const = 0;
};

// MD5 (RFC 1321) of mbed TLS: 16 bytes.
class THash_MD5 final : public THash {
public:
    std::vector<uint8_t> Digest(const uint8_t* data, size_t length) const override;
};

// RIPEMD-256 of Crypto++: 32 bytes.
class THash_RipeMD256 final : public THash {
public:
    std::vector<uint8_t> Digest(const uint8_t* data, size_t length) const override;
};

} // namespace outlook
