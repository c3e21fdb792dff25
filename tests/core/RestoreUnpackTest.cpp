// Deciphering and expanding downloaded items, checked against items made by
// outside tools (openssl, gzip), and the reference and progress rules.
#include "core/RestoreProgress.h"
#include "core/RestoreUnpack.h"
#include "core/StoredReference.h"
#include "data/Tool.h"
#include "data/ToolCipher.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QFile>

namespace {

// Gives the key bytes as hex digits, the form in which openssl reads a key after -K.
QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// Compresses through the real gzip, with the text on its standard input and the result on its
// standard output. The -n option leaves the time out of the header, so the same text gives the
// same bytes on each run. The exit code is checked with EXPECT because ASSERT cannot be used in a
// function that returns a value.
QByteArray Gzip(const QByteArray& plain)
{
    const ProgramResult r = RunProgram(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")}, plain);
    EXPECT_EQ(r.exitCode, 0);
    return r.out;
}

// `openssl enc -des-ede` (two-key Triple-DES, ECB, PKCS#7) with the key bytes given.
void OpensslEncipher(const QString& in, const QString& out, const QByteArray& key1, const QByteArray& key2)
{
    const ProgramResult r = RunProgram(QStringLiteral("openssl"),
                                       {QStringLiteral("enc"), QStringLiteral("-des-ede"), QStringLiteral("-K"),
                                        Hex(key1 + key2), QStringLiteral("-in"), in, QStringLiteral("-out"), out});
    // A failed ASSERT leaves only this helper. The calling test goes on and then fails at its own
    // Decipher check.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

class RestoreUnpackTest : public TempEnvTest {
protected:
    // Has to run before a C_RJRestoreUnpack is built: the library is looked for in the
    // constructor, as the test without it shows by finding the load error right after
    // construction.
    void InstallLibrary()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(SOLVANTA_RJDCRYPT_LIB), env.Home() + "libRJDCrypt.so"));
    }
    QString File(const QString& name, const QByteArray& bytes)
    {
        WriteAll(env.Path(name), bytes);
        return env.Path(name);
    }
};

// Old items, enciphered by openssl, come back through the outside library
// with the key bytes the program builds from its key texts.
TEST_F(RestoreUnpackTest, OldItemsDecipheredThroughTheOutsideLibrary)
{
    InstallLibrary();
    // The key texts go to Decipher and the byte strings to openssl, so a round trip proves how
    // text becomes key bytes: "ab" is filled up to "abKKKKKK", and an empty second key becomes
    // eight "v". The euro sign has no Latin-1 byte and becomes 0, which is why that byte string is
    // given its length of 8 explicitly.
    struct Case {
        QString key1, key2;
        QByteArray bytes1, bytes2;
    };
    const Case cases[] = {
        {"abcdefgh", "ijklmnop", "abcdefgh", "ijklmnop"},
        {"ab", "", "abKKKKKK", "vvvvvvvv"},                               // fillers past the text
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9xxxxx"), QString::fromUtf8("\xe2\x82\xac" "1234567"),
         "\xe9t\xe9xxxxx", QByteArray("\0" "1234567", 8)},              // Latin-1 bytes; 0 beyond
    };
    C_RJRestoreUnpack unpack;
    // 29 bytes is not a multiple of the cipher's 8-byte block, so the enciphered file holds 32 and
    // the 3 bytes of padding must be gone from the result.
    const QByteArray plain = "an old item of 29 bytes\nmore\n";
    const QString in = File("plain", plain);
    for (const Case& c : cases) {
        const QString enc = env.Path("item.enc");
        OpensslEncipher(in, enc, c.bytes1, c.bytes2);
        // Without this, the output of the case before could pass for this one's, as all cases
        // share the same plain text.
        QFile::remove(env.Path("out"));
        ASSERT_TRUE(unpack.Decipher(enc, env.Path("out"), 1, c.key1, c.key2)) << c.key1.toStdString();
        EXPECT_EQ(ReadAll(env.Path("out")), plain);
        // The wrong key gives a padding that does not check.
        EXPECT_FALSE(unpack.Decipher(enc, env.Path("out2"), 1, c.key1 + "z", "other"));
    }
}

TEST_F(RestoreUnpackTest, WithoutTheLibraryOldItemsFailAndOthersStillDecipher)
{
    RecordingLogger log;
    C_RJRestoreUnpack unpack;
    EXPECT_TRUE(log.Has("-Error-Impossible de charger RJDCrypt.dll"));
    const QString in = File("plain", "eleven byte");
    OpensslEncipher(in, env.Path("old.enc"), "abcdefgh", "ijklmnop");
    EXPECT_FALSE(unpack.Decipher(env.Path("old.enc"), env.Path("out"), 1, "abcdefgh", "ijklmnop"));

    // Enciphered by the program's own tool, so reading it back needs no outside library. Version 1
    // alone depends on that library; 0 and 2 must work after the failed load.
    ASSERT_TRUE(C_RJToolCrypt().Crypt(in, env.Path("new.enc"), "abcdefgh", "ijklmnop", false));
    for (int version : {0, 2}) {
        ASSERT_TRUE(unpack.Decipher(env.Path("new.enc"), env.Path("out"), version, "abcdefgh", "ijklmnop"));
        EXPECT_EQ(ReadAll(env.Path("out")), QByteArray("eleven byte"));
    }
}

