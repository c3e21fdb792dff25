/*
 * Checks that archives pass both ways between this library and other tar programs. GNU tar and
 * Python's tarfile list or unpack what the library writes, and the library unpacks what GNU tar
 * writes in three formats. Contents are compared byte for byte, while listings are checked for
 * names, sizes and modes. The tests need the tar, chmod and cmp programs and a Python interpreter.
 */
#include "tarlib/RJTar.h"

#include "TarTestUtil.h"
#include "support/Process.h"

#include <QRandomGenerator>

#include <vector>

#include <gtest/gtest.h>

namespace {

class TarOutsideToolsTest : public TempEnvTest {
protected:
    // The division rounds down, so one extra word makes sure there are at least n bytes to copy:
    // 70001 gives 17501 words, or 70004 bytes.
    QByteArray RandomBytes(int n)
    {
        std::vector<quint32> words(static_cast<size_t>(n) / 4 + 1);
        QRandomGenerator::global()->fillRange(words.data(), words.size());
        return QByteArray(reinterpret_cast<const char*>(words.data()), n);
    }
};

TEST_F(TarOutsideToolsTest, GnuTarAndPythonReadOurArchive)
{
    const QString src = env.Path("src.bin"), tar = env.Path("a.tar");
    WriteAll(src, "12345");
    // Sets the mode outright so that the umask cannot change the permissions expected in the
    // listing.
    ASSERT_EQ(0, RunProgram("chmod", {"640", src}).exitCode);
    ASSERT_EQ(1, RJtar_file(src.toUtf8().constData(), tar.toUtf8().constData()));

    // The archive ends with one zero block where GNU tar expects two; the option silences its
    // warning about that.
    ProgramResult r = RunProgram("tar", {"--warning=no-alone-zero-block", "-tvf", tar});
    EXPECT_EQ(0, r.exitCode) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("-rw-r----- 0/0 ")) << r.out.constData();
    EXPECT_TRUE(r.out.contains(" 5 ")) << r.out.constData();
    EXPECT_TRUE(r.out.trimmed().endsWith(" Fic")) << r.out.constData();
    r = RunProgram("tar", {"--warning=no-alone-zero-block", "-xOf", tar, "Fic"});
    EXPECT_EQ(0, r.exitCode) << r.err.constData();
    EXPECT_EQ(QByteArray("12345"), r.out);

    // The script runs on the raw header too. Unpacking into [m] fails unless there is exactly one
    // member, and the checksum is summed with its own eight bytes counted as spaces, hence 8 * 32.
    // A failed assert gives a non-zero exit code and no "ok".
    r = RunPython(QStringLiteral(R"(
import os, sys, tarfile
path = sys.argv[1]
[m] = tarfile.open(path).getmembers()
assert (m.name, m.size, m.mode) == ('Fic', 5, 0o640), (m.name, m.size, m.mode)
assert m.mtime == int(os.stat(sys.argv[2]).st_mtime), m.mtime
h = open(path, 'rb').read(512)
assert h[100:108] == b'   640 \0', h[100:108]
assert h[124:136] == b'          5 ', h[124:136]
assert h[257:265] == b'ustar   ', h[257:265]
assert h[345:] == bytes(167)
assert int(h[148:154], 8) == sum(h[:148]) + 8 * 32 + sum(h[156:])
print('ok')
)"), {tar, src});
    EXPECT_EQ(0, r.exitCode) << r.err.constData();
    EXPECT_EQ(QByteArray("ok\n"), r.out);
}

TEST_F(TarOutsideToolsTest, AddTarArchiveListsInGnuTarAndPython)
{
    QMap<QString, QByteArray> files;
    files["small"] = "s";
    files["empty"] = "";
    // Exactly one block, so no padding may follow; the 200000 random bytes end inside a block and
    // do need it.
    files["block"] = QByteArray(512, 'b');
    files["random"] = RandomBytes(200000);
    files[QString::fromUtf8("é.txt")] = "accent";
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        WriteAll(env.Path("src/") + it.key(), it.value());
    const QString tar = env.Path("pack.tar");
    // The archive comes first and the source second here, the reverse of RJtar_file.
    ASSERT_EQ(1, RJaddtar(tar.toUtf8().constData(), env.Path("src").toUtf8().constData()));

    const QString out = env.Path("gnu");
    // tar does not create the folder given to -C, so it has to exist beforehand.
    QDir().mkpath(out);
    const ProgramResult r = RunProgram("tar", {"--warning=no-alone-zero-block", "-xf", tar, "-C", out});
    ASSERT_EQ(0, r.exitCode) << r.err.constData();
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(it.value(), ReadAll(out + "/" + it.key())) << it.key().toStdString();

    const ProgramResult py = RunPython(
        "import sys,tarfile;[print(m.name,m.size) for m in tarfile.open(sys.argv[1])]", {tar});
    ASSERT_EQ(0, py.exitCode) << py.err.constData();
    QStringList lines = QString::fromUtf8(py.out).split('\n', Qt::SkipEmptyParts);
    // Both lists are sorted because the order of entries in the archive is not part of this check.
    lines.sort();
    QStringList expected;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        expected << QStringLiteral("%1 %2").arg(it.key()).arg(it.value().size());
    expected.sort();
    EXPECT_EQ(expected, lines);
}

TEST_F(TarOutsideToolsTest, OurReaderExtractsGnuTarArchivesOfEachFormat)
{
    const QByteArray fic = RandomBytes(70001);
    WriteAll(env.Path("dir/Fic"), fic);
    WriteAll(env.Path("dir/second"), "second");
    for (const QString format : {"ustar", "gnu", "v7"}) {
        const QString tar = env.Path(format + ".tar");
        const ProgramResult r = RunProgram(
            "tar", {"--format=" + format, "-cf", tar, "-C", env.Path("dir"), "Fic", "second"});
        ASSERT_EQ(0, r.exitCode) << r.err.constData();
        const QString out = env.Path(format + "/out");
        // Fic is named first on tar's command line, so it is the first entry, and the call with 0
        // is expected to extract that one.
        EXPECT_EQ(1, RJuntar_file(tar.toUtf8().constData(), out.toUtf8().constData(), 0)) << format.toStdString();
        EXPECT_EQ(0, RunProgram("cmp", {out, env.Path("dir/Fic")}).exitCode) << format.toStdString();
        const QString all = env.Path(format + "/all");
        EXPECT_EQ(1, RJuntar(tar.toUtf8().constData(), all.toUtf8().constData()));
        EXPECT_EQ(fic, ReadAll(all + "/Fic"));
        EXPECT_EQ(QByteArray("second"), ReadAll(all + "/second"));
    }
}

TEST_F(TarOutsideToolsTest, GnuTarReadsOurBase256Size)
{
    const QString tar = env.Path("big.tar");
    // 8589934592 is 8 to the power 11, one more than eleven octal digits can hold, so the size is
    // stored in binary. The exit code is left unchecked, and only the listing counts.
    WriteAll(tar, HeaderBlock("big", 8589934592LL) + ZeroBlock());
    // The data are missing, so tar ends with an error after the listing.
    const ProgramResult r = RunProgram("tar", {"-tvf", tar});
    EXPECT_TRUE(r.out.contains(" 8589934592 ")) << r.out.constData() << r.err.constData();
    EXPECT_TRUE(r.out.contains(" big")) << r.out.constData();
}

} // namespace
