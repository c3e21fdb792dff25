#include "data/Des3.h"

#include <mbedtls/platform_util.h>

#include <algorithm>
#include <cstring>
#include <utility>

// The lane types only live inside the batch functions, which inline every
// helper, so no call passes them across the default target's ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

// The tables of the DES standard, positions counted from 1 as it does.
constexpr unsigned char kIP[64] = {
    58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
    62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
    61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr unsigned char kE[48] = {
    32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
    16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr unsigned char kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                  2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr unsigned char kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr unsigned char kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                    26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                    51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr unsigned char kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// kS[box][16 * row + column]
constexpr unsigned char kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2, 11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2,  13, 12, 0, 5,  10, 3, 13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0,  14, 7,  11, 10, 4, 13, 1, 5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4,  2,  11, 6,  7,  12, 0, 5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2, 8,  13, 7, 0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8, 15, 3,  0, 11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3, 11, 5, 2,  12},
    {7,  13, 14, 3,  0, 6,  9,  10, 1,  2, 8, 5,  11, 12, 4,  15, 13, 8, 11, 5,  6,  15,
     0,  3,  4,  7,  2, 12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7, 13, 15, 1,  3,  14,
     5,  2,  8,  4,  3, 15, 0,  6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7, 2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7,  1,  14, 2,  13, 6,  15, 0, 9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9, 7,  5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1,  10, 14, 3,  5,  12, 2, 15, 8,  6,  1, 4,  11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0,  5,  9,  2,  6,  11, 13, 8, 1,  4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4, 6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5, 6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8, 2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit `position` (from 1, the first being the high bit) of a `width`-bit value.
constexpr uint64_t Bit(uint64_t value, int width, int position)
{
    return value >> (width - position) & 1;
}

// The 16 round keys of one DES key, 48 bits each, high bit first.
std::array<uint64_t, 16> RoundKeys(const unsigned char* key)
{
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = k << 8 | key[i];
    uint64_t cd = 0;
    for (const unsigned char p : kPC1)
        cd = cd << 1 | Bit(k, 64, p);
    uint32_t c = static_cast<uint32_t>(cd >> 28), d = static_cast<uint32_t>(cd & 0xFFFFFFF);
    std::array<uint64_t, 16> rounds{};
    for (int r = 0; r < 16; ++r) {
        const int s = kShifts[r];
        c = ((c << s) | (c >> (28 - s))) & 0xFFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0xFFFFFFF;
        const uint64_t both = static_cast<uint64_t>(c) << 28 | d;
        for (const unsigned char p : kPC2)
            rounds[r] = rounds[r] << 1 | Bit(both, 56, p);
    }
    mbedtls_platform_zeroize(&k, sizeof k);
    mbedtls_platform_zeroize(&cd, sizeof cd);
    mbedtls_platform_zeroize(&c, sizeof c);
    mbedtls_platform_zeroize(&d, sizeof d);
    return rounds;
}

// The circuits number the six inputs of an S-box in this order (0 = its
// first input bit); it gave the fewest gates over the eight boxes.
constexpr int kOrder[6] = {0, 2, 3, 4, 1, 5};

// Output bit `out` (0 = high) of S-box `box` as a function of the six
// circuit inputs: bit i of the table is its value where input v is bit v of i.
constexpr uint64_t TruthTable(int box, int out)
{
    uint64_t table = 0;
    for (int i = 0; i < 64; ++i) {
        int in[6] = {};
        for (int v = 0; v < 6; ++v)
            in[kOrder[v]] = i >> v & 1;
        const int row = in[0] << 1 | in[5];
        const int column = in[1] << 3 | in[2] << 2 | in[3] << 1 | in[4];
        table |= static_cast<uint64_t>(kS[box][16 * row + column] >> (3 - out) & 1) << i;
    }
    return table;
}

// The circuit of a truth table over the inputs x[0..n-1], split on the last
// input into the halves where it is 0 and 1; the compiler merges the repeated
// sub-circuits, shared within a box.
template <class V, uint64_t Table, int N>
[[gnu::always_inline]] inline V Circuit(const V* x)
{
    constexpr uint64_t all = N == 6 ? ~uint64_t{0} : (uint64_t{1} << (1 << N)) - 1;
    if constexpr (Table == 0) {
        return V{};
    } else if constexpr (Table == all) {
        return ~V{};
    } else {
        constexpr int half = 1 << (N - 1);
        constexpr uint64_t halfAll = (uint64_t{1} << half) - 1;
        constexpr uint64_t lo = Table & halfAll, hi = Table >> half;
        const V s = x[N - 1];
        if constexpr (lo == hi)
            return Circuit<V, lo, N - 1>(x);
        else if constexpr (lo == 0)
            return s & Circuit<V, hi, N - 1>(x);
        else if constexpr (hi == 0)
            return Circuit<V, lo, N - 1>(x) & ~s;
        else if constexpr (lo == halfAll)
            return Circuit<V, hi, N - 1>(x) | ~s;
        else if constexpr (hi == halfAll)
            return Circuit<V, lo, N - 1>(x) | s;
        else if constexpr (hi == (lo ^ halfAll))
            return Circuit<V, lo, N - 1>(x) ^ s;
        else {
            const V a = Circuit<V, lo, N - 1>(x);
            return a ^ ((a ^ Circuit<V, hi, N - 1>(x)) & s);
        }
    }
}

// Where P sends output bit q of the S-boxes (from 0).
constexpr std::array<unsigned char, 32> PInverse()
{
    std::array<unsigned char, 32> inverse{};
    for (int i = 0; i < 32; ++i)
        inverse[kP[i] - 1] = static_cast<unsigned char>(i);
    return inverse;
}
constexpr std::array<unsigned char, 32> kPInverse = PInverse();

// One S-box of a round: target ^= P(S(E(other) ^ key)) for its four bits.
template <class V, int Box>
[[gnu::always_inline]] inline void SBox(V* target, const V* other, const uint64_t* key)
{
    V x[6];
    for (int v = 0; v < 6; ++v) {
        const int e = 6 * Box + kOrder[v];
        x[v] = other[kE[e] - 1] ^ key[e];
    }
    target[kPInverse[4 * Box + 0]] ^= Circuit<V, TruthTable(Box, 0), 6>(x);
    target[kPInverse[4 * Box + 1]] ^= Circuit<V, TruthTable(Box, 1), 6>(x);
    target[kPInverse[4 * Box + 2]] ^= Circuit<V, TruthTable(Box, 2), 6>(x);
    target[kPInverse[4 * Box + 3]] ^= Circuit<V, TruthTable(Box, 3), 6>(x);
}

template <class V, int... Box>
[[gnu::always_inline]] inline void Round(V* target, const V* other, const uint64_t* key,
                                         std::integer_sequence<int, Box...>)
{
    (SBox<V, Box>(target, other, key), ...);
}

// Turns 64 rows into 64 columns in every 64-bit lane: bit j of row i trades
// places with bit i of row j. Its own inverse.
template <class V>
[[gnu::always_inline]] inline void Transpose(V* rows)
{
    uint64_t mask = 0x00000000FFFFFFFF;
    for (int s = 32; s != 0; s >>= 1, mask ^= mask << s) {
        for (int j = 0; j < 64; j = (j + s + 1) & ~s) {
            const V t = ((rows[j] >> s) ^ rows[j + s]) & mask;
            rows[j + s] ^= t;
            rows[j] ^= t << s;
        }
    }
}

// Up to 64 blocks per 64-bit lane of V; the missing ones are zeros. Its
// arrays end holding output bits only, nothing to wipe.
template <class V>
[[gnu::always_inline]] inline void CryptBatch(const uint64_t* keys, unsigned char* blocks, size_t count)
{
    constexpr size_t lanes = sizeof(V) / sizeof(uint64_t);
    // Row j, lane l holds block 64 l + j read big-endian, so that bit 63 is
    // the first bit of the block.
    uint64_t words[64 * lanes] = {};
    for (size_t b = 0; b < count; ++b) {
        uint64_t w;
        std::memcpy(&w, blocks + 8 * b, 8);
        words[b % 64 * lanes + b / 64] = __builtin_bswap64(w);
    }
    V rows[64];
    std::memcpy(rows, words, sizeof rows);
    Transpose(rows);
    // rows[64 - n] is now bit n of every block; the halves after IP:
    V halves[64];
    for (int i = 0; i < 64; ++i)
        halves[i] = rows[64 - kIP[i]];

    // Three DES in a row: the final and initial permutations between them
    // cancel, and each one's last round leaves the halves unswapped.
    V* target = halves;
    V* other = halves + 32;
    for (int r = 0; r < 48; ++r) {
        Round(target, other, keys + 48 * r, std::make_integer_sequence<int, 8>{});
        if (r % 16 != 15)
            std::swap(target, other);
    }
    // The output is the last half changed, then the other, through the
    // inverse of IP.
    for (int i = 0; i < 32; ++i) {
        rows[64 - kIP[i]] = target[i];
        rows[64 - kIP[32 + i]] = other[i];
    }
    Transpose(rows);
    std::memcpy(words, rows, sizeof rows);
    for (size_t b = 0; b < count; ++b) {
        const uint64_t w = __builtin_bswap64(words[b % 64 * lanes + b / 64]);
        std::memcpy(blocks + 8 * b, &w, 8);
    }
}

using V128 = uint64_t __attribute__((vector_size(16)));
using Batch = void (*)(const uint64_t*, unsigned char*, size_t);

void CryptWord(const uint64_t* keys, unsigned char* blocks, size_t count)
{
    CryptBatch<uint64_t>(keys, blocks, count);
}

void Crypt128(const uint64_t* keys, unsigned char* blocks, size_t count)
{
    CryptBatch<V128>(keys, blocks, count);
}

#if defined(__x86_64__)
using V256 = uint64_t __attribute__((vector_size(32)));
using V512 = uint64_t __attribute__((vector_size(64)));

__attribute__((target("avx2"))) void CryptAvx2(const uint64_t* keys, unsigned char* blocks, size_t count)
{
    CryptBatch<V256>(keys, blocks, count);
}

__attribute__((target("avx512f"))) void CryptAvx512(const uint64_t* keys, unsigned char* blocks, size_t count)
{
    CryptBatch<V512>(keys, blocks, count);
}

constexpr Batch kBatches[] = {CryptWord, Crypt128, CryptAvx2, CryptAvx512};
#else
constexpr Batch kBatches[] = {CryptWord, Crypt128};
#endif
constexpr int kLevels = sizeof kBatches / sizeof kBatches[0];

} // namespace

bool C_RJDes3::Supported(E_Lanes lanes)
{
    switch (lanes) {
    case E_Lanes::Word:
    case E_Lanes::Sse2:
    case E_Lanes::Best:
        return true;
#if defined(__x86_64__)
    case E_Lanes::Avx2:
        return __builtin_cpu_supports("avx2");
    case E_Lanes::Avx512:
        return __builtin_cpu_supports("avx512f");
#endif
    default:
        return false;
    }
}

C_RJDes3::C_RJDes3(const unsigned char* key, bool encipher, E_Lanes widest)
{
    m_widest = 0;
    const int asked = widest == E_Lanes::Best ? kLevels - 1 : std::min(static_cast<int>(widest), kLevels - 1);
    for (int level = 1; level <= asked; ++level) {
        if (Supported(static_cast<E_Lanes>(level)))
            m_widest = level;
    }
    // Enciphering runs K1 forward, K2 backward, K1 forward; deciphering the
    // reverse. A DES key runs backward with its round keys in reverse order.
    std::array<uint64_t, 16> k1 = RoundKeys(key), k2 = RoundKeys(key + 8);
    for (int r = 0; r < kRounds; ++r) {
        const int stage = r / 16, i = r % 16;
        const bool forward = (stage == 1) != encipher;
        const uint64_t& round = (stage == 1 ? k2 : k1)[forward ? i : 15 - i];
        for (int b = 0; b < kRoundKeyBits; ++b)
            m_keyMasks[kRoundKeyBits * r + b] = 0 - Bit(round, 48, b + 1);
    }
    mbedtls_platform_zeroize(k1.data(), sizeof k1);
    mbedtls_platform_zeroize(k2.data(), sizeof k2);
}

C_RJDes3::~C_RJDes3()
{
    mbedtls_platform_zeroize(m_keyMasks.data(), sizeof m_keyMasks);
}

void C_RJDes3::Crypt(unsigned char* blocks, size_t count) const
{
    for (int level = m_widest; level >= 0; --level) {
        const size_t width = size_t{64} << level;
        // A batch at least half full, or the narrowest one for what is left.
        while (count > (level == 0 ? 0 : width / 2)) {
            const size_t n = std::min(width, count);
            kBatches[level](m_keyMasks.data(), blocks, n);
            blocks += 8 * n;
            count -= n;
        }
    }
}
