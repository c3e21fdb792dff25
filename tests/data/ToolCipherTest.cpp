/*
 * Checks the enciphering and deciphering tools against openssl's two-key Triple-DES, on files and
 * on bytes in memory. Whole 8-byte blocks go through the cipher, and the 1 to 7 bytes left over
 * are XORed with key 1, so the output is as long as the input. The fixture's helpers build the
 * expected bytes from these two parts. Other tests cover short and empty keys, progress,
 * cancelling, which holds until ResetCancel, and failures, after which no output or partial file
 * may remain.
 */
#include "data/CipherFillers.h"
#include "data/ToolCipher.h"

#include "ToolTestUtil.h"
#include "support/FileSizeLimit.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QFile>

#include <thread>

#include <gtest/gtest.h>

namespace {

const QString kKey1 = QStringLiteral("Key1Text");
const QString kKey2 = QStringLiteral("Key2Text");

class CipherTest : public TempEnvTest {
protected:
    // Without a name the same src.bin is written again, so a later call replaces the earlier
    // source.
    QString Src(const QByteArray& bytes, const QString& name = QStringLiteral("src.bin"))
    {
        WriteAll(env.Path(name), bytes);
        return env.Path(name);
    }
    // openssl's two-key Triple-DES over the whole blocks of `data`.
    QByteArray OpensslBlocks(const QByteArray& data, const QByteArray& k1, const QByteArray& k2, bool encipher)
    {
        // With -nopad openssl takes whole blocks only: of 32771 bytes, 32768 go to it and 3 are
        // left for XorTail.
        const QByteArray whole = data.left(data.size() / 8 * 8);
        if (whole.isEmpty())
            return {};
        // The two 8-byte keys one after the other make the 16 bytes this mode takes, given in hex.
        const ProgramResult r = RunProgram(
            "openssl", {"enc", encipher ? "-e" : "-d", "-des-ede-ecb", "-nopad", "-K", (k1 + k2).toHex()}, whole);
        EXPECT_EQ(0, r.exitCode) << r.err.constData();
        return r.out;
    }
    // The tail has at most 7 bytes, so an 8-byte key 1 is long enough for the index.
    static QByteArray XorTail(const QByteArray& data, const QByteArray& k1)
    {
        QByteArray tail = data.mid(data.size() / 8 * 8);
        for (int i = 0; i < tail.size(); ++i)
            tail[i] = static_cast<char>(tail[i] ^ k1[i]);
        return tail;
    }
    RecordingLogger log;
};

TEST_F(CipherTest, MatchesOpensslAndTailIsCombinedWithKey1)
{
    // k1 and k2 are the bytes the tool must derive from the texts: the first eight characters,
    // filled up to eight when the text is shorter. So "ÿ" becomes FF and seven v. The length 8 is
    // given for the key holding a zero byte, which would otherwise end the literal there.
    const struct { QString key1, key2; QByteArray k1, k2; } keys[] = {
        {kKey1, kKey2, "Key1Text", "Key2Text"},
        {kKey1 + "ignored", kKey2 + "too", "Key1Text", "Key2Text"},   // eight characters only
        {QString::fromUtf8("é€abcdef"), QString::fromUtf8("ÿ"),       // Latin-1 byte, 0 beyond it
         QByteArray("\xe9\0abcdef", 8), QByteArray("\xffvvvvvvv")},
    };
    // Covers nothing, a tail alone, one exact block, and two sizes that end in a tail of 3 and
    // take more than one step of 32768.
    for (const int size : {0, 5, 8, 32771, 100003}) {
        for (const auto& k : keys) {
            const QByteArray data = RandomBytes(size);
            const QString enc = env.Path("enc"), dec = env.Path("dec");
            ASSERT_TRUE(C_RJToolCrypt().Crypt(Src(data), enc, k.key1, k.key2, false));
            const QByteArray ours = ReadAll(enc);
            ASSERT_EQ(size, ours.size());
            EXPECT_EQ(OpensslBlocks(data, k.k1, k.k2, true), ours.left(size / 8 * 8)) << size;
            EXPECT_EQ(XorTail(data, k.k1), ours.mid(size / 8 * 8)) << size;

            ASSERT_TRUE(C_RJToolDeCrypt().DeCrypt(enc, dec, k.key1, k.key2, false));
            EXPECT_EQ(data, ReadAll(dec)) << size;
            // What openssl enciphers, with the tail combined, deciphers here.
            const QString theirs = Src(OpensslBlocks(data, k.k1, k.k2, true) + XorTail(data, k.k1), "theirs");
            ASSERT_TRUE(C_RJToolDeCrypt().DeCrypt(theirs, dec, k.key1, k.key2, false));
            EXPECT_EQ(data, ReadAll(dec)) << size;
        }
    }
}

TEST_F(CipherTest, FillerBytesArePinned)
{
    EXPECT_EQ('K', kCipherFiller1);
    EXPECT_EQ('v', kCipherFiller2);
    // The source is one block and a tail of 3; "ab" is filled up to abKKKKKK and "c" to cvvvvvvv.
    // The block is compared with fixed bytes, so a changed filler shows even if the constants
    // change with it.
    ASSERT_TRUE(C_RJToolCrypt().Crypt(Src("Known-A!xyz"), env.Path("enc"), "ab", "c", false));
    EXPECT_EQ(QByteArray::fromHex("d2beba377d2bb777") + XorTail("Known-A!xyz", "abKKKKKK"), ReadAll(env.Path("enc")));
    // Deciphering with empty keys uses the fillers alone.
    ASSERT_TRUE(C_RJToolDeCrypt().DeCrypt(Src("12345678"), env.Path("dec"), "", "", false));
    // Empty keys are accepted in this direction, while enciphering refuses them.
    EXPECT_EQ(OpensslBlocks("12345678", "KKKKKKKK", "vvvvvvvv", false), ReadAll(env.Path("dec")));
}

TEST_F(CipherTest, EmptyKeysAreRefusedForEnciphering)
{
    const QString dest = env.Path("enc");
    // An older destination shows that the refusal comes before the output is touched.
    WriteAll(dest, "older");
    for (const auto& pair : {std::pair<QString, QString>{"", kKey2}, {kKey1, ""}, {"", ""}}) {
        EXPECT_FALSE(C_RJToolCrypt().Crypt(Src("data"), dest, pair.first, pair.second, false));
        EXPECT_EQ(QByteArray("older"), ReadAll(dest));
    }
    EXPECT_TRUE(log.Has("-Error-C_RJToolCrypt::Crypt() > Clé de chiffrement vide"));
}

TEST_F(CipherTest, ShortSourcesProgressAndCancel)
{
    // 1 to 7 bytes are only combined with key 1: enciphering twice gives them back.
    const QString twice = env.Path("twice");
    ASSERT_TRUE(C_RJToolCrypt().Crypt(Src("seven!!"), env.Path("once"), kKey1, kKey2, false));
    ASSERT_TRUE(C_RJToolCrypt().Crypt(env.Path("once"), twice, kKey1, kKey2, false));
    EXPECT_EQ(QByteArray("seven!!"), ReadAll(twice));

    ProgressRecorder rec;
    C_RJToolCrypt crypt;
    crypt.SetReceiver(&rec);
    ASSERT_TRUE(crypt.Crypt(Src(""), env.Path("e"), kKey1, kKey2, true));
    EXPECT_TRUE(ReadAll(env.Path("e")).isEmpty());
    // An empty source succeeds without a single report.
    EXPECT_TRUE(rec.entries.empty());
    ASSERT_TRUE(crypt.Crypt(Src(RandomBytes(32771)), env.Path("enc"), kKey1, kKey2, true));
    // Reports come after each 32768 bytes and at the end, with the bytes done and the total; the
    // first number is 10002 here and 10003 when deciphering.
    EXPECT_EQ((std::vector<ProgressRecorder::Entry>{{10002, 32768, 32771}, {10002, 32771, 32771}}), rec.entries);
    rec.entries.clear();
    C_RJToolDeCrypt decrypt;
    decrypt.SetReceiver(&rec);
    ASSERT_TRUE(decrypt.DeCrypt(env.Path("enc"), env.Path("dec"), kKey1, kKey2, true));
    EXPECT_EQ((std::vector<ProgressRecorder::Entry>{{10003, 32768, 32771}, {10003, 32771, 32771}}), rec.entries);

    // A cancel from another thread stops the run; the tool fails until reset.
    rec.entries.clear();
    // Joined inside the report, so the cancel is set before the run goes on; 200000 bytes leave
    // several steps still to do.
    rec.onEach = [&] { std::thread([&] { crypt.Cancel(2); }).join(); };
    const QString out = env.Path("out");
    EXPECT_FALSE(crypt.Crypt(Src(RandomBytes(200000)), out, kKey1, kKey2, true));
    EXPECT_EQ(1u, rec.entries.size());
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(crypt.Crypt(Src("12345678"), out, kKey1, kKey2, false));
    crypt.ResetCancel();
    // Progress is off, so onEach, still set, cannot cancel this run.
    EXPECT_TRUE(crypt.Crypt(Src("12345678"), out, kKey1, kKey2, false));
    EXPECT_TRUE(PartialFiles(env.Root()).isEmpty());
}

// Bytes enciphered in memory are those of the file, with the same progress.
TEST_F(CipherTest, InMemoryMatchesTheFile)
{
    for (const int size : {0, 5, 32768, 32771, 100003}) {
        const QByteArray data = RandomBytes(size);
        ProgressRecorder fileRec, memoryRec;
        C_RJToolCrypt fromFile, inMemory;
        fromFile.SetReceiver(&fileRec);
        inMemory.SetReceiver(&memoryRec);
        ASSERT_TRUE(fromFile.Crypt(Src(data), env.Path("enc"), kKey1, kKey2, true));
        // The memory form works in place, so it gets a copy and `data` stays as the reference.
        QByteArray bytes = data;
        ASSERT_TRUE(inMemory.Crypt(bytes, kKey1, kKey2, true));
        EXPECT_EQ(ReadAll(env.Path("enc")), bytes) << size;
        EXPECT_EQ(fileRec.entries, memoryRec.entries) << size;
        // Deciphered back, from the file and in memory.
        fileRec.entries.clear();
        memoryRec.entries.clear();
        C_RJToolDeCrypt fileBack, memoryBack;
        fileBack.SetReceiver(&fileRec);
        memoryBack.SetReceiver(&memoryRec);
        ASSERT_TRUE(fileBack.DeCrypt(env.Path("enc"), env.Path("dec"), kKey1, kKey2, true));
        ASSERT_TRUE(memoryBack.DeCrypt(bytes, kKey1, kKey2, true));
        EXPECT_EQ(ReadAll(env.Path("dec")), data) << size;
        EXPECT_EQ(bytes, data) << size;
        EXPECT_EQ(fileRec.entries, memoryRec.entries) << size;
    }

    // Refused without keys; a cancel stops it until reset.
    QByteArray bytes = RandomBytes(100003);
    // A null key counts as empty, and the memory form logs the same message as the file form.
    EXPECT_FALSE(C_RJToolCrypt().Crypt(bytes, QString(), kKey2, false));
    EXPECT_TRUE(log.Has("-Error-C_RJToolCrypt::Crypt() > Clé de chiffrement vide"));
    ProgressRecorder rec;
    C_RJToolCrypt crypt;
    crypt.SetReceiver(&rec);
    rec.onEach = [&] { std::thread([&] { crypt.Cancel(2); }).join(); };
    EXPECT_FALSE(crypt.Crypt(bytes, kKey1, kKey2, true));
    EXPECT_EQ(1u, rec.entries.size());
    crypt.ResetCancel();
    EXPECT_TRUE(crypt.Crypt(bytes, kKey1, kKey2, false));
}

TEST_F(CipherTest, WriteFailureLeavesNoOutputAndNoKeyInTheLog)
{
    const QString src = Src(RandomBytes(300000));
    const QString out = env.Path("out");
    // The source is three times the limit, so writing fails part way. The function gives a
    // different number for each broken expectation: 1 if the run succeeds, 2 if the error is not
    // logged, 3 if a key appears in the log.
    EXPECT_EQ(0, RunWithFileSizeLimit(100000, [&] {
        if (C_RJToolCrypt().Crypt(src, out, kKey1, kKey2, true))
            return 1;
        if (!log.Has("-Error-C_RJToolCrypt::Crypt() > Erreur d'écriture " + out))
            return 2;
        return log.Has(kKey1) || log.Has(kKey2) ? 3 : 0;
    }));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(PartialFiles(env.Root()).isEmpty());
    // A missing source must fail without creating the destination.
    EXPECT_FALSE(C_RJToolDeCrypt().DeCrypt(env.Path("missing"), out, kKey1, kKey2, false));
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
