#include "platform/InstanceLock.h"

#include "platform/Folders.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using State = plat::InstanceLock::State;

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

class InstanceLocks : public TempEnvTest {
protected:
    // A child process that takes the lock, leaves `note` in it and waits to be killed.
    void StartHolder(const QString& note)
    {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        m_child = ::fork();
        if (m_child == 0) {
            plat::InstanceLock lock(QStringLiteral("Solvanta"));
            const char ok = lock.Held() && lock.LeaveNote(note) ? 'y' : 'n';
            (void)::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        char answer = 0;
        ASSERT_EQ(::read(ready[0], &answer, 1), 1);
        ASSERT_EQ(answer, 'y');
        ::close(ready[0]);
        ::close(ready[1]);
    }
    void KillHolder()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        m_child = -1;
    }
    ~InstanceLocks() override { KillHolder(); }

    QString Folder() const { return env.UserHome() + QStringLiteral(".local/share/Solvanta"); }

private:
    pid_t m_child = -1;
};

TEST_F(InstanceLocks, ALockHeldByAChildBlocksUntilTheChildIsKilled)
{
    ::umask(0);
    StartHolder(QStringLiteral("/run/where/it/listens.sock"));
    ::umask(022);
    {
        plat::InstanceLock second(QStringLiteral("Solvanta"));
        EXPECT_EQ(second.GetState(), State::HeldElsewhere);
        EXPECT_EQ(second.HolderNote(), QStringLiteral("/run/where/it/listens.sock"));
        EXPECT_FALSE(second.LeaveNote(QStringLiteral("x"))) << "only the holder writes the note";
        plat::InstanceLock other(QStringLiteral("Other"));
        EXPECT_EQ(other.GetState(), State::Acquired) << "locks of other names are independent";
    }
    KillHolder();
    plat::InstanceLock after(QStringLiteral("Solvanta"));
    EXPECT_EQ(after.GetState(), State::Acquired);
    EXPECT_EQ(after.HolderNote(), QString());

    EXPECT_EQ(plat::InstanceLock::FilePath(QStringLiteral("Solvanta")),
              Folder() + QStringLiteral("/instance-Solvanta.lock"));
    EXPECT_EQ(ModeOf(Folder()), 0700u);
    EXPECT_EQ(ModeOf(plat::InstanceLock::FilePath(QStringLiteral("Solvanta"))), 0600u);
    EXPECT_EQ(ReadAll(plat::InstanceLock::FilePath(QStringLiteral("Solvanta"))), QByteArray())
        << "a new holder drops the note of the one before";
}

// Every start of the user finds the same lock, whatever its runtime folder
// says: none, another one, or one that another user made first.
TEST_F(InstanceLocks, TheLockIsFoundWhateverTheRuntimeFolder)
{
    StartHolder(QStringLiteral("first"));
    const QString foreign = env.Root() + QStringLiteral("shared");
    ASSERT_TRUE(QDir().mkpath(foreign + QStringLiteral("/solvanta")));
    ::chmod(QFile::encodeName(foreign + QStringLiteral("/solvanta")).constData(), 0777);
    for (const char* runtime : {static_cast<const char*>(nullptr), "other-runtime", "shared"}) {
        SCOPED_TRACE(runtime ? runtime : "no XDG_RUNTIME_DIR");
        if (runtime)
            ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(env.Root() + QLatin1String(runtime)).constData(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        plat::InstanceLock second(QStringLiteral("Solvanta"));
        EXPECT_EQ(second.GetState(), State::HeldElsewhere);
        EXPECT_EQ(second.HolderNote(), QStringLiteral("first"));
    }
}

// A folder that is not this user's own, or not a folder, gives no lock and
// nothing is made in it; the user's own folder with a wider mode is made 0700.
TEST_F(InstanceLocks, AFolderNotTheUsersOwnGivesNoLock)
{
    const QString elsewhere = env.Root() + QStringLiteral("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    const struct Case {
        const char* name;
        std::function<bool(const QString&)> plant;
        State state;
    } cases[] = {
        {"a link to a private folder",
         [&](const QString& f) {
             return ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(f).constData()) == 0;
         },
         State::Unavailable},
        {"a file", [](const QString& f) { return QFile(f).open(QIODevice::WriteOnly); }, State::Unavailable},
        {"another user's folder",
         [](const QString& f) {
             return ::geteuid() == 0 && QDir().mkpath(f) && ::chmod(QFile::encodeName(f).constData(), 0700) == 0
                    && ::chown(QFile::encodeName(f).constData(), 65534, 65534) == 0;
         },
         State::Unavailable},
        {"the user's own folder open to others",
         [](const QString& f) { return QDir().mkpath(f) && ::chmod(QFile::encodeName(f).constData(), 0777) == 0; },
         State::Acquired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Folder());
        QDir(Folder()).removeRecursively();
        if (!c.plant(Folder())) {
            std::cout << "skipped: " << c.name << " (giving a folder to another user needs root)\n";
            continue;
        }
        plat::InstanceLock lock(QStringLiteral("Solvanta"));
        EXPECT_EQ(lock.GetState(), c.state);
        if (c.state == State::Acquired)
            EXPECT_EQ(ModeOf(Folder()), 0700u);
        else
            EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/instance-Solvanta.lock")));
    }
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// In the user's own folder, a lock file that is a link, a hard link or
// another user's file (one put there while the folder was open to others) is
// neither locked nor emptied, and its note is not read: the start is told
// that the lock cannot be taken, also while some process holds that file.
TEST_F(InstanceLocks, ALockFileNotTheUsersOwnIsNeitherTrustedNorEmptied)
{
    const QString lockFile = plat::InstanceLock::FilePath(QStringLiteral("Solvanta"));
    const QString elsewhere = env.Root() + QStringLiteral("elsewhere");
    const QByteArray note = "/tmp/planted.sock\n";
    const struct Case {
        const char* name;
        std::function<bool()> plant; // puts `note` in the lock file's place
    } cases[] = {
        {"a link",
         [&] {
             WriteAll(elsewhere, note);
             return ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(lockFile).constData())
                    == 0;
         }},
        {"a hard link",
         [&] {
             WriteAll(elsewhere, note);
             return ::link(QFile::encodeName(elsewhere).constData(), QFile::encodeName(lockFile).constData()) == 0;
         }},
        {"another user's file",
         [&] {
             WriteAll(lockFile, note);
             return ::geteuid() == 0 && ::chown(QFile::encodeName(lockFile).constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ", not held"));
            QDir(Folder()).removeRecursively();
            QFile::remove(elsewhere);
            ASSERT_TRUE(QDir().mkpath(Folder()));
            ::chmod(QFile::encodeName(Folder()).constData(), 0700);
            if (!c.plant()) {
                std::cout << "skipped: " << c.name << " (giving a file to another user needs root)\n";
                continue;
            }
            // flock takes the file the name leads to, as an open without O_NOFOLLOW would.
            const int holder = held ? ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC) : -1;
            ASSERT_TRUE(!held || (holder >= 0 && ::flock(holder, LOCK_EX) == 0));
            {
                plat::InstanceLock lock(QStringLiteral("Solvanta"));
                EXPECT_EQ(lock.GetState(), State::Unavailable);
                EXPECT_EQ(lock.HolderNote(), QString());
            }
            if (holder >= 0)
                ::close(holder);
            EXPECT_EQ(ReadAll(QFileInfo(lockFile).isSymLink() ? elsewhere : lockFile), note);
        }
    }
}

