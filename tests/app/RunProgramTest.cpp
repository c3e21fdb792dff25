#include "app/RunProgram.h"
#include "app/InstanceGuard.h"
#include "app/Module.h"
#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "platform/WindowMessages.h"
#include "support/FakeClock.h"
#include "support/PumpUntil.h"
#include "support/TempEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class FakeModule : public I_RJModule {
public:
    FakeModule(const QString& name, QStringList& calls, bool initResult, bool endsLoop)
        : m_name(name), m_calls(calls), m_initResult(initResult), m_endsLoop(endsLoop) {}
    ~FakeModule() override { m_calls << QStringLiteral("delete ") + m_name; }

    bool ModuleInit(C_RJLaunchEvent* event) override
    {
        m_calls << m_name + QStringLiteral(" init ") + QString::number(event->GetCode());
        return m_initResult;
    }
    int ModuleRun() override
    {
        m_calls << m_name + QStringLiteral(" run");
        if (m_endsLoop) {
            QStringList* calls = &m_calls;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [calls] {
                    *calls << QStringLiteral("loop");
                    QCoreApplication::exit(7);
                },
                Qt::QueuedConnection);
        }
        return 0;
    }
    bool ModuleShut() override
    {
        m_calls << m_name + QStringLiteral(" shut");
        return true;
    }

private:
    QString m_name;
    QStringList& m_calls;
    bool m_initResult;
    bool m_endsLoop;
};

struct FakeParts : I_RJProgramParts {
    QStringList calls;
    bool coreInit = true;
    bool guiInit = true;
    bool makeCore = true;
    bool makeGui = true;

    std::unique_ptr<QCoreApplication> NewApplication(int& argc, char** argv) override
    {
        calls << QStringLiteral("app");
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    I_RJModule* NewCore(QCoreApplication&) override
    {
        return makeCore ? new FakeModule(QStringLiteral("core"), calls, coreInit, false) : nullptr;
    }
    I_RJModule* NewGui(QCoreApplication&) override
    {
        return makeGui ? new FakeModule(QStringLiteral("gui"), calls, guiInit, true) : nullptr;
    }
    void HideGuiAtStart() override { calls << QStringLiteral("hidden_gui"); }
    void ExchangeLinkConfigs() override { calls << QStringLiteral("exchange"); }
    void ShowStartRefused(const QString& lockFile) override { calls << QStringLiteral("refused ") + lockFile; }
    void ShowProgramFolderInUse(const QString& folder) override { calls << QStringLiteral("in use ") + folder; }
    void ShowProgramFolderProblem(const QString& folder, const QStringList& unreadable,
                                  const QStringList& unwritable, bool ending) override
    {
        calls << QStringLiteral("problem %1 read[%2] write[%3]%4")
                     .arg(folder, unreadable.join(','), unwritable.join(','),
                          ending ? QStringLiteral(" ending") : QString());
    }
};

int StartWith(FakeParts& parts, std::vector<const char*> args)
{
    std::vector<char*> argv{const_cast<char*>("Solvanta")};
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    return RunProgram(int(argv.size() - 1), argv.data(), parts);
}

const QStringList kFullRun = {"app",      "core init 5", "gui init 5", "exchange",    "core run",
                              "gui run",  "loop",        "gui shut",   "core shut",   "delete gui",
                              "delete core"};

} // namespace

class RunProgramTest : public TempEnvTest {
protected:
    FakeClock clock;

    // While the caller holds the lock, a window listens under the program's
    // name; `beforeStart` runs, then a second start: it builds nothing and
    // asks that window to show itself.
    void ExpectSecondStartShowsTheWindow(const std::function<void()>& beforeStart = {})
    {
        int argc = 1;
        char name[] = "first";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        plat::WindowMessages listener;
        QList<int> codes;
        ASSERT_TRUE(listener.Listen(kProgramName, [&codes](int code) { codes << code; }));
        if (beforeStart)
            beforeStart();
        FakeParts parts;
        EXPECT_EQ(StartWith(parts, {}), 0);
        EXPECT_TRUE(parts.calls.isEmpty());
        PumpUntil([&codes] { return !codes.isEmpty(); }, 5000);
        EXPECT_EQ(codes, QList<int>{plat::WindowMessages::kShowWindow});
    }
};

