#include "data/ToolTar.h"

#include "ToolTestUtil.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QFile>

#include <gtest/gtest.h>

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
        EXPECT_EQ(QStringList{"-Error-Impossible de charger RJTar.dll"}, log.Lines());
        EXPECT_FALSE(tar.AddTar(env.Path("a.tar"), env.Path("src")));
        EXPECT_FALSE(tar.TarFile(env.Path("src/f"), env.Path("a.tar")));
    }
    C_RJToolUnTar untar;
    EXPECT_EQ(2, log.Lines().size());
    EXPECT_FALSE(untar.UnTarFile(env.Path("a.tar"), env.Path("out"), true));
    EXPECT_FALSE(untar.UnTar(env.Path("a.tar"), env.Path("dir")));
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
    ASSERT_TRUE(tar.TarFile(env.Path(QString::fromUtf8("src/été.bin")), env.Path("one.tar")));
    ASSERT_TRUE(tar.AddTar(env.Path("all.tar"), env.Path("src/")));
    const ProgramResult r = RunProgram("tar", {"--warning=no-alone-zero-block", "-xOf", env.Path("one.tar"), "Fic"});
    EXPECT_EQ(data, r.out);

    const QString out = env.Path("res/out.bin");
    ASSERT_TRUE(untar.UnTarFile(env.Path("one.tar"), out, false));
    EXPECT_EQ(data, ReadAll(out));
    WriteAll(out, "kept");
    EXPECT_FALSE(untar.UnTarFile(env.Path("one.tar"), out, false));
    EXPECT_EQ(QByteArray("kept"), ReadAll(out));

    ASSERT_TRUE(untar.UnTar(env.Path("all.tar"), env.Path("dir")));
    EXPECT_EQ(data, ReadAll(env.Path(QString::fromUtf8("dir/été.bin"))));
    EXPECT_EQ(QByteArray("small"), ReadAll(env.Path("dir/small")));
}

} // namespace
