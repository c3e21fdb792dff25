#pragma once

// Triple-DES with three keys (encipher-decipher-encipher) in the contacts
// index's own chaining mode 0, keyed from a password's digest.
//
// Mode 0, with F the feedback: a whole block P gives C = E(P xor F), then
// F = C xor F; a last part of 1 to 7 bytes is xored with E(F), then
// F = F xor E(F). The output has the input's length and the chain runs on
// from one call to the next until the vector is set again.

#include "outlook/Hashes.h"

#include <mbedtls/des.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace outlook {

class TCipher_3DES {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kKeySize = 24;
    using Block = std::array<uint8_t, kBlockSize>;

    // Keyed from the password through RIPEMD-256 when it is not empty.
    explicit TCipher_3DES(const std::string& password = std::string());
    ~TCipher_3DES();
    TCipher_3DES(const TCipher_3DES&) = delete;
    TCipher_3DES& operator=(const TCipher_3DES&) = delete;

    // The digest of later key set-ups.
    void SetHash(std::unique_ptr<THash> hash) { m_hash = std::move(hash); }
    // Keys the cipher from the password's digest (its first 24 bytes at most).
    void InitKey(const std::string& password, const Block* vector);
    // Keys the cipher from up to 24 bytes (missing ones are zero) and sets the
    // vector: the given one, else eight 0xFF bytes enciphered.
    void Init(const uint8_t* key, int length, const Block* vector);
    // Restarts the chain from the vector.
    void Done();
    const Block& Feedback() const { return m_feedback; }

    // Source and destination may be the same bytes.
    void EncodeBuffer(const uint8_t* source, uint8_t* destination, size_t length);
    void DecodeBuffer(const uint8_t* source, uint8_t* destination, size_t length);
    // A whole file; false when a file cannot be opened, read or written.
    bool EncodeFile(const std::string& source, const std::string& destination);
    bool DecodeFile(const std::string& source, const std::string& destination);
    bool CodeFile(const std::string& source, const std::string& destination, bool encode);

private:
    void wipe();
    void requireInitialised() const;
    void encipherBlock(const uint8_t* in, uint8_t* out);
    void codeTail(const uint8_t* source, uint8_t* destination, size_t length);

    std::unique_ptr<THash> m_hash;
    mbedtls_des3_context m_encipher;
    mbedtls_des3_context m_decipher;
    Block m_vector{};
    Block m_feedback{};
    Block m_buffer{};
    bool m_initialised = false;
};

} // namespace outlook