TEST_F(RunProgramTest, DelayedSwitchWaitsAndHidesOnlyWhenExact)
{
    struct Case {
        std::vector<const char*> args;
        qint64 waitMs;
        bool hidden;
    };
    const Case cases[] = {
        {{}, 0, false},
        {{"/delayed"}, 15000, true},
        {{"/delayed", "/delayed"}, 30000, true},
        {{"/DELAYED"}, 0, false},
        {{"/delayed2"}, 0, false},
        {{"x/delayed"}, 0, false},
        {{"other", "/delayed"}, 15000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no argument" : c.args.back());
        FakeParts parts;
        const qint64 before = clock.MonotonicMs();
        EXPECT_EQ(StartWith(parts, c.args), 7);
        EXPECT_EQ(clock.MonotonicMs() - before, c.waitMs);
        QStringList expected = kFullRun;
        if (c.hidden)
            expected.insert(3, QStringLiteral("hidden_gui"));
        EXPECT_EQ(parts.calls, expected);
    }
}

TEST_F(RunProgramTest, FailedOrMissingModuleEndsInOrderWithoutLoop)
{
    struct Case {
        const char* name;
        bool makeCore, makeGui, coreInit, guiInit;
        QStringList expected;
    };
    const Case cases[] = {
        {"core init fails", true, true, false, true,
         {"app", "core init 5", "gui shut", "core shut", "delete gui", "delete core"}},
        {"gui init fails", true, true, true, false,
         {"app", "core init 5", "gui init 5", "gui shut", "core shut", "delete gui", "delete core"}},
        {"no gui", true, false, true, true, {"app", "core init 5", "core shut", "delete core"}},
        {"no core", false, true, true, true, {"app", "gui shut", "delete gui"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeParts parts;
        parts.makeCore = c.makeCore;
        parts.makeGui = c.makeGui;
        parts.coreInit = c.coreInit;
        parts.guiInit = c.guiInit;
        EXPECT_EQ(StartWith(parts, {"/delayed"}), 1);
        EXPECT_EQ(parts.calls, c.expected);
    }
}

TEST_F(RunProgramTest, SecondInstanceShowsTheFirstAndBuildsNothing)
{
    plat::InstanceLock first(kProgramName);
    ASSERT_TRUE(first.Held());
    ExpectSecondStartShowsTheWindow();
}

// The previous version held its lock in the runtime folder: a start beside a
// copy of it that still runs shows that copy's window and runs nothing, and
// lets its own lock go. A start that runs holds that lock too, so that a copy
// of the previous version started then ends as a second start.
TEST_F(RunProgramTest, AStartBesideThePreviousVersionEndsAsASecondStart)
{
    const QByteArray previousLock = QFile::encodeName(plat::RuntimeFolder()
                                                      + QStringLiteral("instance-Solvanta.lock"));
    // As the previous version takes its lock.
    const auto takePrevious = [&previousLock] {
        const int fd = ::open(previousLock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    };
    const int previous = takePrevious();
    ASSERT_GE(previous, 0);
    ExpectSecondStartShowsTheWindow();
    EXPECT_TRUE(plat::InstanceLock(kProgramName).Held());
    ::close(previous);

    C_RJInstanceGuard running(kProgramName);
    ASSERT_TRUE(running.IsOnlyInstance());
    ASSERT_TRUE(running.HoldsLock());
    EXPECT_EQ(takePrevious(), -1);
}

// The first instance leaves where its window listens in the lock: a second
// start whose runtime folder differs (none here) still shows it, and runs
// nothing.
TEST_F(RunProgramTest, SecondStartWithAnotherRuntimeFolderShowsTheFirst)
{
    C_RJInstanceGuard first(kProgramName);
    ASSERT_TRUE(first.IsOnlyInstance());
    ASSERT_TRUE(first.HoldsLock());
    ExpectSecondStartShowsTheWindow([this] {
        ::unsetenv("XDG_RUNTIME_DIR");
        plat::SetRuntimeFallbackBase(env.Root() + QStringLiteral("fallback/"));
    });
    plat::SetRuntimeFallbackBase(QString());
}

// A lock that cannot be taken or verified (its folder is a link, or another
// user's) could hide a running copy: the start says so in the log and on
// screen, builds nothing and leaves the temporary folder as it is.
TEST_F(RunProgramTest, AStartWithoutTheLockSaysSoAndTouchesNothing)
{
    const QString lockFolder = env.UserHome() + QStringLiteral(".local/share/Solvanta");
    const QString elsewhere = env.Root() + QStringLiteral("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(lockFolder).constData()), 0);
    const QString staged = env.Home() + QStringLiteral("Tmp/Backup/0t");
    WriteAll(env.Home() + QStringLiteral("Tmp/.solvanta-tmp"), QByteArray());
    WriteAll(staged, "a running copy's work");

    FakeParts parts;
    EXPECT_EQ(StartWith(parts, {}), 1);
    const QString lockFile = plat::InstanceLock::FilePath(kProgramName);
    EXPECT_EQ(parts.calls, QStringList({QStringLiteral("app"), QStringLiteral("refused ") + lockFile}));
    EXPECT_TRUE(QString::fromLatin1(ReadAll(env.Home() + QStringLiteral("Log/Core.log")))
                    .contains(QStringLiteral("-Error-RunProgram() > cannot take or verify "
                                             "the lock ")
                              + lockFile))
        << ReadAll(env.Home() + QStringLiteral("Log/Core.log")).toStdString();
    EXPECT_EQ(ReadAll(staged), "a running copy's work");
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

// The same user starts the program folder again with another home: its own
// lock is free, the program folder's is not. The start shows the running
// copy's window when the lock's note leads to it, else says that the folder
// is in use; either way it builds nothing and leaves the running copy's
// temporary folder and log alone.
TEST_F(RunProgramTest, AStartFromAProgramFolderInUseShowsThatCopyOrSaysSoAndTouchesNothing)
{
    int argc = 1;
    char name[] = "first";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    plat::WindowMessages listener;
    QList<int> codes;
    ASSERT_TRUE(listener.Listen(kProgramName, [&codes](int code) { codes << code; }));
    const QString staged = env.Home() + QStringLiteral("Tmp/Backup/0t");
    WriteAll(env.Home() + QStringLiteral("Tmp/.solvanta-tmp"), QByteArray());
    WriteAll(staged, "a running copy's work");
    const QString otherData = env.Path("other-home/.local/share");

    for (const bool withNote : {true, false}) {
        SCOPED_TRACE(withNote ? "the lock leads to the window" : "no note");
        qputenv("XDG_DATA_HOME", QFile::encodeName(env.UserHome() + QStringLiteral(".local/share")));
        std::unique_ptr<plat::InstanceLock> running = plat::InstanceLock::ForFolder(kProgramName, env.Home());
        ASSERT_TRUE(running->Held());
        ASSERT_EQ(plat::InstanceLock::FolderLockPath(kProgramName, env.Home()),
                  env.Home() + QStringLiteral("instance.lock"));
        if (withNote)
            ASSERT_TRUE(running->LeaveNote(plat::WindowMessages::SocketPath(kProgramName)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(otherData));
        codes.clear();

        FakeParts parts;
        EXPECT_EQ(StartWith(parts, {}), 0);
        if (withNote) {
            EXPECT_TRUE(parts.calls.isEmpty()) << parts.calls.join('|').toStdString();
            PumpUntil([&codes] { return !codes.isEmpty(); }, 5000);
            EXPECT_EQ(codes, QList<int>{plat::WindowMessages::kShowWindow});
        } else {
            EXPECT_EQ(parts.calls, QStringList({QStringLiteral("app"), QStringLiteral("in use ") + env.Home()}));
        }
        EXPECT_EQ(ReadAll(staged), "a running copy's work");
        EXPECT_FALSE(QFileInfo::exists(env.Home() + QStringLiteral("Log/Core.log")));
    }
}

// Once the running copy has ended, the program folder's lock is free again
// and the start runs in full.
TEST_F(RunProgramTest, TheProgramFolderLockIsHeldWhileTheProgramRunsAndFreedAfter)
{
    struct Probe : FakeParts {
        plat::InstanceLock::State seen = plat::InstanceLock::State::Acquired;
        QString folder;
        void ExchangeLinkConfigs() override
        {
            FakeParts::ExchangeLinkConfigs();
            seen = plat::InstanceLock::ForFolder(kProgramName, folder)->GetState();
        }
    } parts;
    parts.folder = env.Home();
    EXPECT_EQ(StartWith(parts, {}), 7);
    EXPECT_EQ(parts.seen, plat::InstanceLock::State::HeldElsewhere);
    EXPECT_TRUE(plat::InstanceLock::ForFolder(kProgramName, env.Home())->Held());
}
