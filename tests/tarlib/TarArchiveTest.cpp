/*
 * Checks how archives are read and written at the edges: no entries, cut data, failed extraction
 * and sources that cannot be opened. Several tests put an archive together by hand from header,
 * data and zero blocks, then walk it with NextEntry. ExtractToFile works on the entry that
 * NextEntry returned last, so that call has to come first. After a failure the tests look at the
 * target, at leftover temporary files and at where the reader goes on.
 */
#include "tarlib/TarArchive.h"
#include "tarlib/TarError.h"
#include "tarlib/TarWriter.h"

#include "TarTestUtil.h"
#include "support/FileSizeLimit.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

class TarArchiveTest : public TempEnvTest {
protected:
    // Every call writes the same in.tar, so a test can use only one such archive at a time.
    std::string Archive(const QByteArray& bytes)
    {
        WriteAll(env.Path("in.tar"), bytes);
        return Std(env.Path("in.tar"));
    }
    std::vector<std::string> Names(const std::string& path)
    {
        TTarArchive reader(path);
        std::vector<std::string> names;
        TTarDirRec rec;
        while (reader.NextEntry(rec))
            names.push_back(rec.Name);
        return names;
    }
};

TEST_F(TarArchiveTest, WriterWithoutEntriesLeavesOneZeroBlock)
{
    // The braces destroy the writer before the file is read, so the zero block has to come from
    // its destructor, without a Close call.
    const std::string path = Std(env.Path("empty.tar"));
    { TTarWriter writer(path); }
    EXPECT_EQ(ZeroBlock(), ReadAll(QString::fromStdString(path)));
    EXPECT_TRUE(Names(path).empty());
}

