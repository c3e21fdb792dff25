// Starting helper programs and ending the event loop from any thread.
#include "platform/AppExit.h"
#include "platform/Launcher.h"
#include "support/TempEnv.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace {

using LauncherTest = TempEnvTest;

// The file name carries a command substitution, blanks and quotes, so it comes out whole only if
// each argument is handed over as one unchanged string.
TEST_F(LauncherTest, ArgumentsReachTheProgramAsTheyStand)
{
    // A shell would run the substitution and split at the blank.
    const QString name = env.Path("made $(touch ") + "x) 'here'";
    ASSERT_TRUE(plat::Launcher::StartDetached(QStringLiteral("/usr/bin/touch"), {name}, env.Root()));
    // A detached start does not wait for the program to finish, so the test polls for the file for
    // up to 500 x 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !QFileInfo::exists(name); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_FALSE(QFileInfo::exists(env.Path("x")));

    // A bare program name is refused, and a full path with no program behind it is reported
    // through the return value too.
    EXPECT_FALSE(plat::Launcher::StartDetached(QStringLiteral("touch"), {env.Path("relative")}, env.Root()));
    EXPECT_FALSE(plat::Launcher::StartDetached(env.Path("missing-program"), {}, env.Root()));
}

TEST(AppExit, ARequestFromAnotherThreadEndsTheLoopWithItsCode)
{
    int argc = 1;
    char name[] = "exit";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::thread worker([] { plat::RequestAppExit(3); });
    worker.join();
    // The worker has finished before exec() starts, so the request must be held until the loop
    // runs.
    EXPECT_EQ(app.exec(), 3);

    int seen = -1;
    plat::SetAppExitHandler([&seen](int code) { seen = code; });
    plat::RequestAppExit(7);
    // The handler refers to the local variable seen, so it is removed before that goes out of
    // scope.
    plat::SetAppExitHandler({});
    EXPECT_EQ(seen, 7);
}

} // namespace
