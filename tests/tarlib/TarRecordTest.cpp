/*
 * Pins down the header format byte by byte, for writing and for reading. Some tests archive a real
 * file with RJtar_file and inspect the resulting blocks; others build a header with HeaderBlock,
 * change single fields and parse it again. Together they fix the field widths, the number forms,
 * the checksum, the entry kinds and the handling of times before 1970.
 */
#include "tarlib/RJTar.h"
#include "tarlib/TarRecord.h"
#include "tarlib/TarWriter.h"

#include "TarTestUtil.h"

#include <sys/stat.h>
#include <fcntl.h>

#include <gtest/gtest.h>

namespace {

// The checksum field, bytes 148 to 155, counts as eight spaces because the sum is taken before it
// is known. The cast matters where char is signed: a byte of 0x80 would otherwise subtract 128
// instead of adding it.
unsigned BlockSum(const QByteArray& h)
{
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
    return sum;
}

// EXPECT_TRUE does not stop the test, so a refused header still returns a record, and the caller's
// own checks run on it.
TTarDirRec Parse(const QByteArray& block)
{
    TTarDirRec rec;
    EXPECT_TRUE(ParseTarHeader(reinterpret_cast<const unsigned char*>(block.constData()), 0, rec));
    return rec;
}

class TarRecordTest : public TempEnvTest {};

TEST_F(TarRecordTest, FicOfFiveBytesIsThreeBlocksInTheWriterForms)
{
    const QString src = env.Path("src.bin");
    WriteAll(src, "hello");
    // UTIME_OMIT leaves the access time alone; only the second element, the modification time, is
    // set.
    const timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, src.toUtf8().constData(), times, 0));
    // The file's permission bits go into the header; its set-user bit does not.
    ASSERT_EQ(0, ::chmod(src.toUtf8().constData(), 04751));
    const QString tar = env.Path("a.tar");
    ASSERT_EQ(1, RJtar_file(src.toUtf8().constData(), tar.toUtf8().constData()));

    const QByteArray a = ReadAll(tar);
    // One header block, one data block and one closing zero block: 3 * 512.
    ASSERT_EQ(1536, a.size());
    const QByteArray h = a.left(512);
    EXPECT_EQ(QByteArray("Fic\0", 4), h.left(4));
    EXPECT_EQ(QByteArray(96, '\0'), h.mid(4, 96));
    EXPECT_EQ(QByteArray("   751 \0", 8), h.mid(100, 8));
    EXPECT_EQ(QByteArray("     0 \0", 8), h.mid(108, 8));
    EXPECT_EQ(QByteArray("     0 \0", 8), h.mid(116, 8));
    EXPECT_EQ(QByteArray("          5 "), h.mid(124, 12));
    EXPECT_EQ(QByteArray("14524770400 "), h.mid(136, 12));   // 1700000000 in octal
    EXPECT_EQ('0', h[156]);
    EXPECT_EQ(QByteArray("ustar   "), h.mid(257, 8));
    EXPECT_EQ(QByteArray("     0 \0", 8), h.mid(329, 8));
    EXPECT_EQ(QByteArray("     0 \0", 8), h.mid(337, 8));
    EXPECT_EQ(QByteArray(167, '\0'), h.mid(345));
    char sum[9];
    // Six digits and a space plus the terminating NUL make the eight bytes compared below. Six
    // octal digits are enough, as 512 bytes of 255 add up to 130560, or 377000 in octal.
    std::snprintf(sum, sizeof sum, "%6o ", BlockSum(h));
    EXPECT_EQ(QByteArray(sum, 8), h.mid(148, 8));
    EXPECT_EQ(DataBlocks("hello"), a.mid(512, 512));
    EXPECT_EQ(ZeroBlock(), a.mid(1024));
}

TEST_F(TarRecordTest, DataBlocksFollowTheSize)
{
    // The total is 1024 bytes for the header and the zero block, plus the data rounded up to whole
    // blocks: 513 bytes need two blocks, so 1024 + 1024 = 2048. An empty file gets no data block.
    const struct { int size; int archiveBytes; } cases[] = {
        {0, 1024}, {1, 1536}, {512, 1536}, {513, 2048}, {1024, 2048},
    };
    for (const auto& c : cases) {
        const QString src = env.Path("src.bin"), tar = env.Path("a.tar");
        const QByteArray data(c.size, 'x');
        WriteAll(src, data);
        ASSERT_EQ(1, RJtar_file(src.toUtf8().constData(), tar.toUtf8().constData())) << c.size;
        const QByteArray a = ReadAll(tar);
        EXPECT_EQ(c.archiveBytes, a.size()) << c.size;
        EXPECT_EQ(DataBlocks(data), a.mid(512, a.size() - 1024)) << c.size;
        EXPECT_EQ(ZeroBlock(), a.right(512)) << c.size;
    }
}

TEST(TarNumberForms, SizeAndTimeFields)
{
    // The fields hold eleven octal digits and a space, so 8589934591, eleven sevens, is the
    // largest value in that form. One more switches the size to binary: a first byte of 0x80, then
    // the number with its highest byte first, where 2^33 is 0x02 followed by four zero bytes.
    const struct { int64_t size, mtime; QByteArray sizeField, timeField; } cases[] = {
        {0, 0, "          0 ", "          0 "},
        {8, -1, "         10 ", "          0 "},   // before 1970: the epoch
        {8589934591, 1, "77777777777 ", "          1 "},
        {8589934592, 8589934591, QByteArray("\x80\0\0\0\0\0\0\x02\0\0\0\0", 12), "77777777777 "},
    };
    for (const auto& c : cases) {
        const QByteArray h = HeaderBlock("f", c.size, '0', c.mtime);
        EXPECT_EQ(c.sizeField, h.mid(124, 12)) << c.size;
        EXPECT_EQ(c.timeField, h.mid(136, 12)) << c.mtime;
        const TTarDirRec rec = Parse(h);
        EXPECT_EQ(c.size, rec.Size);
        EXPECT_EQ(c.mtime < 0 ? 0 : c.mtime, rec.MTime);
        EXPECT_TRUE(rec.CheckSumOk);
    }
}

