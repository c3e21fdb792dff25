/*
 * Checks packing and unpacking of tar archives, which both tools do through a library loaded from
 * the fixture's home folder. The library has to be copied there before a tool object is built,
 * since construction already logs its absence. Folders and open descriptors are packed to files,
 * entries are built in memory, and the results are compared with GNU tar, with the source bytes
 * and with each other. Content, mode and time all have to survive the trip.
 */
#include "data/ToolTar.h"

#include "data/SettledRead.h"

#include "ToolTestUtil.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include "platform/FileAt.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

class ToolTarTest : public TempEnvTest {
protected:
    void InstallLibrary() { ASSERT_TRUE(QFile::copy(QStringLiteral(SV_RJTAR_FILE), env.Home() + "libRJTar.so")); }
    RecordingLogger log;
};

TEST_F(ToolTarTest, MissingLibraryIsLoggedOnceAndEveryCallFails)
{
    WriteAll(env.Path("src/f"), "f");
    WriteAll(env.Path("a.tar"), "not touched");
    {
        C_RJToolTar tar;
        // Building the tool is what logs the line. The failing calls below add none, so with the
        // second tool object the count reaches 2 and stays there.
        EXPECT_EQ(QStringList{"-Error-Impossible de charger RJTar.dll"}, log.Lines());
        EXPECT_FALSE(tar.AddTar(env.Path("a.tar"), env.Path("src")));
        QByteArray archive;
        EXPECT_FALSE(tar.AppendEntry(archive, "f", "f", 0, 0600));
        char block[512];
        EXPECT_FALSE(tar.EntryHeader("f", 1, 0, 0600, block));
        EXPECT_TRUE(archive.isEmpty());
    }
    C_RJToolUnTar untar;
    EXPECT_EQ(2, log.Lines().size());
    S_RJTarEntry entry;
    const plat::UniqueFd out(::open(QFile::encodeName(env.Path("out")).constData(), O_WRONLY | O_CREAT, 0600));
    EXPECT_FALSE(untar.UnTarFile(env.Path("a.tar"), out.Get(), entry));
    // The open above created this file itself; it is removed so that the later check shows no call
    // brings it back.
    QFile::remove(env.Path("out"));
    EXPECT_FALSE(untar.UnTar(env.Path("a.tar"), env.Path("dir")));
    QDir().mkpath(env.Path("open"));
    const plat::UniqueFd folder(::open(QFile::encodeName(env.Path("open")).constData(), O_PATH | O_DIRECTORY));
    EXPECT_FALSE(untar.UnTarAt(env.Path("a.tar"), folder.Get()));
    EXPECT_EQ(2, log.Lines().size());
    EXPECT_EQ(QByteArray("not touched"), ReadAll(env.Path("a.tar")));
    EXPECT_FALSE(QFile::exists(env.Path("out")));
    EXPECT_FALSE(QFile::exists(env.Path("dir")));
}