// A program folder's lock lies in the folder, whichever home starts it: a
// start with another data folder finds it held. Another user's lock file
// there (a folder shared with others) is locked all the same, but its note is
// neither read nor written, and it is never emptied.
TEST_F(InstanceLocks, AProgramFolderIsLockedInItselfWhateverTheHome)
{
    const QString program = env.Home();
    const QString file = program + QStringLiteral("instance.lock");
    EXPECT_EQ(plat::InstanceLock::FolderLockPath(QStringLiteral("Solvanta"), program), file);
    {
        const auto first = plat::InstanceLock::ForFolder(QStringLiteral("Solvanta"), program);
        ASSERT_TRUE(first->Held());
        ASSERT_TRUE(first->LeaveNote(QStringLiteral("/run/first.sock")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(env.Path("other-home/.local/share")));
        const auto second = plat::InstanceLock::ForFolder(QStringLiteral("Solvanta"), program);
        EXPECT_EQ(second->GetState(), State::HeldElsewhere);
        EXPECT_EQ(second->HolderNote(), QStringLiteral("/run/first.sock"));
        plat::InstanceLock user(QStringLiteral("Solvanta"));
        EXPECT_TRUE(user.Held()) << "the user's own lock is another one";
    }
    EXPECT_TRUE(plat::InstanceLock::ForFolder(QStringLiteral("Solvanta"), program)->Held());

    if (::geteuid() != 0)
        GTEST_SKIP() << "giving the lock file to another user needs root";
    WriteAll(file, "/tmp/planted.sock\n");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    {
        const auto first = plat::InstanceLock::ForFolder(QStringLiteral("Solvanta"), program);
        ASSERT_TRUE(first->Held());
        EXPECT_FALSE(first->LeaveNote(QStringLiteral("/run/first.sock")));
        const auto second = plat::InstanceLock::ForFolder(QStringLiteral("Solvanta"), program);
        EXPECT_EQ(second->GetState(), State::HeldElsewhere);
        EXPECT_EQ(second->HolderNote(), QString());
    }
    EXPECT_EQ(ReadAll(file), "/tmp/planted.sock\n");
}

// A program folder the user cannot write is locked in the user's own folder,
// under the folder's device and inode, so that every start of it by that
// user, from whatever path, meets the same lock.
TEST_F(InstanceLocks, AProgramFolderTheUserCannotWriteIsLockedInTheUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder the user cannot write: needs root to run as another user";
    const QString program = env.Path("program/");
    const QString link = env.Path("program-link");
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(env.Root()).constData(), 0755), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(program).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + env.UserHome().toStdString() + "'").c_str()), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(program).constData(), &st), 0);
    const QString expected = QStringLiteral("%1program-%2-%3.lock")
                                 .arg(env.UserHome() + QStringLiteral(".local/share/Solvanta/"))
                                 .arg(quint64(st.st_dev))
                                 .arg(quint64(st.st_ino));
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const auto first = plat::InstanceLock::ForFolder(QStringLiteral("Solvanta"), program);
        const auto second = plat::InstanceLock::ForFolder(QStringLiteral("Solvanta"), link + QStringLiteral("/"));
        if (!first->Held())
            ::_exit(3);
        if (second->GetState() != State::HeldElsewhere)
            ::_exit(4);
        if (plat::InstanceLock::FolderLockPath(QStringLiteral("Solvanta"), program) != expected
            || !QFileInfo::exists(expected))
            ::_exit(5);
        ::_exit(QDir(program).isEmpty() ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not held, 4: not found held, 5: not in the user's folder, 6: "
                                         "a file in the program folder";
}
