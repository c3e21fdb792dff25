#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Two-key Triple-DES (K1, K2, K1) in ECB mode, in place over whole 8-byte
// blocks. Blocks go through in batches, one block per bit of a machine word
// or vector: the permutations become a choice of words and the S-boxes
// boolean circuits, so a batch costs the same whatever the key and data.
class C_RJDes3 {
public:
    // The widest lanes a run uses; the last blocks of a run go through
    // narrower ones, so that a few blocks do not pay for a wide batch.
    enum class E_Lanes { Word, Sse2, Avx2, Avx512, Best };

    // key: K1 then K2, 8 bytes each (the low bit of each byte is parity,
    // ignored). Lanes the processor lacks are not used.
    C_RJDes3(const unsigned char* key, bool encipher, E_Lanes widest = E_Lanes::Best);
    ~C_RJDes3();
    C_RJDes3(const C_RJDes3&) = delete;
    C_RJDes3& operator=(const C_RJDes3&) = delete;

    void Crypt(unsigned char* blocks, size_t count) const;

    static bool Supported(E_Lanes lanes);

private:
    static constexpr int kRounds = 48;
    static constexpr int kRoundKeyBits = 48;
    // One word per round-key bit, all ones or all zeros, xored into a lane word.
    std::array<uint64_t, kRounds * kRoundKeyBits> m_keyMasks;
    int m_widest;
};
