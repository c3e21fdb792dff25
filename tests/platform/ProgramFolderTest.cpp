/*
 * Checks where ProgramFolder() looks: the environment variable first, then the folder of the
 * running executable.
 */
#include "platform/ProgramFolder.h"
#include "support/TempEnv.h"

#include <QFileInfo>

#include <cstdlib>

TEST(ProgramFolder, EnvironmentWinsAndEndsWithSlash)
{
    TempEnv env;
    EXPECT_EQ(plat::ProgramFolder(), env.Home());
    ::setenv("SOLVANTA_HOME", "/opt/x", 1);
    EXPECT_EQ(plat::ProgramFolder(), QStringLiteral("/opt/x/"));
}

TEST(ProgramFolder, FallsBackToTheExecutablesFolder)
{
    ::unsetenv("SOLVANTA_HOME");
    // Resolves the link to the real path of this test binary.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_EQ(plat::ProgramFolder(), QFileInfo(exe).absolutePath() + QLatin1Char('/'));
}
