#include "data/Des3.h"

#include <mbedtls/des.h>

#include <QByteArray>

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using E_Lanes = C_RJDes3::E_Lanes;

// Every width this processor runs, the plain word and SSE2 ones included.
std::vector<E_Lanes> LanesHere()
{
    std::vector<E_Lanes> lanes;
    for (const E_Lanes l : {E_Lanes::Word, E_Lanes::Sse2, E_Lanes::Avx2, E_Lanes::Avx512, E_Lanes::Best}) {
        if (C_RJDes3::Supported(l))
            lanes.push_back(l);
    }
    return lanes;
}

std::vector<unsigned char> Crypt(const QByteArray& key, bool encipher, E_Lanes lanes, std::vector<unsigned char> data)
{
    C_RJDes3(reinterpret_cast<const unsigned char*>(key.constData()), encipher, lanes)
        .Crypt(data.data(), data.size() / 8);
    return data;
}

std::vector<unsigned char> Reference(const QByteArray& key, bool encipher, std::vector<unsigned char> data)
{
    mbedtls_des3_context ctx;
    mbedtls_des3_init(&ctx);
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    encipher ? mbedtls_des3_set2key_enc(&ctx, k) : mbedtls_des3_set2key_dec(&ctx, k);
    for (size_t at = 0; at + 8 <= data.size(); at += 8)
        mbedtls_des3_crypt_ecb(&ctx, data.data() + at, data.data() + at);
    mbedtls_des3_free(&ctx);
    return data;
}

std::vector<unsigned char> Bytes(const QByteArray& hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    return {b.begin(), b.end()};
}

TEST(Des3Test, KnownAnswers)
{
    const struct { QByteArray key, plain, cipher; } cases[] = {
        // Equal halves make it single DES: the standard's worked example.
        {"133457799BBCDFF1133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEFFEDCBA9876543210", "4E6F772069732074", "D80A0D8B2BAE5E4E"},
    };
    for (const E_Lanes lanes : LanesHere()) {
        for (const auto& c : cases) {
            const QByteArray key = QByteArray::fromHex(c.key);
            EXPECT_EQ(Bytes(c.cipher), Crypt(key, true, lanes, Bytes(c.plain))) << c.key.constData();
            EXPECT_EQ(Bytes(c.plain), Crypt(key, false, lanes, Bytes(c.cipher))) << c.key.constData();
        }
    }
}

// Batches of every width, full, partial and split over widths, give the
// bytes of the reference for all kinds of keys, and decipher back.
TEST(Des3Test, MatchesTheReferenceOnEveryWidth)
{
    std::mt19937 random(7);
    const auto randomBytes = [&](size_t n) {
        std::vector<unsigned char> b(n);
        for (auto& c : b)
            c = static_cast<unsigned char>(random());
        return b;
    };
    const std::vector<unsigned char> k = randomBytes(16);
    QByteArray base(reinterpret_cast<const char*>(k.data()), 16);
    QByteArray oddParity = base, noParity = base, allLowBits = base;
    for (int i = 0; i < 16; ++i) {
        const unsigned char high = static_cast<unsigned char>(base[i]) & 0xFE;
        oddParity[i] = static_cast<char>(high | (__builtin_popcount(high) % 2 == 0));
        noParity[i] = static_cast<char>(high);
        allLowBits[i] = static_cast<char>(high | 1);
    }
    const QByteArray keys[] = {base, oddParity, noParity, allLowBits, base.left(8) + base.left(8),
                               QByteArray(16, '\0'), QByteArray(16, '\xff')};
    for (const E_Lanes lanes : LanesHere()) {
        for (const QByteArray& key : keys) {
            for (const size_t blocks : {0, 1, 7, 63, 64, 65, 200, 511, 512, 513, 4096 + 3}) {
                const std::vector<unsigned char> plain = randomBytes(8 * blocks);
                const auto cipher = Crypt(key, true, lanes, plain);
                ASSERT_EQ(Reference(key, true, plain), cipher)
                    << static_cast<int>(lanes) << " " << key.toHex().constData() << " " << blocks;
                EXPECT_EQ(Reference(key, false, plain), Crypt(key, false, lanes, plain));
                EXPECT_EQ(plain, Crypt(key, false, lanes, cipher));
            }
        }
    }
}

} // namespace