TEST_F(ToolTarTest, PackAndUnpackThroughTheLibrary)
{
    InstallLibrary();
    C_RJToolTar tar;
    C_RJToolUnTar untar;
    EXPECT_TRUE(log.Lines().isEmpty());

    // An empty folder gives no archive worth sending.
    QDir().mkpath(env.Path("empty"));
    EXPECT_FALSE(tar.AddTar(env.Path("e.tar"), env.Path("empty/")));

    const QByteArray data = MixedBytes(100000);
    WriteAll(env.Path(QString::fromUtf8("src/été.bin")), data);
    WriteAll(env.Path("src/small"), "small");
    // The packing tool's cancel flag has no effect on a call.
    tar.Cancel(1);
    const QString one = env.Path(QString::fromUtf8("src/été.bin"));
    ASSERT_EQ(RunProgram("chmod", {"640", one}).exitCode, 0);
    // 1700000000 is 2023-11-14 22:13:20 UTC, the time looked for in the listing below, which is
    // why that runs with TZ=UTC.
    ASSERT_EQ(RunProgram("touch", {"-d", "@1700000000", one}).exitCode, 0);
    {
        const plat::UniqueFd source(::open(QFile::encodeName(one).constData(), O_RDONLY));
        S_RJStoredRead read;
        ASSERT_EQ(C_RJSettledRead(source.Get()).ToFile(env.Path("one.tar"), read),
                  C_RJSettledRead::E_Result::Stored);
        // A descriptor that is no regular file is refused.
        const plat::UniqueFd folder(::open(QFile::encodeName(env.Path("src")).constData(), O_RDONLY));
        EXPECT_EQ(C_RJSettledRead(folder.Get()).ToFile(env.Path("folder.tar"), read),
                  C_RJSettledRead::E_Result::Failed);
    }
    ASSERT_TRUE(tar.AddTar(env.Path("all.tar"), env.Path("src/")));
    // The entry is stored under the name Fic, since ToFile gets a descriptor and no source name.
    // The option silences GNU tar's warning about a single closing zero block where it expects
    // two.
    const ProgramResult r = RunProgram("tar", {"--warning=no-alone-zero-block", "-xOf", env.Path("one.tar"), "Fic"});
    EXPECT_EQ(data, r.out);
    // GNU tar lists the file's own mode and time.
    const ProgramResult listed =
        RunProgram("env", {"TZ=UTC", "tar", "--warning=no-alone-zero-block", "--full-time", "-tvf", env.Path("one.tar")});
    EXPECT_TRUE(listed.out.startsWith("-rw-r----- 0/0")) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(" 2023-11-14 22:13:20 Fic")) << listed.out.toStdString();

    // The entry goes into the descriptor; its mode and time come with it.
    const QString out = env.Path("res.bin");
    {
        // The target is made with 0600, and the packed 0640 comes back in entry for the caller to
        // use. The inner scope closes the descriptor before the file is read.
        const plat::UniqueFd target(::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT, 0600));
        S_RJTarEntry entry;
        ASSERT_TRUE(untar.UnTarFile(env.Path("one.tar"), target.Get(), entry));
        EXPECT_EQ(entry.mode, 0640u);
        EXPECT_EQ(entry.mtime, 1700000000);
    }
    EXPECT_EQ(data, ReadAll(out));

    // The folder dir doesn't exist yet, and entry names are relative to src/, so small lands in
    // dir/small and not in dir/src/small.
    ASSERT_TRUE(untar.UnTar(env.Path("all.tar"), env.Path("dir")));
    EXPECT_EQ(data, ReadAll(env.Path(QString::fromUtf8("dir/été.bin"))));
    EXPECT_EQ(QByteArray("small"), ReadAll(env.Path("dir/small")));
    // The same into an open folder.
    QDir().mkpath(env.Path("open"));
    const plat::UniqueFd folder(::open(QFile::encodeName(env.Path("open")).constData(), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(untar.UnTarAt(env.Path("all.tar"), folder.Get()));
    EXPECT_EQ(ReadTree(env.Path("open/")), ReadTree(env.Path("dir/")));
}

// An archive held in memory unpacks as the same archive in a file does: the
// same answer, bytes, mode and time, damaged or whole.
TEST_F(ToolTarTest, ArchiveInMemoryUnpacksAsItsFile)
{
    InstallLibrary();
    const QByteArray data = MixedBytes(70000);
    WriteAll(env.Path("src/a.bin"), data);
    ASSERT_EQ(RunProgram("touch", {"-d", "@1600000000", env.Path("src/a.bin")}).exitCode, 0);
    {
        const plat::UniqueFd source(::open(QFile::encodeName(env.Path("src/a.bin")).constData(), O_RDONLY));
        S_RJStoredRead read;
        ASSERT_EQ(C_RJSettledRead(source.Get()).ToFile(env.Path("one.tar"), read),
                  C_RJSettledRead::E_Result::Stored);
    }
    // Packing "." puts an entry for the folder itself ahead of a.bin, so the reader has to pass
    // over it to reach a file.
    ASSERT_EQ(RunProgram("tar", {"-cf", env.Path("gnu.tar"), "-C", env.Path("src"), "."}).exitCode, 0);
    const QByteArray one = ReadAll(env.Path("one.tar"));
    // The 70000 data bytes are padded to 137 blocks, 70144 bytes, so 512 + 70144 keeps the header
    // and data and drops just the closing blocks, which is accepted. 512 + 1000 stops inside the
    // data, and 300 inside the 512-byte header.
    const struct {
        const char* what;
        QByteArray archive;
        bool ok;
    } cases[] = {
        {"one entry", one, true},
        {"no end blocks", one.left(512 + 70144), true},
        {"cut inside the data", one.left(512 + 1000), false},
        {"cut inside the header", one.left(300), false},
        {"a folder first (GNU tar)", ReadAll(env.Path("gnu.tar")), true},
        {"zero block", QByteArray(1024, '\0'), false},
        {"empty", QByteArray(), false},
        {"not an archive", MixedBytes(2048), false},
    };
    // One tool serves all the cases, and the call after the loop shows that the failures leave it
    // usable.
    C_RJToolUnTar untar;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(env.Path("in.tar"), c.archive);
        QByteArray written[2];
        S_RJTarEntry entries[2];
        bool results[2];
        for (int k = 0; k < 2; ++k) {
            const QString out = env.Path(QStringLiteral("out%1").arg(k));
            // The open below has no O_TRUNC, so a longer output from an earlier case would keep
            // its tail.
            QFile::remove(out);
            {
                const plat::UniqueFd target(::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT, 0600));
                results[k] = k == 0 ? untar.UnTarFile(env.Path("in.tar"), target.Get(), entries[k])
                                    : untar.UnTarBytes(c.archive, target.Get(), entries[k]);
            }
            written[k] = ReadAll(out);
        }
        EXPECT_EQ(results[0], c.ok);
        EXPECT_EQ(results[1], c.ok);
        if (!c.ok)
            continue;   // what a failure wrote is thrown away by the caller
        EXPECT_EQ(written[1], written[0]);
        EXPECT_EQ(entries[1].mode, entries[0].mode);
        EXPECT_EQ(entries[1].mtime, entries[0].mtime);
    }
    // The loop compares the two ways only with each other; this ties the in-memory one to the
    // source bytes and time.
    S_RJTarEntry entry;
    const plat::UniqueFd target(::open(QFile::encodeName(env.Path("last")).constData(), O_WRONLY | O_CREAT, 0600));
    ASSERT_TRUE(untar.UnTarBytes(one, target.Get(), entry));
    EXPECT_EQ(data, ReadAll(env.Path("last")));
    EXPECT_EQ(entry.mtime, 1600000000);
}

