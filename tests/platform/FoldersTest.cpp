/*
 * Checks where the program keeps its files and which runtime folders it accepts. The data and
 * config folders follow environment variables with fallbacks below the user's home. The runtime
 * folder comes from XDG_RUNTIME_DIR or, without it, from a fallback base that the tests redirect.
 * An empty path means that the folder was refused.
 */
#include "platform/Folders.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link shows its own mode and not its target's. A missing path gives 0, which
// matches none of the expected modes.
mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

class PlatformFolders : public TempEnvTest {};

TEST_F(PlatformFolders, FoldersComeFromTheEnvironmentWithFallbacks)
{
    EXPECT_EQ(plat::PlatformRoot(), env.PlatformRoot());
    EXPECT_EQ(plat::DataHome(), env.UserHome() + QStringLiteral(".local/share/"));
    EXPECT_EQ(plat::ConfigHome(), env.UserHome() + QStringLiteral(".config/"));

    ::unsetenv("SOLVANTA_PLATFORM_ROOT");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // With its own variable gone, the platform root follows the config folder, and in the next
    // step that folder's fallback.
    EXPECT_EQ(plat::PlatformRoot(), QStringLiteral("/cfg/solvanta/"));
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(plat::PlatformRoot(), env.UserHome() + QStringLiteral(".config/solvanta/"));
    EXPECT_EQ(plat::DataHome(), env.UserHome() + QStringLiteral(".local/share/"));
    // A relative XDG value is ignored, as the XDG rules say.
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ(plat::DataHome(), env.UserHome() + QStringLiteral(".local/share/"));
}

TEST_F(PlatformFolders, RuntimeFolderIsCreatedPrivate)
{
    ::umask(0);
    // With the umask cleared, the mode comes from the code alone; a umask could otherwise hide
    // bits that are too wide.
    const QString folder = plat::RuntimeFolder();
    EXPECT_EQ(folder, env.Root() + QStringLiteral("runtime/solvanta/"));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(plat::RuntimeFolder(), folder);   // a second call accepts the folder it made
    ::umask(022);
}

TEST_F(PlatformFolders, RuntimeFolderRefusesAFolderOthersCanReach)
{
    const QString folder = env.Root() + QStringLiteral("runtime/solvanta");
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // An existing folder with a wider mode is refused and not narrowed, unlike the instance lock's
    // folder, which is set to 0700.
    EXPECT_EQ(plat::RuntimeFolder(), QString());
}

class RuntimeFallback : public TempEnvTest {
protected:
    void SetUp() override
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        base = env.Root() + QStringLiteral("tmpbase/");
        ASSERT_TRUE(QDir().mkpath(base));
        // The base is process-wide state, so TearDown resets it with an empty path.
        plat::SetRuntimeFallbackBase(base);
        // The user's id in the name gives each user a separate folder below a shared base.
        fallback = base + QStringLiteral("solvanta-%1").arg(::geteuid());
    }
    void TearDown() override { plat::SetRuntimeFallbackBase(QString()); }

    QString base;
    QString fallback;
};

TEST_F(RuntimeFallback, IsMadeWhenAbsentAndUsedWhenPrivate)
{
    EXPECT_EQ(plat::RuntimeFolder(), fallback + QLatin1Char('/'));
    EXPECT_EQ(modeOf(fallback), 0700u);
    EXPECT_EQ(plat::RuntimeFolder(), fallback + QLatin1Char('/'));
}

TEST_F(RuntimeFallback, IsRefusedWhenALink)
{
    const QString elsewhere = env.Root() + QStringLiteral("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    // The target is private and the user's own, so the link is the only reason left for the
    // refusal.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(fallback).constData()), 0);
    EXPECT_EQ(plat::RuntimeFolder(), QString());
}

TEST_F(RuntimeFallback, IsRefusedWithAWiderMode)
{
    ASSERT_TRUE(QDir().mkpath(fallback));
    ::chmod(QFile::encodeName(fallback).constData(), 0770);
    EXPECT_EQ(plat::RuntimeFolder(), QString());
}

TEST_F(RuntimeFallback, IsRefusedWithAnotherOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_TRUE(QDir().mkpath(fallback));
    ::chmod(QFile::encodeName(fallback).constData(), 0700);
    // The mode is already 0700, so only the owner is wrong.
    ASSERT_EQ(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
    EXPECT_EQ(plat::RuntimeFolder(), QString());
}

TEST(EncodeFileNamePart, KeepsOnlySafeCharacters)
{
    EXPECT_EQ(plat::EncodeFileNamePart(QStringLiteral("Solvanta")), QStringLiteral("Solvanta"));
    // The slash is encoded, so the dots that remain cannot lead to another folder. The percent
    // sign is encoded too, which keeps it apart from the escapes.
    EXPECT_EQ(plat::EncodeFileNamePart(QStringLiteral("a/../b c%")), QStringLiteral("a%2F..%2Fb%20c%25"));
    // Each UTF-8 byte gets its own escape, so this one letter gives two.
    EXPECT_EQ(plat::EncodeFileNamePart(QStringLiteral("é")), QStringLiteral("%C3%A9"));
}
