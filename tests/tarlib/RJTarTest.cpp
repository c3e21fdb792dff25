#include "tarlib/RJTar.h"

#include "TarTestUtil.h"
#include "support/FileSizeLimit.h"
#include "support/Process.h"

#include <QFile>

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QByteArray U8(const QString& s) { return s.toUtf8(); }

class RJTarTest : public TempEnvTest {
protected:
    QString Tar(const QByteArray& bytes, const QString& name = QStringLiteral("in.tar"))
    {
        WriteAll(env.Path(name), bytes);
        return env.Path(name);
    }
    unsigned char Untar(const QString& archive, const QString& folder)
    {
        return RJuntar(U8(archive).constData(), U8(folder).constData());
    }
    unsigned char UntarFile(const QString& archive, const QString& out, bool overwrite)
    {
        return RJuntar_file(U8(archive).constData(), U8(out).constData(), overwrite ? 1 : 0);
    }
    unsigned char TarFile(const QString& src, const QString& archive)
    {
        return RJtar_file(U8(src).constData(), U8(archive).constData());
    }
    unsigned char AddTar(const QString& archive, const QString& folder)
    {
        return RJaddtar(U8(archive).constData(), U8(folder).constData());
    }
    QStringList Listing(const QString& archive)
    {
        const ProgramResult r = RunProgram("tar", {"--warning=no-alone-zero-block", "--quoting-style=literal", "-tf", archive});
        EXPECT_EQ(0, r.exitCode) << r.err.constData();
        QStringList names = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
        names.sort();
        return names;
    }
};

TEST_F(RJTarTest, PackingExportsEdgeCases)
{
    const QString tar = env.Path("out/a.tar");
    WriteAll(tar, "older archive");

    // A missing source still leaves the end block.
    EXPECT_EQ(0, TarFile(env.Path("missing"), tar));
    EXPECT_EQ(ZeroBlock(), ReadAll(tar));

    // A missing folder removes the older archive and writes none.
    WriteAll(tar, "older archive");
    EXPECT_EQ(0, AddTar(tar, env.Path("nofolder")));
    EXPECT_FALSE(QFile::exists(tar));

    // Sub-folders only: the end block alone.
    QDir().mkpath(env.Path("src/sub/deeper"));
    WriteAll(env.Path("src/sub/inner.txt"), "inner");
    EXPECT_EQ(0, AddTar(tar, env.Path("src")));
    EXPECT_EQ(ZeroBlock(), ReadAll(tar));

    // Regular files directly inside, dot files included, under their bare
    // names; links, FIFOs and sub-folders are skipped. The folder path may
    // lack its trailing '/', and the archive's missing folders are created.
    WriteAll(env.Path("src/a.txt"), "a");
    WriteAll(env.Path("src/.hidden"), "h");
    WriteAll(env.Path("src/back\\slash"), "b");
    ASSERT_EQ(0, ::symlink(U8(env.Path("src/a.txt")).constData(), U8(env.Path("src/link")).constData()));
    ASSERT_EQ(0, ::mkfifo(U8(env.Path("src/fifo")).constData(), 0600));
    const QString deep = env.Path("new/deep/p.tar");
    EXPECT_EQ(1, AddTar(deep, env.Path("src")));
    EXPECT_EQ((QStringList{".hidden", "a.txt", "back\\slash"}), Listing(deep));

    // One file into a new folder, under "Fic".
    EXPECT_EQ(1, TarFile(env.Path("src/a.txt"), env.Path("other/dir/f.tar")));
    EXPECT_EQ(QStringList{"Fic"}, Listing(env.Path("other/dir/f.tar")));
    // A folder given as the source is not a file.
    EXPECT_EQ(0, TarFile(env.Path("src"), tar));
    EXPECT_EQ(ZeroBlock(), ReadAll(tar));
}

