/*
 * Checks the Triple-DES coding of the index files against sources that do not depend on it:
 * published digests, fixed blocks, the openssl program and a Python reference. The block tests key
 * a cipher in two steps, a RIPEMD-256 key that yields the start vector and then an MD5 key that
 * codes the data. The file tests run the same coding through whole files in a temporary folder and
 * look at content, size, mode and what remains after a failure. The last test covers the lock
 * query, which relies on flock.
 */
#include "outlook/Cipher3DES.h"
#include "outlook/CodeFile3DES.h"
#include "outlook/Hashes.h"

#include "support/Process.h"
#include "support/TempEnv.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using outlook::TCipher_3DES;

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives -1, which equals no mode, so a missing file cannot pass a comparison with 0600.
int ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

std::string hex(const uint8_t* data, size_t length)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(length)).toHex().toStdString();
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    return hex(bytes.data(), bytes.size());
}

// The text goes in without its terminating zero, so "" is hashed as a length of 0.
std::vector<uint8_t> digestOf(const outlook::THash& hash, const std::string& text)
{
    return hash.Digest(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Key A of the default password, as RIPEMD-256 gives it (checked below).
constexpr char kKeyA[] = "ed09ab429c3d5a8ee7b3211c77c7d2c08917e636295c7c53";

TEST(OutlookIndexCipher, HashesGiveThePublishedVectors)
{
    const outlook::THash_RipeMD256 ripemd;
    const std::pair<std::string, std::string> ripemdCases[] = {
        {"", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
        {"a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
        {"abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
        {"message digest", "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
        {"Quintel", "ed09ab429c3d5a8ee7b3211c77c7d2c08917e636295c7c53ef4c7c9a980f5a63"},
    };
    // The row for "Quintel" ties kKeyA to the hash: its first 48 hex digits, 24 of the 32 digest
    // bytes, are kKeyA, the length of a Triple-DES key. The last 8 bytes have no part in it.
    for (const auto& [text, expected] : ripemdCases)
        EXPECT_EQ(hex(digestOf(ripemd, text)), expected) << text;
    // MD5 gives only 16 bytes, which is why the OpenSSL test below fills the key up with 8 zero
    // bytes.
    EXPECT_EQ(hex(digestOf(outlook::THash_MD5(), "Quintel")), "5f179c3ab227b74844eeb6488ee6f899");
}

// The key set-up of CodeFile3DES: the vector under key A, then key B.
std::unique_ptr<TCipher_3DES> keyedAsTheIndex(TCipher_3DES::Block& iv)
{
    auto cipher = std::make_unique<TCipher_3DES>("Quintel");
    // The vector belongs to the first key: it is eight 0xff bytes enciphered under kKeyA, as the
    // OpenSSL test shows. It is copied out before the second InitKey changes the cipher's state.
    iv = cipher->Feedback();
    // The hash is changed before InitKey so that the same password now gives the MD5 key instead
    // of key A.
    cipher->SetHash(std::make_unique<outlook::THash_MD5>());
    cipher->InitKey("Quintel", &iv);
    return cipher;
}

TEST(OutlookIndexCipher, KeySetUpAndModeZeroGiveTheKnownBlocks)
{
    TCipher_3DES::Block iv;
    // A text of 7 zero bytes is the first 7 bytes of E_B(IV).
    uint8_t zeros[7] = {};
    keyedAsTheIndex(iv)->EncodeBuffer(zeros, zeros, sizeof zeros);
    EXPECT_EQ(hex(iv.data(), iv.size()), "7ccde3e69f126f01");
    EXPECT_EQ(hex(zeros, sizeof zeros), "43379785b56535");

    // Five letters do not fill a block and are XORed with the bytes found above: 41 42 43 44 45
    // with 43 37 97 85 b5 gives 02 75 d4 c1 f0. Eight letters fill a block and start with 54
    // instead of 02, so a whole block is not coded by that XOR.
    const std::pair<std::string, std::string> cases[] = {{"ABCDE", "0275d4c1f0"},
                                                         {"ABCDEFGH", "5443dfcc73b9561d"}};
    for (const auto& [plain, expected] : cases) {
        const std::unique_ptr<TCipher_3DES> cipher = keyedAsTheIndex(iv);
        std::string data = plain;
        auto* bytes = reinterpret_cast<uint8_t*>(data.data());
        cipher->EncodeBuffer(bytes, bytes, data.size());
        EXPECT_EQ(hex(bytes, data.size()), expected) << plain;
        cipher->Done(); // the chain starts again from the vector
        cipher->DecodeBuffer(bytes, bytes, data.size());
        EXPECT_EQ(data, plain);
    }
}

// OpenSSL's Triple-DES gives the same two blocks: the vector under key A, and
// the vector under key B (its third key eight zero bytes).
TEST(OutlookIndexCipher, OpenSslGivesTheSameBlocks)
{
    TCipher_3DES::Block iv;
    uint8_t zeros[8] = {};
    keyedAsTheIndex(iv)->EncodeBuffer(zeros, zeros, 7);
    const std::pair<QString, QByteArray> cases[] = {{QString::fromLatin1(kKeyA), QByteArray(8, '\xff')},
                                                    {"5f179c3ab227b74844eeb6488ee6f8990000000000000000",
                                                     QByteArray(reinterpret_cast<const char*>(iv.data()), 8)}};
    // Only 7 bytes were coded, so the second expectation has 14 hex digits. OpenSSL returns a
    // whole block of 16, and the comparison cuts its output to the length expected.
    const std::string expected[] = {hex(iv.data(), iv.size()), hex(zeros, 7)};
    for (size_t i = 0; i < 2; ++i) {
        // -des-ede3 codes each block by itself and needs no vector, and -nopad keeps the output to
        // the single block given.
        const ProgramResult r = RunProgram("openssl", {"enc", "-des-ede3", "-nopad", "-K", cases[i].first},
                                           cases[i].second);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toHex().left(static_cast<int>(expected[i].size())).toStdString(), expected[i]);
    }
}

TEST(OutlookIndexCipher, CodingWithoutAKeyThrows)
{
    TCipher_3DES cipher;
    uint8_t byte = 0;
    EXPECT_THROW(cipher.EncodeBuffer(&byte, &byte, 1), std::logic_error);
}

// Keeps the first password fixed, so the tests vary only the second password, the direction, the
// paths and the deletion of the source.
class OutlookIndexCipherFiles : public TempEnvTest {
protected:
    // Bytes that differ at every position and from one size to the next.
    static QByteArray pattern(int size)
    {
        QByteArray bytes(size, '\0');
        // For size 5 the bytes start 35, 166, 41. The i / 251 term breaks the period of 256 that
        // the product alone would have: byte 256 is one more than byte 0, so a moved or repeated
        // block shows up.
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + size * 7 + i / 251) & 0xFF);
        return bytes;
    }
    ProgramResult reference(const QString& direction, const QString& password2, const QString& source,
                            const QString& destination) const
    {
        // The script receives key A ready-made in hex and only the second password as text.
        // SOLVANTA_SOURCE_DIR must name the source tree, or the script's path would start at
        // /tests.
        return RunProgram(PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR")
                                                + "/tests/outlook/index_cipher_reference.py",
                                            direction, kKeyA, password2, source, destination});
    }
    static bool code(bool encipher, const std::string& password2, const QString& source,
                     const QString& destination, bool deleteSource = false)
    {
        return outlook::CodeFile3DES(encipher, "Quintel", password2, source.toStdString(),
                                     destination.toStdString(), deleteSource);
    }
};

TEST_F(OutlookIndexCipherFiles, FilesMatchThePythonReferenceAndComeBack)
{
    // The sizes cover an empty file, less than a block, one block, and both sides of 4096 with
    // tails of 7 and 4 bytes. The last is over a megabyte with a tail of 3.
    for (const int size : {0, 5, 8, 4095, 4096, 4100, 1024 * 1024 + 3}) {
        SCOPED_TRACE(size);
        const QString plain = env.Path(QStringLiteral("plain%1").arg(size));
        const QString mine = plain + ".enc";
        const QString theirs = plain + ".ref";
        const QString back = env.Path(QStringLiteral("out/back%1").arg(size));
        WriteAll(plain, pattern(size));
        ASSERT_TRUE(code(true, "Quintel", plain, mine));
        const ProgramResult r = reference("encipher", "Quintel", plain, theirs);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The coding adds neither padding nor a header, so the size stays the same even with a
        // partial last block.
        EXPECT_EQ(ReadAll(mine).size(), size);
        EXPECT_TRUE(ReadAll(mine) == ReadAll(theirs));

        ASSERT_TRUE(code(false, "Quintel", mine, back));
        EXPECT_TRUE(ReadAll(back) == pattern(size));
        EXPECT_FALSE(QFile::exists(mine + "dec"));
        // Deciphered content must be readable and writable by its owner alone.
        EXPECT_EQ(ModeOf(back), 0600);
    }
}

TEST_F(OutlookIndexCipherFiles, AnotherPasswordGivesOtherBytesAndRunsRepeat)
{
    const QString plain = env.Path("plain");
    WriteAll(plain, pattern(4100));
    ASSERT_TRUE(code(true, "Quintel", plain, env.Path("a")));
    ASSERT_TRUE(code(true, "Quintel", plain, env.Path("b")));
    ASSERT_TRUE(code(true, "x", plain, env.Path("c")));
    EXPECT_TRUE(ReadAll(env.Path("a")) == ReadAll(env.Path("b")));
    EXPECT_EQ(ReadAll(env.Path("c")).size(), 4100);
    EXPECT_FALSE(ReadAll(env.Path("c")) == ReadAll(env.Path("a")));
    // A wrong password still counts as success with the right size, because nothing in the coded
    // file tells one key from another. Callers must judge the content themselves.
    ASSERT_TRUE(code(false, "x", env.Path("a"), env.Path("d")));
    EXPECT_EQ(ReadAll(env.Path("d")).size(), 4100);
    EXPECT_FALSE(ReadAll(env.Path("d")) == pattern(4100));
    // The reference deciphers what the library wrote with another password.
    const ProgramResult r = reference("decipher", "x", env.Path("c"), env.Path("e"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(ReadAll(env.Path("e")) == pattern(4100));
}

TEST_F(OutlookIndexCipherFiles, SourceIsDeletedWhenAskedEvenAfterAFailure)
{
    const QString plain = env.Path("plain");
    WriteAll(plain, pattern(20));
    EXPECT_TRUE(code(true, "Quintel", plain, env.Path("enc"), true));
    EXPECT_FALSE(QFile::exists(plain));
    // The destination's folder is a file: the coding fails, the source goes all the same.
    WriteAll(plain, pattern(20));
    WriteAll(env.Path("blocker"), "x");
    EXPECT_FALSE(code(true, "Quintel", plain, env.Path("blocker/enc"), true));
    EXPECT_FALSE(QFile::exists(plain));
    EXPECT_FALSE(code(true, "Quintel", env.Path("missing"), env.Path("enc2")));
    EXPECT_FALSE(QFile::exists(env.Path("enc2")));
}

TEST_F(OutlookIndexCipherFiles, FailedDecipherLeavesTheDestination)
{
    WriteAll(env.Path("dest"), "kept");
    const QString source = env.Path("folder");
    QDir().mkpath(source);
    EXPECT_FALSE(code(false, "Quintel", source, env.Path("dest")));
    // The old content must survive, so the destination may not be emptied before the deciphering
    // has succeeded.
    EXPECT_EQ(ReadAll(env.Path("dest")), "kept");
}

TEST_F(OutlookIndexCipherFiles, LockedIsWhatFlockCannotTake)
{
    const QString file = env.Path("locked");
    WriteAll(file, "x");
    const std::string path = file.toStdString();
    EXPECT_FALSE(outlook::IsFileLocked(path, "RO"));
    EXPECT_FALSE(outlook::IsFileLocked(path, "RW"));
    // A file that does not exist counts as not locked, so false does not prove that the file can
    // be opened.
    EXPECT_FALSE(outlook::IsFileLocked(env.Path("missing").toStdString(), "RO"));
    EXPECT_FALSE(outlook::IsFileLocked(env.Path("").toStdString(), "RO"));

    // flock ties a lock to the open file description, so this descriptor conflicts with one opened
    // by IsFileLocked even within the same process.
    const int holder = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    EXPECT_FALSE(outlook::IsFileLocked(path, "RO"));
    EXPECT_TRUE(outlook::IsFileLocked(path, "RW"));
    // Turns the shared lock into an exclusive one. This would block if the calls above had left a
    // shared lock of their own on the file.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_TRUE(outlook::IsFileLocked(path, "RO"));
    ::close(holder);
}

} // namespace
