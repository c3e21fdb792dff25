#include "data/DataFile.h"

#include "DataTestItems.h"
#include "DataTestUtil.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DataFilePackageTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        SetTestSpecialFolders(env.Root());
        ASSERT_TRUE(QFile::copy(QStringLiteral(SV_RJTAR_FILE), env.Home() + "libRJTar.so"));
    }

    static std::unique_ptr<C_RJDataFile> Item(const QString& path, const QString& version = "2")
    {
        auto info = std::make_unique<C_RJDataFileInfo>(path, "d", "1", C_RJDataFileInfo::FlagFile);
        info->version = version;
        return std::make_unique<C_RJDataFile>(std::move(info));
    }

    // A one-entry package made by GNU tar.
    QString GnuPackage(const QByteArray& content)
    {
        const QString dir = env.Path("gnu/");
        WriteAll(dir + "Fic", content);
        const QString pkg = env.Path("gnu.tar");
        int code = -1;
        ProgramOutput("tar", {"--format=ustar", "-cf", pkg, "-C", dir, "Fic"}, {}, &code);
        EXPECT_EQ(code, 0);
        return pkg;
    }

    RecordingLogger log;
};

TEST_F(DataFilePackageTest, SaveMakesAOneEntryArchive)
{
    QByteArray content(70000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 % 251);
    const QString file = env.Path("Docs/photo.jpg");
    WriteAll(file, content);
    const QString pkg = env.Path("pkg/out.tar");
    QDir().mkpath(env.Path("pkg"));
    ASSERT_TRUE(Item(file)->Save(pkg));
    EXPECT_EQ(ProgramOutput("tar", {"-tf", pkg}), "Fic\n");
    EXPECT_EQ(ProgramOutput("tar", {"--warning=no-alone-zero-block", "-xOf", pkg, "Fic"}), content);

    EXPECT_FALSE(Item(env.Path("missing"))->Save(env.Path("pkg/none.tar")));
    QFile::remove(env.Home() + "libRJTar.so");
    EXPECT_FALSE(Item(file)->Save(env.Path("pkg/nolib.tar")));
}

TEST_F(DataFilePackageTest, RestoreUnpacksTheEntry)
{
    const QByteArray content = "restored bytes\n";
    const QString pkg = GnuPackage(content);
    const QString root = env.Path("R/");
    const QString own = env.Path("own/dir/a.txt");
    struct Case {
        QString path;
        QString root;
        bool flat;
        QString expected;
    };
    const Case cases[] = {
        {own, "", false, own},
        {own, root, true, root + "a.txt"},
        {own, root, false, root + own.mid(1)},
        {"C:/Docs/a.txt", root, false, root + "C/Docs/a.txt"},
    };
    for (const Case& c : cases) {
        WriteAll(c.expected, "an older file that is replaced");
        EXPECT_EQ(Item(c.path)->Restore(pkg, c.root, c.flat), c.expected) << c.path.toStdString();
        EXPECT_EQ(ReadAll(c.expected), content);
        EXPECT_EQ(ProgramOutput("cmp", {c.expected, env.Path("gnu/Fic")}), "");
    }
    // Nothing is left beside the targets.
    EXPECT_EQ(QDir(root).entryList(QDir::Files), QStringList({"a.txt"}));
    EXPECT_EQ(QDir(env.Path("own/dir")).entryList(QDir::Files), QStringList({"a.txt"}));
    EXPECT_TRUE(log.Lines().isEmpty()) << log.Lines().join('\n').toStdString();
}

TEST_F(DataFilePackageTest, CorruptPackageLeavesTheFileAsItWas)
{
    const QString own = env.Path("own/a.txt");
    WriteAll(own, "precious");
    const QString pkg = env.Path("bad.tar");
    WriteAll(pkg, QByteArray(700, 'x'));
    EXPECT_EQ(Item(own)->Restore(pkg, "", false), QString());
    EXPECT_EQ(ReadAll(own), "precious");
    EXPECT_EQ(QDir(env.Path("own")).entryList(QDir::Files), QStringList({"a.txt"}));
    EXPECT_TRUE(log.Has("-Error-Erreur lors de untar de " + own + " - retry"));
    EXPECT_TRUE(log.Lines().contains("-Error-Erreur lors de untar de " + own));
}

} // namespace