TEST_F(RJTarTest, UnpackingExportsEdgeCases)
{
    const QString two = Tar(HeaderBlock("first", 5) + DataBlocks("11111")
                            + HeaderBlock("second", 3) + DataBlocks("222") + ZeroBlock());
    const QString out = env.Path("res/out.bin");

    // Missing archive: 0, and no folder is created.
    EXPECT_EQ(0, UntarFile(env.Path("missing.tar"), out, true));
    EXPECT_EQ(0, Untar(env.Path("missing.tar"), env.Path("never")));
    EXPECT_FALSE(QFile::exists(env.Path("never")));

    // The first entry whatever its name; the output's folder is created.
    EXPECT_EQ(1, UntarFile(two, out, false));
    EXPECT_EQ(QByteArray("11111"), ReadAll(out));

    // An existing output is kept with the flag 0 and replaced with 1.
    WriteAll(out, "kept");
    EXPECT_EQ(0, UntarFile(two, out, false));
    EXPECT_EQ(QByteArray("kept"), ReadAll(out));
    EXPECT_EQ(1, UntarFile(two, out, true));
    EXPECT_EQ(QByteArray("11111"), ReadAll(out));

    // No entry: 0 and an existing output stays.
    WriteAll(out, "kept");
    EXPECT_EQ(0, UntarFile(Tar(ZeroBlock(), "empty.tar"), out, true));
    EXPECT_EQ(QByteArray("kept"), ReadAll(out));

    // Every entry into the folder, created when missing; an entry in a
    // sub-folder that does not exist is skipped; a folder entry is skipped;
    // a data-less entry gives an empty file.
    const QString mixed = Tar(HeaderBlock("nosub/x", 1) + DataBlocks("x")
                              + HeaderBlock("dir/", 0, '5')
                              + HeaderBlock("a", 2) + DataBlocks("aa")
                              + HeaderBlock("sym", 0, '2') + ZeroBlock(), "mixed.tar");
    const QString target = env.Path("target");
    EXPECT_EQ(1, Untar(mixed, target));
    EXPECT_EQ(QByteArray("aa"), ReadAll(target + "/a"));
    EXPECT_TRUE(QFileInfo(target + "/sym").isFile());
    EXPECT_EQ(0, QFileInfo(target + "/sym").size());
    EXPECT_EQ((QStringList{"a", "sym"}), QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // An existing sub-folder takes its entry; an existing file is replaced.
    QDir().mkpath(target + "/nosub");
    WriteAll(target + "/a", "old");
    EXPECT_EQ(1, Untar(mixed, target + "/"));
    EXPECT_EQ(QByteArray("x"), ReadAll(target + "/nosub/x"));
    EXPECT_EQ(QByteArray("aa"), ReadAll(target + "/a"));
}

TEST_F(RJTarTest, UntarRefusesNamesThatLeaveTheTarget)
{
    // Fixtures from Python's tarfile, which keeps the names as given: one
    // archive of one entry per name, r0.tar, r1.tar ...
    const QString script = QStringLiteral(R"(
import io, sys, tarfile
for i, name in enumerate(sys.argv[2:]):
    with tarfile.open('%s/r%d.tar' % (sys.argv[1], i), 'w', format=tarfile.USTAR_FORMAT, encoding='cp1252') as t:
        info = tarfile.TarInfo(name)
        info.size = 4
        t.addfile(info, io.BytesIO(b'evil'))
)");
    const QString target = env.Path("t");
    QDir().mkpath(target + "/inside");
    QDir().mkpath(env.Path("outside"));
    WriteAll(env.Path("outside/victim"), "victim");
    WriteAll(env.Path("x"), "x");
    ASSERT_EQ(0, ::symlink(U8(env.Path("outside")).constData(), U8(target + "/escape").constData()));
    ASSERT_EQ(0, ::symlink(U8(env.Path("outside/victim")).constData(), U8(target + "/planted").constData()));
    ASSERT_EQ(0, ::symlink(U8(target + "/inside").constData(), U8(target + "/alias").constData()));

    const QStringList refused = {"../x", "/abs", U8(env.Path("x")), "a/../../x", "inside/../../x",
                                 "..", "escape/victim", "escape/new", "inside/..", "./"};
    QDir().mkpath(env.Path("refused"));
    ASSERT_EQ(0, RunPython(script, QStringList{env.Path("refused")} + refused).exitCode);
    for (int i = 0; i < refused.size(); ++i)
        EXPECT_EQ(0, Untar(env.Path("refused/r%1.tar").arg(i), target)) << refused[i].toStdString();
    EXPECT_EQ(QByteArray("victim"), ReadAll(env.Path("outside/victim")));
    EXPECT_EQ(QByteArray("x"), ReadAll(env.Path("x")));
    EXPECT_EQ(QStringList{"victim"}, QDir(env.Path("outside")).entryList(QDir::Files | QDir::Hidden));
    EXPECT_FALSE(QFile::exists("/abs"));

    // A link planted at the entry's own name is replaced, not followed; a
    // link to a folder inside the target is fine.
    const QStringList accepted = {"planted", "alias/y", "./z"};
    QDir().mkpath(env.Path("accepted"));
    ASSERT_EQ(0, RunPython(script, QStringList{env.Path("accepted")} + accepted).exitCode);
    for (int i = 0; i < accepted.size(); ++i)
        EXPECT_EQ(1, Untar(env.Path("accepted/r%1.tar").arg(i), target)) << accepted[i].toStdString();
    EXPECT_EQ(QByteArray("victim"), ReadAll(env.Path("outside/victim")));
    EXPECT_FALSE(QFileInfo(target + "/planted").isSymLink());
    EXPECT_EQ(QByteArray("evil"), ReadAll(target + "/planted"));
    EXPECT_EQ(QByteArray("evil"), ReadAll(target + "/inside/y"));
    EXPECT_EQ(QByteArray("evil"), ReadAll(target + "/z"));
}

// Into a folder the caller opened: only entries of a bare name are written,
// each relative to the folder's descriptor, so that the folder moved away
// with a link at its old path still takes them; a link at an entry's name is
// replaced, never followed; entries with a folder part are skipped, even
// where the folder exists.
TEST_F(RJTarTest, UntarAtWritesEntriesOfABareNameIntoTheOpenFolder)
{
    const QString script = QStringLiteral(R"(
import io, sys, tarfile
with tarfile.open(sys.argv[1], 'w', format=tarfile.USTAR_FORMAT) as t:
    for name in sys.argv[2:]:
        info = tarfile.TarInfo(name)
        info.size = len(name)
        t.addfile(info, io.BytesIO(name.encode()))
)");
    const QString archive = env.Path("at.tar");
    ASSERT_EQ(0, RunPython(script, {archive, "a", "planted", "sub/x", "./z", "../x", "..", "/abs"}).exitCode);
    const QString target = env.Path("t/"), moved = env.Path("moved/"), outside = env.Path("outside/");
    QDir().mkpath(target + "sub");
    WriteAll(outside + "victim", "victim");
    ASSERT_EQ(0, ::symlink(U8(outside + "victim").constData(), U8(target + "planted").constData()));
    const int folder = ::open(U8(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_TRUE(QDir().rename(target, moved));
    ASSERT_EQ(0, ::symlink(U8(outside).constData(), U8(target.chopped(1)).constData()));

    EXPECT_EQ(1, RJuntar_at(U8(archive).constData(), folder));
    EXPECT_EQ((QStringList{"a", "planted", "sub"}),
              QDir(moved).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_EQ(QByteArray("a"), ReadAll(moved + "a"));
    EXPECT_FALSE(QFileInfo(moved + "planted").isSymLink());
    EXPECT_EQ(QByteArray("planted"), ReadAll(moved + "planted"));
    EXPECT_TRUE(QDir(moved + "sub").isEmpty());
    EXPECT_EQ(QStringList{"victim"},
              QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(QByteArray("victim"), ReadAll(outside + "victim"));
    EXPECT_FALSE(QFile::exists(env.Path("x")));
    EXPECT_FALSE(QFile::exists("/abs"));

    // No folder, or no archive: nothing.
    EXPECT_EQ(0, RJuntar_at(U8(archive).constData(), -1));
    EXPECT_EQ(0, RJuntar_at(U8(env.Path("missing.tar")).constData(), folder));
    ::close(folder);
}

TEST_F(RJTarTest, Windows1252AndUtf8NamesBothExtractAsUtf8)
{
    const QString script = QStringLiteral(R"(
import io, sys, tarfile
for i in range(2, len(sys.argv), 2):
    with tarfile.open('%s/n%d.tar' % (sys.argv[1], i // 2 - 1), 'w', format=tarfile.GNU_FORMAT, encoding=sys.argv[i]) as t:
        info = tarfile.TarInfo(sys.argv[i + 1])
        info.size = 2
        t.addfile(info, io.BytesIO(b'ok'))
)");
    const struct { const char* encoding; QString name; } cases[] = {
        {"cp1252", QString::fromUtf8("é.txt")},
        {"utf-8", QString::fromUtf8("é.txt")},
        {"cp1252", QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ.txt")},
    };
    QStringList args{env.Root()};
    for (const auto& c : cases)
        args << c.encoding << c.name;
    ASSERT_EQ(0, RunPython(script, args).exitCode);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString target = env.Path(QStringLiteral("n%1").arg(i));
        EXPECT_EQ(1, Untar(env.Path(QStringLiteral("n%1.tar").arg(i)), target));
        EXPECT_EQ(QByteArray("ok"), ReadAll(target + "/" + cases[i].name)) << cases[i].encoding;
    }

    // The five bytes that Windows-1252 leaves undefined keep their value as
    // C1 code points.
    const QString tar = Tar(HeaderBlock("\x81\x8d\x8f\x90\x9d", 1) + DataBlocks("u") + ZeroBlock());
    EXPECT_EQ(1, Untar(tar, env.Path("c1")));
    EXPECT_EQ(QByteArray("u"), ReadAll(env.Path("c1/") + QString::fromUtf8("\u0081\u008d\u008f\u0090\u009d")));
}

TEST_F(RJTarTest, TruncatedArchiveFailsAndKeepsTheTarget)
{
    const QByteArray data(3000, 'd');
    const QString tar = Tar(HeaderBlock("f", data.size()) + data.left(1500));
    const QString out = env.Path("res/out.bin");
    WriteAll(out, "existing");
    EXPECT_EQ(0, UntarFile(tar, out, true));
    EXPECT_EQ(0, Untar(tar, env.Path("res")));
    EXPECT_EQ(QByteArray("existing"), ReadAll(out));
    EXPECT_EQ(QStringList{"out.bin"}, QDir(env.Path("res")).entryList(QDir::Files | QDir::Hidden));
}

TEST_F(RJTarTest, ShrinkingSourceFailsAndRemovesTheArchive)
{
    // Kernel attribute files announce 4096 bytes and yield far fewer.
    const QString sysfs = QStringLiteral("/sys/kernel/mm/transparent_hugepage/");
    if (!QFileInfo(sysfs + "enabled").isFile() || QFileInfo(sysfs + "enabled").size() != 4096)
        GTEST_SKIP() << "no kernel attribute files here";
    const QString tar = env.Path("a.tar");
    EXPECT_EQ(0, TarFile(sysfs + "enabled", tar));
    EXPECT_FALSE(QFile::exists(tar));
    EXPECT_EQ(0, AddTar(tar, sysfs));
    EXPECT_FALSE(QFile::exists(tar));
}

TEST_F(RJTarTest, FullDiskFailsEveryExportWithoutPartialOutput)
{
    const QByteArray big(300000, 'b');
    WriteAll(env.Path("src/big.bin"), big);
    const QString archive = Tar(HeaderBlock("big", big.size()) + DataBlocks(big) + ZeroBlock(), "big.tar");
    const QString out = env.Path("res/out.bin");
    WriteAll(out, "existing");
    const QString packed = env.Path("p.tar");
    const long limit = 100000;

    EXPECT_EQ(0, RunWithFileSizeLimit(limit, [&] { return int(TarFile(env.Path("src/big.bin"), packed)); }));
    EXPECT_FALSE(QFile::exists(packed));
    EXPECT_EQ(0, RunWithFileSizeLimit(limit, [&] { return int(AddTar(packed, env.Path("src"))); }));
    EXPECT_FALSE(QFile::exists(packed));
    EXPECT_EQ(0, RunWithFileSizeLimit(limit, [&] { return int(UntarFile(archive, out, true)); }));
    EXPECT_EQ(0, RunWithFileSizeLimit(limit, [&] { return int(Untar(archive, env.Path("res"))); }));
    const int res = ::open(U8(env.Path("res")).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(0, RunWithFileSizeLimit(limit, [&] { return int(RJuntar_at(U8(archive).constData(), res)); }));
    ::close(res);
    EXPECT_EQ(QByteArray("existing"), ReadAll(out));
    EXPECT_EQ(QStringList{"out.bin"}, QDir(env.Path("res")).entryList(QDir::Files | QDir::Hidden));
    // The same calls succeed without the limit.
    EXPECT_EQ(1, RunWithFileSizeLimit(1 << 30, [&] { return int(UntarFile(archive, out, true)); }));
    EXPECT_EQ(big, ReadAll(out));
}

// A write that fails inside an entry (a full disk) ends the extraction with 0:
// the entry before it stays, nothing after it is written, and the entry's data
// is never read as a header, though a block of it looks like one.
TEST_F(RJTarTest, AFailedWriteEndsTheExtractionWhereItStands)
{
    QByteArray big(300000, 'b');
    const QByteArray lookalike = HeaderBlock("junk", 5) + DataBlocks("junk!");
    for (const int at : {65536, 131072, 196608})
        big.replace(at, lookalike.size(), lookalike);
    const QString archive = Tar(HeaderBlock("a", 100) + DataBlocks(QByteArray(100, 'a'))
                                    + HeaderBlock("big", big.size()) + DataBlocks(big) + HeaderBlock("c", 3)
                                    + DataBlocks("ccc") + ZeroBlock(),
                                "three.tar");
    const QString target = env.Path("res");
    EXPECT_EQ(0, RunWithFileSizeLimit(100000, [&] { return int(Untar(archive, target)); }));
    EXPECT_EQ(QStringList{"a"}, QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(QByteArray(100, 'a'), ReadAll(target + "/a"));

    EXPECT_EQ(1, Untar(archive, target));
    EXPECT_EQ((QStringList{"a", "big", "c"}),
              QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(big, ReadAll(target + "/big"));
    EXPECT_EQ(QByteArray("ccc"), ReadAll(target + "/c"));
}

TEST_F(RJTarTest, LockedArchiveIsNeitherReadNorRewritten)
{
    WriteAll(env.Path("src/f"), "f");
    const QString tar = env.Path("a.tar");
    ASSERT_EQ(1, TarFile(env.Path("src/f"), tar));
    const QByteArray before = ReadAll(tar);
    const QString out = env.Path("out");
    WriteAll(out, "existing");

    for (const int lock : {LOCK_EX, LOCK_SH}) {
        const int fd = ::open(U8(tar).constData(), O_RDONLY);
        ASSERT_EQ(0, ::flock(fd, lock | LOCK_NB));
        EXPECT_EQ(0, TarFile(env.Path("src/f"), tar));
        EXPECT_EQ(0, AddTar(tar, env.Path("src")));
        if (lock == LOCK_EX) {
            EXPECT_EQ(0, UntarFile(tar, out, true));
            EXPECT_EQ(0, Untar(tar, env.Path("t")));
        } else {
            EXPECT_EQ(1, UntarFile(tar, env.Path("out2"), true));   // readers share
        }
        EXPECT_EQ(before, ReadAll(tar));
        ::close(fd);
    }
    EXPECT_EQ(QByteArray("existing"), ReadAll(out));
}

} // namespace
