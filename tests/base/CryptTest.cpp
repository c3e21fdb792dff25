/*
 * Checks the enciphered buffer layout through round trips, hand-edited headers and the openssl
 * command. A buffer is 8 header bytes (two tag bytes, a type, a version, a four-byte length)
 * followed by the enciphered text, filled up to a multiple of 8. The length tells DeCryptBuffer
 * where the real bytes end and the filler begins.
 */
#include "base/Crypt.h"

#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QProcess>

#include <solvanta_build_settings.h>

#include <gtest/gtest.h>

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    // 37 is odd, so 256 successive bytes all differ and a shifted or swapped block shows in the
    // comparison.
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xff);
    return bytes;
}

TEST(CryptBufferTest, SizesAndRoundTrip)
{
    // Size is 8 plus the plain size rounded up to 8: 9 gives 8 + 16 = 24, while 8 gives 16, with
    // no extra block.
    const struct {
        int plain;
        int enciphered;
    } cases[] = {{1, 16}, {7, 16}, {8, 16}, {9, 24}, {4096, 4104}};
    for (const auto& c : cases) {
        const QByteArray plain = pattern(c.plain);
        const QByteArray buffer = CryptBuffer(plain);
        ASSERT_EQ(buffer.size(), c.enciphered) << c.plain;
        EXPECT_EQ(buffer.left(4), QByteArray("RJ\x06\x02", 4));
        // Version 2 stores the length high byte first: 4096 puts 0x10 in byte 6 and 0 in byte 7.
        EXPECT_EQ(static_cast<quint8>(buffer[7]), c.plain & 0xff);
        EXPECT_EQ(static_cast<quint8>(buffer[6]), (c.plain >> 8) & 0xff);
        EXPECT_NE(buffer.mid(8, plain.size()), plain);
        const auto back = DeCryptBuffer(buffer);
        ASSERT_TRUE(back.has_value()) << c.plain;
        EXPECT_EQ(*back, plain);
    }
}

TEST(CryptBufferTest, VersionOneReadsLittleEndianLength)
{
    const QByteArray plain = pattern(13);
    QByteArray buffer = CryptBuffer(plain);
    buffer[3] = 1;
    // The body stays as enciphered; only the header changes. Read high byte first, these bytes
    // would mean 13 << 24, far beyond the 16-byte body.
    buffer[4] = 13;
    buffer[5] = buffer[6] = buffer[7] = 0;
    const auto back = DeCryptBuffer(buffer);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, plain);
}

TEST(CryptBufferTest, MalformedBuffersFail)
{
    RecordingLogger logger;
    const QByteArray good = CryptBuffer(pattern(20));   // 32 bytes, L = 20
    auto with = [&](int at, char value) {
        QByteArray b = good;
        b[at] = value;
        return b;
    };
    const QByteArray forged[] = {
        good.left(8),                       // header only
        good.left(15),                      // below 16
        good.left(31),                      // not a multiple of 8
        good + QByteArray(3, 'x'),
        with(0, 'X'),                       // tag
        with(1, 'X'),
        with(2, 5),                         // type
        with(3, 3),                         // unknown version
        with(3, 0),
        with(7, 25),                        // L = 25 > N - 8
        with(4, '\x7f'),                    // L huge
    };
    for (const QByteArray& b : forged)
        EXPECT_FALSE(DeCryptBuffer(b).has_value()) << b.toHex().toStdString();
    // The real length is 20, so this result also carries four filler bytes; the length check can't
    // tell them from text.
    EXPECT_TRUE(DeCryptBuffer(with(7, 24)).has_value());   // L = N - 8 is the largest allowed
    EXPECT_TRUE(logger.Lines().isEmpty());                 // a bad buffer is not logged

    EXPECT_FALSE(DeCryptBuffer(nullptr, 16).has_value());
    EXPECT_TRUE(CryptBuffer(QByteArray()).isEmpty());
    EXPECT_TRUE(CryptBuffer(nullptr, 5).isEmpty());
    EXPECT_EQ(logger.Lines(), QStringList({"-Error-DeCryptBuffer > Param NULL", "-Error-CryptBuffer > Param NULL",
                                           "-Error-CryptBuffer > Param NULL"}));
}

TEST(CryptBufferTest, TextRoundTripAndFailure)
{
    const QString text = QStringLiteral("clef1=abc==\nnom=Zoë €\n");
    EXPECT_EQ(DeCryptText(CryptText(text)), text);
    // The explicit size keeps the zero bytes in the literal. Its length field says 32 but 8 body
    // bytes follow, so the text comes back empty.
    EXPECT_EQ(DeCryptText(QByteArray("RJ\x06\x02\x00\x00\x00\x20garbage!", 16)), QString());
    EXPECT_EQ(DeCryptText(QByteArray()), QString());
}

TEST(CryptBufferTest, OpensslDeciphersOurBuffers)
{
    TempEnv env;
    for (int size : {1, 8, 9, 1000}) {
        const QByteArray plain = pattern(size);
        const QString file = env.Path(QStringLiteral("buffer.bin"));
        WriteAll(file, CryptBuffer(plain));
        QProcess openssl;
        // tail skips the 8 header bytes, -nopad keeps openssl from interpreting the filler, and
        // head cuts it off: for size 9, 16 deciphered bytes become 9. The second "sh" fills $0, so
        // the file is $1.
        openssl.start(QStringLiteral("sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("tail -c +9 \"$1\" | openssl enc -d -des-ede-ecb -K \"$2\" -nopad | head -c \"$3\""),
                       QStringLiteral("sh"), file, QStringLiteral(SOLVANTA_BUFFER_KEY1 SOLVANTA_BUFFER_KEY2),
                       QString::number(size)});
        ASSERT_TRUE(openssl.waitForFinished(20000));
        EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
        EXPECT_TRUE(openssl.readAllStandardOutput() == plain) << size;
    }
}

} // namespace
