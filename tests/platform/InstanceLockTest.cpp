#include "platform/InstanceLock.h"

#include "platform/Folders.h"
#include "support/TempEnv.h"

#include <QFile>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using State = plat::InstanceLock::State;

class InstanceLocks : public TempEnvTest {};

TEST_F(InstanceLocks, ALockHeldByAChildBlocksUntilTheChildIsKilled)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        plat::InstanceLock lock(QStringLiteral("Solvanta"));
        const char ok = lock.Held() ? 'y' : 'n';
        (void)::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    {
        plat::InstanceLock second(QStringLiteral("Solvanta"));
        EXPECT_EQ(second.GetState(), State::HeldElsewhere);
        plat::InstanceLock other(QStringLiteral("Other"));
        EXPECT_EQ(other.GetState(), State::Acquired) << "locks of other names are independent";
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    plat::InstanceLock after(QStringLiteral("Solvanta"));
    EXPECT_EQ(after.GetState(), State::Acquired);

    const QString file = plat::RuntimeFolder() + QStringLiteral("instance-Solvanta.lock");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(InstanceLocks, NoPrivateRuntimeFolderMeansNoLock)
{
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(env.Root() + QStringLiteral("open")).constData(), 1);
    ASSERT_EQ(::mkdir(QFile::encodeName(env.Root() + QStringLiteral("open")).constData(), 0777), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(env.Root() + QStringLiteral("open/solvanta")).constData(), 0755), 0);
    ::chmod(QFile::encodeName(env.Root() + QStringLiteral("open/solvanta")).constData(), 0755);
    plat::InstanceLock lock(QStringLiteral("Solvanta"));
    EXPECT_EQ(lock.GetState(), State::Unavailable);
}
