/*
 * Checks the CRC-32 texts the tool gives for files and for bytes in memory. Fixed values and the
 * sums that gzip stores serve as references, and the file and memory forms are compared with each
 * other, progress reports included. A cancel stays in force on the tool object until ResetCancel,
 * so the order of calls within a test matters.
 */
#include "data/ToolCRC.h"

#include "ToolTestUtil.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

namespace {

class CRCTest : public TempEnvTest {};

TEST_F(CRCTest, TextsOfKnownFiles)
{
    WriteAll(env.Path("empty"), "");
    WriteAll(env.Path("abc"), "abc");
    C_RJToolCRC crc;
    // Three results must stay apart: 0 for what is no file, $00000000 for an empty one, and a null
    // text when the sum is cancelled or the reading fails.
    EXPECT_EQ(QStringLiteral("0"), crc.CRC(env.Path("missing"), false));
    EXPECT_EQ(QStringLiteral("$00000000"), crc.CRC(env.Path("empty"), false));
    EXPECT_EQ(QStringLiteral("$352441C2"), crc.CRC(env.Path("abc"), false));
    EXPECT_EQ(QStringLiteral("0"), crc.CRC(env.Root(), false));   // a folder is no file
}

TEST_F(CRCTest, SameValueAsGzipTrailer)
{
    // A gzip file ends with the CRC-32 of the plain bytes and then their length, four bytes each,
    // low byte first, so [-8:-4] is the sum.
    const QString trailers = QStringLiteral(
        "import struct,sys\n"
        "for p in sys.argv[1:]: print('$%08X' % struct.unpack('<I', open(p, 'rb').read()[-8:-4])[0])");
    // Sizes on both sides of 65536, the step in which progress is reported.
    const int sizes[] = {0, 1, 65535, 65536, 65537, 3 << 20};
    QStringList gzipped, ours;
    C_RJToolCRC crc;
    for (const int size : sizes) {
        const QString path = env.Path(QStringLiteral("f%1").arg(size));
        WriteAll(path, MixedBytes(size));
        const ProgramResult gz = RunProgram("gzip", {"-1", "-c", path});
        ASSERT_EQ(0, gz.exitCode);
        WriteAll(path + ".gz", gz.out);
        gzipped << path + ".gz";
        ours << crc.CRC(path, false);
    }
    const ProgramResult ref = RunPython(trailers, gzipped);
    ASSERT_EQ(0, ref.exitCode) << ref.err.constData();
    EXPECT_EQ(QString::fromLatin1(ref.out).split('\n', Qt::SkipEmptyParts), ours);
}

TEST_F(CRCTest, ProgressCancelAndUnreadableFile)
{
    WriteAll(env.Path("f"), MixedBytes(65537));
    ProgressRecorder rec;
    C_RJToolCRC crc;
    crc.SetReceiver(&rec);
    const QString value = crc.CRC(env.Path("f"), true);
    EXPECT_EQ((std::vector<ProgressRecorder::Entry>{{10001, 65536, 65537}, {10001, 65537, 65537}}), rec.entries);

    rec.entries.clear();
    // The second thread is joined at once, so the cancel is in place before the first report
    // returns and the last byte of the 65537 is never reported.
    rec.onEach = [&] { std::thread([&] { crc.Cancel(7); }).join(); };
    EXPECT_TRUE(crc.CRC(env.Path("f"), true).isNull());
    EXPECT_EQ(1u, rec.entries.size());
    EXPECT_TRUE(crc.CRC(env.Path("f"), false).isNull());
    // A missing file still gives 0 while the cancel holds.
    EXPECT_EQ(QStringLiteral("0"), crc.CRC(env.Path("missing"), false));
    crc.ResetCancel();
    // Progress is off, so onEach, still set, does not cancel again.
    EXPECT_EQ(value, crc.CRC(env.Path("f"), false));

    // A file that exists but cannot be read: a null text and the log line.
    RecordingLogger log;
    ASSERT_EQ(0, ::symlink("/proc/self/mem", env.Path("mem").toUtf8().constData()));
    EXPECT_TRUE(crc.CRC(env.Path("mem"), false).isNull());   // reading offset 0 of it fails
    EXPECT_TRUE(log.Has("-Error-Impossible d'ouvrir " + env.Path("mem") + " en lecture pour calcul CRC32"));
}

// The sum of bytes in memory is the file's, with the same progress.
TEST_F(CRCTest, InMemoryMatchesTheFile)
{
    for (const int size : {0, 1, 65536, 65537, 200000}) {
        const QByteArray data = MixedBytes(size);
        WriteAll(env.Path("f"), data);
        ProgressRecorder fileRec, memoryRec;
        C_RJToolCRC fromFile, inMemory;
        fromFile.SetReceiver(&fileRec);
        inMemory.SetReceiver(&memoryRec);
        EXPECT_EQ(fromFile.CRC(env.Path("f"), true), inMemory.CRC(data, true)) << size;
        EXPECT_EQ(fileRec.entries, memoryRec.entries) << size;
    }
    C_RJToolCRC crc;
    crc.Cancel(7);
    EXPECT_TRUE(crc.CRC(MixedBytes(10), false).isNull());
    crc.ResetCancel();
    EXPECT_EQ(QStringLiteral("$352441C2"), crc.CRC(QByteArray("abc"), false));
}

} // namespace