TEST(TarNumberForms, ReaderAcceptsOtherProgramsFormsAndRefusesHugeSizes)
{
    QByteArray h = HeaderBlock("f", 0);
    // Octal 1750 is 512 + 448 + 40 = 1000. The explicit length of 12 keeps the bytes after an
    // embedded NUL, which a plain literal would lose. The last two cases lie on either side of the
    // int64_t limit.
    const struct { QByteArray field; bool ok; int64_t size; } cases[] = {
        {QByteArray("00000001750\0", 12), true, 1000},          // GNU: zero-padded, NUL
        {QByteArray("  1750\0garbag", 12), true, 1000},          // text after the NUL ignored
        {QByteArray("\x80\0\0\0\0\0\0\0\0\0\0\x05", 12), true, 5},
        {QByteArray("\x80\0\0\x7f\xff\xff\xff\xff\xff\xff\xff\xff", 12), false, 0},   // more than 64 bits
        {QByteArray("\x80\0\0\0\x80\0\0\0\0\0\0\0", 12), false, 0},   // exactly 2^63
        {QByteArray("\x80\0\0\0\x7f\xff\xff\xff\xff\xff\xff\xff", 12), true, INT64_MAX},
    };
    for (const auto& c : cases) {
        // The checksum is not redone, which does not matter here because a wrong one does not make
        // parsing fail.
        h.replace(124, 12, c.field);
        TTarDirRec rec;
        EXPECT_EQ(c.ok, ParseTarHeader(reinterpret_cast<const unsigned char*>(h.constData()), 0, rec))
            << c.field.toHex().constData();
        if (c.ok) {
            EXPECT_EQ(c.size, rec.Size);
        }
    }
}

TEST(TarHeader, NamesMagicKindsAndChecksum)
{
    const std::string longName(130, 'n');
    const QByteArray h = HeaderBlock(longName, 0);
    // A name of 100 characters or more fills the field and leaves no room for a NUL, so the reader
    // has to stop at the field's end.
    EXPECT_EQ(QByteArray(100, 'n'), h.left(100));
    EXPECT_EQ(std::string(100, 'n'), Parse(h).Name);

    // The first literal is split because "\000" would be read as a single octal escape, not as a
    // NUL followed by two zeros.
    for (const QByteArray& magic : {QByteArray("ustar\0" "00", 8), QByteArray("ustar  \0", 8)}) {
        QByteArray m = h;
        m.replace(257, 8, magic);
        EXPECT_EQ("ustar", Parse(m).Magic);
    }

    // A wrong checksum is only noted; the entry reads as any other.
    QByteArray damaged = h;
    // Turning 'n' into 'm' lowers the byte sum by one while the stored checksum stays the same.
    damaged[0] = 'm';
    const TTarDirRec bad = Parse(damaged);
    EXPECT_FALSE(bad.CheckSumOk);
    EXPECT_EQ('m' + std::string(99, 'n'), bad.Name);

    // An unknown kind such as 'x' reads as a regular file. The last column tells whether data
    // blocks follow the header, whatever size it states; here each states 10.
    const struct { char c; uint8_t kind; bool data; } kinds[] = {
        {'0', tkRegular, true}, {'\0', tkRegular, true}, {'x', tkRegular, true},
        {'1', tkLink, false}, {'2', tkSymbolicLink, false}, {'3', tkCharFile, true},
        {'4', tkBlockFile, true}, {'5', tkDirectory, false}, {'6', tkFifoFile, false},
        {'7', tkContiguous, true}, {'D', tkDirDump, true}, {'M', tkMultivol, true},
        {'V', tkVolumeHeader, false},
    };
    for (const auto& k : kinds) {
        const TTarDirRec rec = Parse(HeaderBlock("k", 10, k.c));
        EXPECT_EQ(k.kind, rec.Kind) << k.c;
        EXPECT_EQ(k.data, TarKindHasData(rec.Kind)) << k.c;
        EXPECT_TRUE(rec.CheckSumOk) << k.c;
    }
}

TEST_F(TarRecordTest, TimesBefore1970OrMissingReadAsZero)
{
    const QString src = env.Path("old.txt");
    WriteAll(src, "old");
    const timespec times[2] = {{0, UTIME_OMIT}, {-86400 * 400, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, src.toUtf8().constData(), times, 0));
    // The file's time comes back negative, and it becomes 0 only on the way through the header. A
    // missing file and a folder both give 0.
    EXPECT_EQ(-86400 * 400, FileLastWriteTime(Std(src)));
    EXPECT_EQ(0, FileLastWriteTime(Std(env.Path("missing"))));
    EXPECT_EQ(0, FileLastWriteTime(Std(env.Root())));

    const QString tar = env.Path("a.tar");
    ASSERT_EQ(1, RJtar_file(src.toUtf8().constData(), tar.toUtf8().constData()));
    const TTarDirRec rec = Parse(ReadAll(tar).left(512));
    EXPECT_EQ(0, rec.MTime);
    EXPECT_DOUBLE_EQ(25569.0, rec.DateTime());
}

} // namespace