// An archive built in memory holds the bytes AddTar writes for a folder with
// the same file (name, content, permission bits and time).
TEST_F(ToolTarTest, ArchiveInMemoryMatchesAFolderPackedFromTheDisk)
{
    InstallLibrary();
    C_RJToolTar tar;
    // The sizes surround a 512-byte block: 511 needs 1 byte of padding, 512 none and 513 needs
    // 511.
    for (const int size : {0, 1, 511, 512, 513, 70000}) {
        // AddTar packs the whole folder, so each size gets its own with a single file.
        const QString folder = env.Path(QStringLiteral("one%1/").arg(size));
        const QByteArray data = MixedBytes(size);
        WriteAll(folder + "17.desc", data);
        // Mode and time go into the header, so they are set here to the values given to
        // AppendEntry.
        ASSERT_EQ(RunProgram("chmod", {"600", folder + "17.desc"}).exitCode, 0);
        ASSERT_EQ(RunProgram("touch", {"-d", "@1700000000", folder + "17.desc"}).exitCode, 0);
        ASSERT_TRUE(tar.AddTar(env.Path("disk.tar"), folder));
        QByteArray archive;
        ASSERT_TRUE(tar.AppendEntry(archive, "17.desc", data, 1700000000, 0600));
        // AppendEntry leaves the archive open for more entries; without this closing step the
        // bytes would fall short of the file AddTar writes.
        C_RJToolTar::EndArchive(archive);
        EXPECT_EQ(archive, ReadAll(env.Path("disk.tar"))) << size;
    }
    // An entry without a name is refused and the archive left as it was.
    QByteArray archive("kept");
    EXPECT_FALSE(tar.AppendEntry(archive, QString(), "x", 0, 0600));
    EXPECT_EQ(archive, QByteArray("kept"));
}

} // namespace