TEST_F(TarArchiveTest, ReaderStopsAtTheFirstZeroBlockOrTheEndOfTheFile)
{
    const QByteArray a = HeaderBlock("a", 3) + DataBlocks("abc");
    const QByteArray b = HeaderBlock("b", 600) + DataBlocks(QByteArray(600, 'b'));
    // Entry a takes 1024 bytes and b 1536, headers included. Cutting b to 700 bytes keeps its
    // 512-byte header and 188 bytes of data; cutting it to 100 leaves no whole header, and the
    // walk ends without an error. Kinds 5 and 2 state a size of 1000, yet the next header follows
    // theirs directly.
    const struct { QByteArray bytes; std::vector<std::string> names; } cases[] = {
        {a + b, {"a", "b"}},                                     // no end block
        {a + ZeroBlock() + b + ZeroBlock(), {"a"}},              // nothing after a zero block
        {a + b.left(700), {"a", "b"}},                           // data cut: the header still reads
        {a + b.left(100), {"a"}},                                // header cut
        {HeaderBlock("d", 1000, '5') + a, {"d", "a"}},           // a folder entry has no data
        {HeaderBlock("l", 1000, '2') + a, {"l", "a"}},
        {HeaderBlock("h", 8589934592) + a, {"h"}},               // 8 GiB of data is skipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.names, Names(Archive(c.bytes)));
}

TEST_F(TarArchiveTest, ExtractionCopiesTheDataOnceAndRewindStartsAgain)
{
    const QByteArray data(70000, 'z');
    TTarArchive reader(Archive(HeaderBlock("a", data.size()) + DataBlocks(data)
                               + HeaderBlock("b", 2) + DataBlocks("bb") + ZeroBlock()));
    const std::string out = Std(env.Path("out"));
    TTarDirRec rec;
    ASSERT_TRUE(reader.NextEntry(rec));
    EXPECT_EQ(0, rec.HeaderPos);
    reader.ExtractToFile(out);
    EXPECT_EQ(data, ReadAll(env.Path("out")));
    reader.ExtractToFile(out);   // nothing pending any more
    EXPECT_EQ(QByteArray(), ReadAll(env.Path("out")));
    ASSERT_TRUE(reader.NextEntry(rec));
    EXPECT_EQ("b", rec.Name);
    // 70000 bytes need 137 blocks, or 70144 bytes, and a's own header takes 512 more.
    EXPECT_EQ(512 + 70144, rec.HeaderPos);
    reader.Rewind();
    ASSERT_TRUE(reader.NextEntry(rec));
    EXPECT_EQ("a", rec.Name);
    EXPECT_TRUE(TemporaryLeftovers(env.Root()).isEmpty());
}

TEST_F(TarArchiveTest, TruncatedEntryFailsAndKeepsTheTarget)
{
    const QString out = env.Path("out");
    WriteAll(out, "previous");
    // The header promises 100000 bytes but only 70000 follow, so the failure shows only when the
    // data run out.
    TTarArchive reader(Archive(HeaderBlock("a", 100000) + QByteArray(70000, 'x')));
    TTarDirRec rec;
    ASSERT_TRUE(reader.NextEntry(rec));
    EXPECT_THROW(reader.ExtractToFile(Std(out)), TarError);
    EXPECT_EQ(QByteArray("previous"), ReadAll(out));
    EXPECT_TRUE(TemporaryLeftovers(env.Root()).isEmpty());
    EXPECT_FALSE(reader.NextEntry(rec));
}

// A write that fails inside an entry (a full disk) leaves the reader at the
// entry that follows: its header is read where the failed entry's blocks end,
// never from a block of that entry's data that looks like a header.
TEST_F(TarArchiveTest, AfterAFailedWriteTheNextEntryIsTheOneThatFollows)
{
    QByteArray big(300000, 'b');
    const QByteArray lookalike = HeaderBlock("junk", 5) + DataBlocks("junk!");
    // These offsets are multiples of 512, so each lookalike starts on a block boundary, where a
    // reader would look for a header. The limit of 100000 bytes used below falls between the first
    // and the second.
    for (const int at : {65536, 131072, 196608})
        big.replace(at, lookalike.size(), lookalike);
    const std::string archive = Archive(HeaderBlock("big", big.size()) + DataBlocks(big) + HeaderBlock("c", 3)
                                        + DataBlocks("ccc") + ZeroBlock());
    const QString out = env.Path("out");
    const int next = RunWithFileSizeLimit(100000, [&] {
        TTarArchive reader(archive);
        TTarDirRec rec;
        if (!reader.NextEntry(rec))
            return 1;
        try {
            reader.ExtractToFile(Std(out));
            return 2;
        } catch (const TarError&) {
            // the write failed, as it must
        }
        if (!reader.NextEntry(rec))
            return 3;
        if (rec.Name != "c")
            return 4;
        reader.ExtractToFile(Std(out));
        return 0;
    });
    EXPECT_EQ(next, 0) << "1: no first entry, 2: the write did not fail, 3: no entry after it, 4: another";
    EXPECT_EQ(QByteArray("ccc"), ReadAll(out));
    EXPECT_TRUE(TemporaryLeftovers(env.Root()).isEmpty());
}

TEST_F(TarArchiveTest, MissingArchiveOrFifoCannotBeOpened)
{
    EXPECT_THROW(TTarArchive(Std(env.Path("missing.tar"))), TarError);
    // Opening a FIFO for reading normally blocks until something opens it for writing, so without
    // a refusal the test could hang here.
    ASSERT_EQ(0, ::mkfifo(env.Path("fifo").toUtf8().constData(), 0600));
    EXPECT_THROW(TTarArchive(Std(env.Path("fifo"))), TarError);
    TTarWriter writer(Std(env.Path("w.tar")));
    EXPECT_THROW(writer.AppendFile(Std(env.Path("fifo")), "f"), TarOpenError);
    EXPECT_THROW(writer.AppendFile(Std(env.Path("missing")), "f"), TarOpenError);
    // The failed appends must add nothing: the result equals an archive without entries.
    writer.Close();
    EXPECT_EQ(ZeroBlock(), ReadAll(env.Path("w.tar")));
}

} // namespace
