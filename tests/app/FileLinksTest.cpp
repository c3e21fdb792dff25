/*
 * Checks how links are resolved on Linux: a link yields an absolute target, a path that is no link
 * yields an empty string in silence, and a link that cannot be read yields an empty string and a
 * log line.
 */
#include "app/FileLinks.h"

#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {
class FileLinks : public TempEnvTest {};
}

TEST_F(FileLinks, TargetOfLinksAndOfPathsThatAreNoLinks)
{
    RecordingLogger log;
    const QString dir = env.Root();
    WriteAll(dir + QStringLiteral("file.txt"), "x");
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("file.txt"), dir + QStringLiteral("abs.lnk")));
    // sub does not exist, so the expected file.txt in dir can only come from cleaning the path as
    // text, not from asking the file system.
    ASSERT_EQ(::symlink("sub/../file.txt", QFile::encodeName(dir + QStringLiteral("rel.lnk")).constData()), 0);
    ASSERT_EQ(::symlink("/no/such/target", QFile::encodeName(dir + QStringLiteral("dangling.lnk")).constData()), 0);

    EXPECT_EQ(GetTargetLink(dir + QStringLiteral("abs.lnk")), dir + QStringLiteral("file.txt"));
    EXPECT_EQ(GetTargetLink(dir + QStringLiteral("rel.lnk")), dir + QStringLiteral("file.txt"));
    // The target is returned although nothing exists there.
    EXPECT_EQ(GetTargetLink(dir + QStringLiteral("dangling.lnk")), QStringLiteral("/no/such/target"));
    EXPECT_EQ(GetTargetLink(dir + QStringLiteral("file.txt")), QString());
    EXPECT_EQ(GetTargetLink(dir + QStringLiteral("missing.lnk")), QString());
    EXPECT_TRUE(log.Lines().isEmpty());
}

TEST_F(FileLinks, ALinkThatCannotBeReadIsLogged)
{
    RecordingLogger log;
    const QString closed = env.Root() + QStringLiteral("closed");
    // Made with 0700 so the link can be created; the later 0600 takes away the search right,
    // without which names inside cannot be reached. The 0700 at the end gives it back, so the
    // folder can be cleared.
    ASSERT_EQ(::mkdir(QFile::encodeName(closed).constData(), 0700), 0);
    ASSERT_EQ(::symlink("/x", QFile::encodeName(closed + QStringLiteral("/a.lnk")).constData()), 0);
    ::chmod(QFile::encodeName(closed).constData(), 0600);
    {
        ScopedFileModesBind modes;
        EXPECT_EQ(GetTargetLink(closed + QStringLiteral("/a.lnk")), QString());
    }
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    EXPECT_EQ(log.Lines(), QStringList{QStringLiteral("-Error-GetTargetLink() > Cannot find target of ") + closed
                                       + QStringLiteral("/a.lnk")});
}

TEST(FileNames, ShortPathAndVersionHaveNoLinuxCounterpart)
{
    EXPECT_EQ(GetShortPath(QStringLiteral("/a long/name.txt")), QStringLiteral("/a long/name.txt"));
    EXPECT_EQ(GetFileVersion(QStringLiteral("/bin/sh")), QString());
}
