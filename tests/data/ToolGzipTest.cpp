/*
 * Checks the gzip writer and reader against the gzip program, Python's zlib and each other. The
 * tests make source bytes, write them under the fixture's temporary folder, run a tool and compare
 * its answer with the output, the progress entries and the log. Compression goes through files,
 * memory buffers and separately compressed blocks; expansion goes through files and memory. A
 * cancel belongs to one tool object and lasts until ResetCancel, so a test that needs a fresh
 * start builds a new tool or resets the old one.
 */
#include "data/ToolGzip.h"
#include "data/ToolUnGzip.h"
#include "data/WholeGzip.h"

#include "ToolTestUtil.h"
#include "support/FileSizeLimit.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QFile>

#include <thread>

#include <gtest/gtest.h>

namespace {

class GzipTest : public TempEnvTest {
protected:
    // The default name is one shared file: a later call without a name replaces the bytes behind a
    // path returned earlier. Pass a name when two inputs must exist at once.
    QString Src(const QByteArray& bytes, const QString& name = QStringLiteral("src.bin"))
    {
        WriteAll(env.Path(name), bytes);
        return env.Path(name);
    }
    QByteArray GzipDc(const QString& path)
    {
        const ProgramResult r = RunProgram("gzip", {"-dc", path});
        EXPECT_EQ(0, r.exitCode) << r.err.constData();
        return r.out;
    }
    // Lines add up during one test, and gtest builds a new fixture for the next. A Has() check
    // therefore also finds lines logged by earlier steps of the same test.
    RecordingLogger log;
};

QByteArray TextBytes(int size)
{
    return MixedBytes(2 * size).left(size);   // its first half is text
}

// A one-entry tar of a file: header, data padded to whole blocks, end block.
QByteArray TarOf(const QByteArray& data)
{
    // Only the name is filled in, not the size or checksum, so this has the shape of a tar but is
    // no archive a tar program would accept.
    QByteArray header(512, '\0');
    header.replace(0, 8, "data.bin");
    // The outer modulo turns a full 512 into no padding. For 3000 bytes the remainder is 440, the
    // padding 72, and the whole is 512 + 3000 + 72 + 512 = 4096.
    return header + data + QByteArray(int((512 - data.size() % 512) % 512) + 512, '\0');
}

TEST_F(GzipTest, OutsideGzipReadsOursAndWeReadItsOutput)
{
    for (const int size : {0, 1, 131072, 131073, 1 << 20}) {
        const QByteArray data = MixedBytes(size);
        const QString src = Src(data), gz = env.Path("out.gz"), back = env.Path("back.bin");
        C_RJToolGzip gzip;
        ASSERT_TRUE(gzip.gzip(src, gz, false)) << size;
        EXPECT_EQ(0, RunProgram("gzip", {"-t", gz}).exitCode) << size;
        EXPECT_EQ(data, GzipDc(gz)) << size;

        const ProgramResult ref = RunProgram("gzip", {"-9", "-c", src});
        const QString refGz = Src(ref.out, "ref.gz");
        C_RJToolUnGzip gunzip;
        // The last argument is the total shown in progress, not a limit: other tests pass 0 or 1
        // and still succeed.
        ASSERT_TRUE(gunzip.ungzip(refGz, back, size)) << size;
        EXPECT_EQ(data, ReadAll(back)) << size;
    }
    EXPECT_TRUE(PartialFiles(env.Root()).isEmpty());
}

TEST_F(GzipTest, DamagedInputFailsAsGzipTestDoes)
{
    const QByteArray data = MixedBytes(200000);
    const QByteArray ref = RunProgram("gzip", {"-9", "-c", Src(data)}).out;
    QByteArray flipped = ref;
    flipped[ref.size() / 2] = static_cast<char>(flipped[ref.size() / 2] ^ 0x40);
    QByteArray badCrc = ref;
    // A gzip member ends with a 4-byte CRC-32 and a 4-byte length, so size - 6 is the third CRC
    // byte. The deflate data stays intact and only the checksum comparison can fail.
    badCrc[ref.size() - 6] = static_cast<char>(badCrc[ref.size() - 6] ^ 1);
    // gzip stores the name b.txt in the header: 10 fixed bytes, 5 characters and a zero, 16 in
    // all. Keeping 15 bytes in the last case cuts inside that header.
    const QByteArray other = RunProgram("gzip", {"-c", Src("second member\n", "b.txt")}).out;
    // Order matters: "whole" must stay first, because its log check expects no in-memory error
    // line yet, while the later good cases find the one left by "truncated".
    const struct { const char* what; QByteArray bytes; bool ok; QByteArray expanded; } cases[] = {
        {"whole", ref, true, data},
        {"truncated", ref.left(ref.size() - 10), false, {}},
        {"flipped", flipped, false, {}},
        {"bad crc", badCrc, false, {}},
        {"plain text", "just some text\n", false, {}},
        {"empty", "", false, {}},
        {"two members", ref + other, true, data + "second member\n"},
        {"trailing zeros", ref + QByteArray(7, '\0'), true, data},
        {"second member cut", ref + other.left(15), false, {}},
    };
    for (const auto& c : cases) {
        const QString gz = Src(c.bytes, "in.gz");
        const QString out = env.Path("out.bin");
        // An older output is in place, so a failed run has to remove it and a good one has to
        // replace it.
        WriteAll(out, "older");
        C_RJToolUnGzip gunzip;
        EXPECT_EQ(c.ok, gunzip.ungzip(gz, out, 0)) << c.what;
        if (std::string(c.what) != "trailing zeros") {   // gzip -t warns there, with status 2
            EXPECT_EQ(c.ok, RunProgram("gzip", {"-t", gz}).exitCode == 0) << c.what;
        }
        // In memory: the same answer and expansion, a limit below it stops it.
        QByteArray expanded;
        EXPECT_EQ(C_RJToolUnGzip().ungzip(c.bytes, expanded, 0, 1 << 20, "in memory"),
                  c.ok ? C_RJToolUnGzip::E_Result::Done : C_RJToolUnGzip::E_Result::Failed) << c.what;
        if (c.ok) {
            EXPECT_EQ(c.expanded, expanded) << c.what;
            // The limit is inclusive: 200000 bytes pass with a limit of 200000 and give TooLarge
            // with 199999.
            EXPECT_EQ(C_RJToolUnGzip().ungzip(c.bytes, expanded, 0, c.expanded.size(), "in memory"),
                      C_RJToolUnGzip::E_Result::Done) << c.what;
            EXPECT_EQ(C_RJToolUnGzip().ungzip(c.bytes, expanded, 0, c.expanded.size() - 1, "in memory"),
                      C_RJToolUnGzip::E_Result::TooLarge) << c.what;
            EXPECT_TRUE(log.Has("-Error-C_RJToolUnGzip::ungzip() > Données compressées invalides : in memory") ==
                        (std::string(c.what) != "whole")) << c.what;
        }
        if (c.ok) {
            EXPECT_EQ(c.expanded, ReadAll(out)) << c.what;
            EXPECT_EQ(c.expanded, GzipDc(gz)) << c.what;
        } else {
            EXPECT_FALSE(QFile::exists(out)) << c.what;
            EXPECT_TRUE(log.Has("-Error-C_RJToolUnGzip::ungzip() > Données compressées invalides : " + gz)) << c.what;
        }
        EXPECT_TRUE(PartialFiles(env.Root()).isEmpty()) << c.what;
    }
}

TEST_F(GzipTest, ProgressCommands)
{
    ProgressRecorder rec;
    C_RJToolGzip gzip;
    gzip.SetReceiver(&rec);
    ASSERT_TRUE(gzip.gzip(Src(QByteArray(131072, 'a')), env.Path("a.gz"), true));
    // A source of exactly 128 KiB gives one entry, with done equal to total, and no extra one for
    // the end of the file.
    EXPECT_EQ((std::vector<ProgressRecorder::Entry>{{10004, 131072, 131072}}), rec.entries);

    rec.entries.clear();
    ASSERT_TRUE(gzip.gzip(Src(QByteArray(131072, 'a')), env.Path("a.gz"), false));
    ASSERT_TRUE(gzip.gzip(Src(""), env.Path("e.gz"), true));
    EXPECT_TRUE(rec.entries.empty());
    C_RJToolGzip silent;
    ASSERT_TRUE(silent.gzip(Src(QByteArray(131072, 'a')), env.Path("a.gz"), true));

    // One per 128 KiB written, and one after the end.
    ASSERT_TRUE(gzip.gzip(Src(MixedBytes(300000)), env.Path("m.gz"), false));
    C_RJToolUnGzip gunzip;
    gunzip.SetReceiver(&rec);
    // The total is one more than the real 300000, so the entries show that it is passed on from
    // the caller and not measured.
    ASSERT_TRUE(gunzip.ungzip(env.Path("m.gz"), env.Path("m.bin"), 300001));
    // The steps end at 131072 and 262144, then the last 37856 bytes reach 300000, and the entry
    // after the end repeats that count.
    const std::vector<ProgressRecorder::Entry> expected{
        {10005, 131072, 300001}, {10005, 262144, 300001}, {10005, 300000, 300001}, {10005, 300000, 300001}};
    EXPECT_EQ(expected, rec.entries);
    // The same from bytes in memory.
    rec.entries.clear();
    QByteArray expanded;
    ASSERT_EQ(gunzip.ungzip(ReadAll(env.Path("m.gz")), expanded, 300001, 1 << 20, "m"),
              C_RJToolUnGzip::E_Result::Done);
    EXPECT_EQ(expected, rec.entries);
}

// A source below the whole-file size compressed into memory gives the bytes
// and the progress of its compressed file.
TEST_F(GzipTest, InMemoryMatchesTheFile)
{
    for (const int size : {0, 300000, int(C_RJToolGzip::kWholeSize) - 1}) {
        const QString src = Src(MixedBytes(size));
        ProgressRecorder fileRec, memoryRec;
        C_RJToolGzip fromFile, inMemory;
        fromFile.SetReceiver(&fileRec);
        inMemory.SetReceiver(&memoryRec);
        ASSERT_TRUE(fromFile.gzip(src, env.Path("a.gz"), true));
        QByteArray packed, fromBytes;
        ASSERT_TRUE(inMemory.gzipToBytes(src, packed, true));
        EXPECT_EQ(ReadAll(env.Path("a.gz")), packed) << size;
        EXPECT_EQ(fileRec.entries, memoryRec.entries) << size;
        // Cleared so that gzipBytes is compared by its own entries, without those of gzipToBytes
        // in front.
        memoryRec.entries.clear();
        ASSERT_TRUE(inMemory.gzipBytes(ReadAll(src), fromBytes, true));
        EXPECT_EQ(packed, fromBytes) << size;
        EXPECT_EQ(fileRec.entries, memoryRec.entries) << size;
    }
    QByteArray packed;
    C_RJToolGzip gzip;
    EXPECT_FALSE(gzip.gzipToBytes(env.Path("missing"), packed, false));
    EXPECT_TRUE(log.Has("-Error-gzip - Impossible d'ouvrir " + env.Path("missing")));
    // A cancel set before the call is enough to refuse a one-byte source; CancelStopsUntilReset
    // shows that gzip() still accepts an empty one.
    gzip.Cancel(3);
    EXPECT_FALSE(gzip.gzipToBytes(Src("x"), packed, false));
}

// Whole buffers of compressible and incompressible bytes, below and above
// 1 MiB, each taken by its library, make level-9 members that outside gzip
// reads back; a tool that compressed before gives the bytes of a fresh one.
TEST_F(GzipTest, WholeBuffersOfEveryKindMakeLevelNineMembers)
{
    const int whole = int(C_RJToolGzip::kWholeSize);
    // The flag is the answer LooksIncompressible must give; a tar counts by its contents, despite
    // the zeros around them. In the last case the header and end block add back the 1024 bytes
    // taken off, so the archive is exactly kWholeLimit long if that is a multiple of 512.
    const struct { const char* what; QByteArray bytes; bool incompressible; } cases[] = {
        {"empty", {}, false},
        {"small text", TextBytes(5000), false},
        {"small random", RandomBytes(5000), true},
        {"small tar of random bytes", TarOf(RandomBytes(3000)), true},
        {"small tar of text", TarOf(TextBytes(3000)), false},
        {"text above 1 MiB", TextBytes(whole + 12345), false},
        {"random above 1 MiB", RandomBytes(whole + 12345), true},
        {"tar of random bytes at the limit", TarOf(RandomBytes(int(C_RJToolGzip::kWholeLimit) - 1024)), true},
    };
    // Kept for all cases, so state left over from one buffer would show as a difference from the
    // new tool below.
    C_RJToolGzip reused;
    for (const auto& c : cases) {
        EXPECT_EQ(c.incompressible, C_RJWholeGzip::LooksIncompressible(c.bytes.constData(), size_t(c.bytes.size())))
            << c.what;
        QByteArray packed, fresh;
        ASSERT_TRUE(reused.gzipToBytes(Src(c.bytes), packed, false)) << c.what;
        ASSERT_TRUE(C_RJToolGzip().gzipBytes(c.bytes, fresh, false)) << c.what;
        EXPECT_EQ(packed, fresh) << c.what;
        ASSERT_GT(packed.size(), 10) << c.what;
        EXPECT_EQ(packed[8], '\x02') << c.what;   // the header's "maximum compression"
        WriteAll(env.Path("w.gz"), packed);
        EXPECT_EQ(GzipDc(env.Path("w.gz")), c.bytes) << c.what;
    }
}

// Blocks compressed apart still make one gzip member, the same at any number
// of threads, which outside gzip and Python's zlib read back whole. The data
// kinds end the blocks' deflate streams at various bits.
TEST_F(GzipTest, BlocksMakeTheSameMemberOnAnyNumberOfThreads)
{
    const int block = int(C_RJToolGzip::kBlockSize);
    const struct { const char* kind; QByteArray (*make)(int); } kinds[] = {
        {"mixed", MixedBytes}, {"text", TextBytes}, {"random", RandomBytes}};
    for (const auto& kind : kinds) {
        // The sizes sit on both sides of a block edge. 3 * block + 12345 makes four blocks for
        // three threads and 9 * block + 7 makes ten for eight, so some thread has to take more
        // than one.
        for (const int size : {0, 1, block - 1, block, block + 1, 3 * block + 12345, 9 * block + 7}) {
            const QByteArray data = kind.make(size);
            QByteArray one;
            // One thread has to come first: its file is the reference for 3 and 8.
            for (const int threads : {1, 3, 8}) {
                C_RJToolGzip gzip;
                const QString gz = env.Path(QStringLiteral("b%1.gz").arg(threads));
                ASSERT_TRUE(gzip.gzipBlocks(data, gz, false, threads)) << kind.kind << " " << size;
                if (threads == 1) {
                    one = ReadAll(gz);
                    EXPECT_EQ(0, RunProgram("gzip", {"-t", gz}).exitCode) << kind.kind << " " << size;
                    EXPECT_EQ(GzipDc(gz), data) << kind.kind << " " << size;
                    // One member that ends the data, nothing after it.
                    const ProgramResult py = RunPython(
                        "import sys,zlib\n"
                        "d = zlib.decompressobj(31)\n"
                        "out = d.decompress(open(sys.argv[1], 'rb').read())\n"
                        "sys.stdout.buffer.write(out if d.eof and not d.unused_data else b'not one member')",
                        {gz});
                    EXPECT_TRUE(py.out == data) << kind.kind << " " << size;
                } else {
                    EXPECT_EQ(ReadAll(gz), one) << kind.kind << " " << size << " " << threads;
                }
            }
        }
    }
}

TEST_F(GzipTest, CancelStopsUntilReset)
{
    const QString src = Src(MixedBytes(1 << 20));
    const QString gz = env.Path("a.gz");
    ProgressRecorder rec;
    C_RJToolGzip gzip;
    gzip.SetReceiver(&rec);
    gzip.Cancel(3);
    EXPECT_TRUE(gzip.gzip(Src("", "empty"), env.Path("e.gz"), true));   // nothing to read, no check
    WriteAll(gz, "older");
    // The cancelled run also removes the older output, so it can't be mistaken for a new one.
    EXPECT_FALSE(gzip.gzip(src, gz, true));
    EXPECT_FALSE(QFile::exists(gz));
    // The second refusal shows that a failed run doesn't use up the cancel.
    EXPECT_FALSE(gzip.gzip(src, gz, true));
    EXPECT_TRUE(rec.entries.empty());
    gzip.ResetCancel();
    // Reporting is off here, so rec stays empty for the check on gunzip below, and gz becomes its
    // input.
    ASSERT_TRUE(gzip.gzip(src, gz, false));

    C_RJToolUnGzip gunzip;
    gunzip.SetReceiver(&rec);
    gunzip.Cancel(0);
    EXPECT_FALSE(gunzip.ungzip(gz, env.Path("out"), 1));
    EXPECT_TRUE(rec.entries.empty());
    EXPECT_FALSE(QFile::exists(env.Path("out")));
    gunzip.ResetCancel();
    EXPECT_TRUE(gunzip.ungzip(gz, env.Path("out"), 1));

    // A cancel from another thread stops the run at the next chunk.
    for (C_RJFileTool* tool : std::initializer_list<C_RJFileTool*>{&gzip, &gunzip}) {
        // The ungzip call above and the first round leave entries, which would spoil the count of
        // one.
        rec.entries.clear();
        // The join makes sure the flag is set before the receiver returns to the tool. 1 MiB holds
        // eight steps of 128 KiB, so a single entry means the run ended right after the first.
        rec.onEach = [&] { std::thread([tool] { tool->Cancel(1); }).join(); };
        const bool ok = tool == &gzip ? gzip.gzip(src, env.Path("t.gz"), true)
                                      : gunzip.ungzip(gz, env.Path("t.bin"), 1 << 20);
        EXPECT_FALSE(ok);
        EXPECT_EQ(1u, rec.entries.size());
        EXPECT_TRUE(PartialFiles(env.Root()).isEmpty());
        tool->ResetCancel();
    }
}

TEST_F(GzipTest, FullDiskAndMissingFilesFailWithTheirLogLines)
{
    // Random bytes don't shrink, so the compressed file is also about 1 MiB and runs into the
    // 200000-byte limit.
    const QString src = Src(RandomBytes(1 << 20));
    const QString gz = env.Path("a.gz");
    ASSERT_TRUE(C_RJToolGzip().gzip(src, gz, false));
    const QString out = env.Path("out.bin");
    // The child answers 0 for a failure with its log line.
    EXPECT_EQ(0, RunWithFileSizeLimit(200000, [&] {
        if (C_RJToolGzip().gzip(src, env.Path("b.gz"), false))
            return 1;
        return log.Has("-Error-gzip - Impossible d'écrire dans " + env.Path("b.gz")) ? 0 : 2;
    }));
    EXPECT_EQ(0, RunWithFileSizeLimit(200000, [&] {
        if (C_RJToolUnGzip().ungzip(gz, out, 0))
            return 1;
        return log.Has("-Error-C_RJToolUnGzip::ungzip() > Impossible d'écrire dans " + out) ? 0 : 2;
    }));
    EXPECT_FALSE(QFile::exists(env.Path("b.gz")));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_TRUE(PartialFiles(env.Root()).isEmpty());

    EXPECT_FALSE(C_RJToolGzip().gzip(env.Path("missing"), gz, false));
    EXPECT_TRUE(log.Has("-Error-gzip - Impossible d'ouvrir " + env.Path("missing")));
    EXPECT_FALSE(C_RJToolGzip().gzip(src, env.Path("nofolder/a.gz"), false));
    EXPECT_TRUE(log.Has("-Error-gzip - Impossible d'ouvrir " + env.Path("nofolder/a.gz")));
    EXPECT_FALSE(C_RJToolUnGzip().ungzip(env.Path("missing"), out, 0));
    EXPECT_EQ((std::pair<int, QString>(2, "C_RJToolUnGzip::ungzip() > Impossible d'ouvrir " + env.Path("missing"))),
              log.Entries().back());
}

} // namespace