// Expansion refuses every damaged stream; only an old item that is not gzip
// at all passes unchanged.
TEST_F(RestoreUnpackTest, ExpansionChecksTheWholeStream)
{
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    const QByteArray packed = Gzip(text);
    QByteArray flipped = packed;
    // One changed bit in the middle lies in the compressed data, far from header and trailer.
    // Either the expansion breaks there or the checksum at the end no longer fits.
    flipped[packed.size() / 2] = char(flipped[packed.size() / 2] ^ 0x01);
    const QByteArray plainOld = "BEGIN:VCARD\nnot compressed\n";

    struct Case {
        const char* name;
        QByteArray source;
        int version;
        bool ok;
        QByteArray expected;
    };
    // Cutting 5 bytes leaves the compressed data whole but only 3 of the 8 trailer bytes, so
    // expanding without checking the trailer would wrongly succeed. The version 1 stream cut in
    // half still starts as gzip and so must not pass as an uncompressed item.
    const Case cases[] = {
        {"valid v2", packed, 2, true, text},
        {"valid v1", packed, 1, true, text},
        {"not gzip v2", plainOld, 2, false, {}},
        {"not gzip v1 passes", plainOld, 1, true, plainOld},
        {"flipped byte v2", flipped, 2, false, {}},
        {"flipped byte v1", flipped, 1, false, {}},
        {"truncated v2", packed.left(packed.size() - 5), 2, false, {}},
        {"truncated v1", packed.left(packed.size() / 2), 1, false, {}},
        {"empty v2", {}, 2, false, {}},
    };
    C_RJRestoreUnpack unpack;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = File("item.gz", c.source);
        const QString out = env.Path("item");
        WriteAll(out, "left by an earlier try");
        // The size of the long text is given for each source, even the 27-byte uncompressed one
        // that must pass, so a differing size alone is no reason to refuse.
        const bool ok = unpack.Expand(source, out, text.size(), c.version);
        EXPECT_EQ(ok, c.ok);
        if (c.ok)
            EXPECT_EQ(ReadAll(out), c.expected);
        else
            EXPECT_NE(ReadAll(out), text);
    }
}

TEST(StoredReference, OnlyPlainNamesAreAccepted)
{
    // A single dot inside a name is fine, but a name that is just a dot, two dots in a row
    // anywhere, either kind of slash and control characters are refused.
    const std::pair<QString, bool> cases[] = {
        {"r12", true}, {"r_12-x.y", true}, {QString::fromUtf8("r\xc3\xa9"), true}, {"a.b", true},
        {"", false}, {".", false}, {"a/b", false}, {"/etc/passwd", false}, {"a\\b", false}, {"..", false},
        {"r..1", false}, {"r\n1", false}, {"r\t", false}, {QString("r") + QChar(0x7F), false},
        {QString("r") + QChar(0), false},
    };
    for (const auto& [reference, ok] : cases)
        EXPECT_EQ(IsSafeReference(reference), ok) << reference.toStdString();
}

TEST(RestoreProgress, EachStageFillsItsRangeAndStopsAtItsEnd)
{
    struct Case {
        quint32 id;
        bool compressed;
        quint64 done, total;
        quint16 percent;
    };
    // The values fit a compressed item using 0 to 70 for download, 70 to 90 for deciphering and 90
    // to 100 for expansion, and an uncompressed one using 0 to 80 and 80 to 100. A total of 0
    // gives the end of the stage. The huge counts guard against overflow: 2^62 times a 20-point
    // range is 0 in 64 bits, which would give 70 instead of 80.
    const Case cases[] = {
        {CMD_PROGRESS_DOWNLOAD, true, 0, 100, 0},       {CMD_PROGRESS_DOWNLOAD, true, 50, 100, 35},
        {CMD_PROGRESS_DOWNLOAD, false, 50, 100, 40},    {CMD_PROGRESS_DOWNLOAD, true, 7, 0, 70},
        {CMD_PROGRESS_DOWNLOAD, false, 300, 100, 80},   {CMD_PROGRESS_DECRYPT, true, 1, 2, 80},
        {CMD_PROGRESS_DECRYPT, false, 1, 2, 90},        {CMD_PROGRESS_DECRYPT, false, 2, 2, 100},
        {CMD_PROGRESS_GUNZIP, true, 1, 2, 95},          {CMD_PROGRESS_GUNZIP, false, 1, 2, 0},
        {CMD_PROGRESS_CRC, true, 1, 4, 25},             {CMD_PROGRESS_DOWNLOAD, true, ~0ull - 1, ~0ull, 69},
        {CMD_PROGRESS_DECRYPT, true, 1ull << 62, 1ull << 63, 80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RestorePercent(c.id, c.compressed, c.done, c.total), c.percent)
            << c.id << " " << c.compressed << " " << c.done << "/" << c.total;
}

} // namespace
