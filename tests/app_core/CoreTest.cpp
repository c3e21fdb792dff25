/*
 * Runs C_RJCore through construction, ModuleInit, ModuleRun, ModuleShut and destruction with fake
 * parts in place of the real scheduler, dispatcher and update action. The fakes write their calls
 * into one shared Journal, and a test compares its list with the exact sequence it expects,
 * clearing it between phases. Other tests look at the core's effects outside the fakes: the log
 * file, the planned backup time, leftovers of a killed restore, and the exit code of the event
 * loop. The core deletes the fakes it was handed, so the Journal has to outlive the core.
 */
#include "app_core/Core.h"
#include "base/Command.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Reporting.h"
#include "core/CoreParts.h"
#include "core/Dispatch.h"
#include "core/Scheduler.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"
#include "link/ConnectTCP.h"
#include "support/FakeClock.h"
#include "support/TempEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Everything the fakes see, in order.
struct Journal {
    // One list for all the fakes, so that the order between calls on different objects can be
    // checked too.
    QStringList calls;
};

// The destructor writes to the journal as well, which is how a test sees when, and in what order,
// the core deletes its parts.
class FakeScheduler : public I_RJScheduler {
public:
    explicit FakeScheduler(Journal& j) : m_j(j) {}
    ~FakeScheduler() override { m_j.calls << "delete scheduler"; }
    void ConnectionReceive(const quint8*, quint32) override {}
    void ConnectionEvent(E_RJConnectState state) override
    {
        m_j.calls << QStringLiteral("scheduler event %1").arg(int(state));
    }
    bool SendCommand(I_RJCommand* command) override
    {
        m_j.calls << QStringLiteral("scheduler send %1").arg(command->GetId());
        return true;
    }
    void ActionFinished(quint32) override {}
    // Fails on a null link or dispatcher, and keeps both pointers so that a test can compare them
    // with the core's own objects.
    bool Init(I_RJConnect* link, I_RJDispatch* dispatch) override
    {
        m_j.calls << "scheduler init";
        initLink = link;
        initDispatch = dispatch;
        return link && dispatch;
    }
    void Start() override { m_j.calls << "scheduler start"; }
    bool Shut() override
    {
        m_j.calls << "scheduler shut";
        return true;
    }
    bool IsRunning(quint32) override { return false; }

    I_RJConnect* initLink = nullptr;
    I_RJDispatch* initDispatch = nullptr;

private:
    Journal& m_j;
};

class FakeDispatch : public I_RJDispatch {
public:
    explicit FakeDispatch(Journal& j) : m_j(j) {}
    ~FakeDispatch() override { m_j.calls << "delete dispatch"; }
    bool SetOwner(I_RJScheduler*) override
    {
        m_j.calls << "dispatch owner";
        return true;
    }
    // Registrations go to a list of their own and not to the journal, so the journal comparisons
    // say nothing about when they happen.
    void RegisterAction(quint32 id, I_RJAction* prototype) override
    {
        registered << id;
        // The fake prototype's address is the id it was made for, so this catches a prototype
        // registered under another command's id.
        EXPECT_EQ(quintptr(prototype), quintptr(id));
    }
    quint32 Dispatch(I_RJCommand*) override { return 0; }
    void CancelAction(quint32, qint32) override {}
    void ActionEnded(quint32) override {}
    bool Clear() override
    {
        m_j.calls << "dispatch clear";
        return true;
    }
    void Refresh(quint32) override {}
    std::vector<quint32> WaitForActions(int) override { return {}; }

    QList<quint32> registered;

private:
    Journal& m_j;
};

class FakeUpdate : public I_RJUpdateAction {
public:
    explicit FakeUpdate(Journal& j) : m_j(j) {}
    ~FakeUpdate() override { m_j.calls << "delete update"; }
    void InitChecker() override { m_j.calls << "update init"; }
    void SetAutoUpdate(bool on, int minutes) override
    {
        // The flag prints as 1 or 0: switching on with 180 minutes gives "update auto 1 180",
        // switching off "update auto 0 0".
        m_j.calls << QStringLiteral("update auto %1 %2").arg(on).arg(minutes);
    }
    void CheckNow() override { m_j.calls << "update check"; }

private:
    Journal& m_j;
};

// Records what the core asks of its parts. Prototypes are never touched by
// the fake dispatcher: each is the command id dressed as a pointer.
class FakeParts : public I_RJCoreParts {
public:
    // With engine false, the update action, the scheduler and the dispatcher all come back null,
    // while the requests are still journalled.
    explicit FakeParts(Journal& j, bool engine = true) : m_j(j), m_engine(engine) {}
    I_RJUpdateAction* NewUpdateAction() override
    {
        m_j.calls << "new update";
        return m_engine ? new FakeUpdate(m_j) : nullptr;
    }
    // Made at the first request and handed out again afterwards. The pointer kept here dangles
    // once the core has deleted the scheduler.
    I_RJScheduler* Scheduler() override
    {
        m_j.calls << "scheduler";
        if (m_engine && !scheduler)
            scheduler = new FakeScheduler(m_j);
        return scheduler;
    }
    // Unlike Scheduler(), this makes a new object at each call; `dispatch` points to the latest
    // one.
    I_RJDispatch* NewDispatch() override
    {
        m_j.calls << "new dispatch";
        if (m_engine)
            dispatch = new FakeDispatch(m_j);
        return dispatch;
    }
    void FillRunTables(I_RJScheduler* s) override
    {
        m_j.calls << "tables";
        EXPECT_EQ(s, scheduler);
    }
    I_RJAction* NewPrototype(quint32 id) override { return reinterpret_cast<I_RJAction*>(quintptr(id)); }
    // Starts nothing: it notes the two arguments as one entry and gives the answer the test chose
    // in installResult.
    bool InstallUpdate(const QString& guiExe, const QString& guiName) override
    {
        installs << (QStringList() << guiExe << guiName);
        return installResult;
    }

    FakeScheduler* scheduler = nullptr;
    FakeDispatch* dispatch = nullptr;
    QList<QStringList> installs;
    bool installResult = false;

private:
    Journal& m_j;
    bool m_engine;
};

QString CoreLog(const TempEnv& env)
{
    return QString::fromUtf8(ReadAll(env.Home() + QStringLiteral("Log/Core.log")));
}

} // namespace

// A test's core is a local variable and so is destroyed before these members, which lets the
// fakes' destructors still write to the journal.
class CoreTest : public TempEnvTest {
protected:
    // The core with recording parts; `parts` stays valid while the core lives.
    std::unique_ptr<C_RJCore> MakeCore(bool engine = true)
    {
        auto owned = std::make_unique<FakeParts>(journal, engine);
        // Taken before the move, which leaves `owned` empty; the core owns the parts from then on.
        parts = owned.get();
        return std::make_unique<C_RJCore>(nullptr, std::move(owned));
    }

    Journal journal;
    FakeParts* parts = nullptr;
};

TEST_F(CoreTest, InitBuildsEngineAndRegistersItsPrototypesInOrder)
{
    auto core = MakeCore();
    // The core registers itself and provides the application centre in its constructor, before
    // ModuleInit is called.
    EXPECT_EQ(GetCoreState(), core.get());
    ASSERT_NE(GetAppCenter(), nullptr);
    EXPECT_EQ(GetAppCenter()->GetExeName(), "Solvanta");
    EXPECT_TRUE(GetAppCenter()->GetLogUrl().startsWith("https://"));
    EXPECT_TRUE(GetAppCenter()->GetLogUrl().endsWith("/debug.php"));
    EXPECT_EQ(GetAppCenter()->GetCrashUrl(), GetAppCenter()->GetLogUrl());
    EXPECT_TRUE(GetAppCenter()->GetUpdateUrl().endsWith("/current_c.cgi"));

    C_RJLaunchEvent launch(5);
    EXPECT_TRUE(core->ModuleInit(&launch));
    EXPECT_EQ(GetAppCenter()->GetConfig(), &core->GetConfig());
    // The whole list is compared, so an extra, missing or displaced call fails. Automatic updates
    // start switched on, with 180 minutes.
    EXPECT_EQ(journal.calls, (QStringList{"new update", "update init", "update auto 1 180", "scheduler",
                                          "new dispatch", "tables"}));
    // The order is part of the check and is not ascending: 21 comes before 8, and 34 before 33.
    const QList<quint32> order = {1, 2, 4, 5, 6, 10, 11, 21, 8, 9, 7, 20, 26, 28, 30, 34, 33, 35, 20001, 40, 42};
    EXPECT_EQ(parts->dispatch->registered, order);
    EXPECT_TRUE(core->GetConfig().FileName().endsWith("config.cfg"));
}

TEST_F(CoreTest, InProcessLinkRunsAndShutsInOrder)
{
    auto core = MakeCore();
    C_RJLaunchEvent launch(5);
    core->ModuleInit(&launch);
    auto* config = C_RJCore::GetConnectConfig();
    ASSERT_NE(config, nullptr);
    // Launch code 5 selects the in-process link; the TCP test below uses 7.
    EXPECT_EQ(config->GetType(), CONNECT_TYPE_EMPTY);
    EXPECT_EQ(config->GetReceiver(), static_cast<I_RJConnectReceive*>(parts->scheduler));
    EXPECT_NE(dynamic_cast<C_RJConnectEmpty*>(core->GetLink()), nullptr);

    // Drops the calls made by ModuleInit, so that the next comparison covers ModuleRun alone.
    journal.calls.clear();
    EXPECT_EQ(core->ModuleRun(), 0);
    // Without a GUI the core's own configuration stays: its link reports to the scheduler.
    EXPECT_EQ(journal.calls, (QStringList{"dispatch owner", "scheduler init", "scheduler event 4",
                                          "scheduler event 0", "scheduler start"}));
    // The scheduler must get the very link and dispatcher the core holds, not others of the same
    // kind.
    EXPECT_EQ(parts->scheduler->initLink, core->GetLink());
    EXPECT_EQ(parts->scheduler->initDispatch, parts->dispatch);

    journal.calls.clear();
    EXPECT_TRUE(core->ModuleShut());
    // Automatic updates are switched off first, and the scheduler is shut before the dispatcher is
    // cleared. No deletion appears here: the objects survive ModuleShut until the core itself
    // goes.
    EXPECT_EQ(journal.calls, (QStringList{"update auto 0 0", "scheduler shut", "dispatch clear"}));
    journal.calls.clear();
    core.reset();
    EXPECT_EQ(journal.calls, (QStringList{"delete scheduler", "delete dispatch", "delete update"}));
    // The global accessors must return null after the core is destroyed, rather than a pointer to
    // the dead object.
    EXPECT_EQ(GetCoreState(), nullptr);
    EXPECT_EQ(C_RJCore::GetConnectConfig(), nullptr);
}

TEST_F(CoreTest, OtherLaunchCodeServesTcpAndAnnouncesClosing)
{
    auto core = MakeCore();
    C_RJLaunchEvent launch(7);
    core->ModuleInit(&launch);
    // The cast gives null for a configuration of another type, so the next line also checks that a
    // TCP one was chosen.
    auto* config = dynamic_cast<C_RJConnectConfigTCP*>(C_RJCore::GetConnectConfig());
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetMode(), C_RJConnectConfigTCP::MODE_SERVER);
    EXPECT_EQ(config->GetHost(), "127.0.0.1");
    EXPECT_EQ(config->GetPort(), 17117);
    EXPECT_EQ(config->GetReceiver(), static_cast<I_RJConnectReceive*>(parts->scheduler));
    EXPECT_NE(dynamic_cast<C_RJConnectTCP*>(core->GetLink()), nullptr);

    journal.calls.clear();
    core->ModuleRun();
    // A TCP link end is connected by the scheduler once it reports Initialised.
    EXPECT_EQ(journal.calls, (QStringList{"dispatch owner", "scheduler init", "scheduler event 4",
                                          "scheduler start"}));
    journal.calls.clear();
    core->ModuleShut();
    // The first four calls are compared and later ones are left open. Command 32 has to go out
    // before the scheduler is shut, while it can still be sent.
    EXPECT_EQ(journal.calls.mid(0, 4),
              (QStringList{"update auto 0 0", "scheduler send 32", "scheduler shut", "dispatch clear"}));
}

// The parts return null for the engine objects, and the whole life of the core, an update check
// included, must still pass without touching them.
TEST_F(CoreTest, WithoutEngineObjectsEverythingStaysNull)
{
    auto core = std::make_unique<C_RJCore>(nullptr, std::make_unique<FakeParts>(journal, false));
    C_RJLaunchEvent launch(5);
    EXPECT_TRUE(core->ModuleInit(&launch));
    EXPECT_EQ(core->GetSchedulerObject(), nullptr);
    EXPECT_EQ(C_RJCore::GetConnectConfig()->GetReceiver(), nullptr);
    core->CheckUpdateNow();
    EXPECT_EQ(core->ModuleRun(), 0);
    EXPECT_TRUE(core->ModuleShut());
}

TEST_F(CoreTest, StartLineOnlyAtLevelTwoOrMore)
{
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        // The log is removed for each level, so a line found in it cannot come from the previous
        // round.
        QFile::remove(env.Home() + QStringLiteral("Log/Core.log"));
        auto core = MakeCore();
        // Set after the core is made, since that provides the centre, and before ModuleInit, so
        // that the level holds during the start.
        GetAppCenter()->GetReportManager()->SetLevel(level);
        C_RJLaunchEvent launch(5);
        core->ModuleInit(&launch);
        EXPECT_EQ(CoreLog(env).contains("Starting RJBack version 4.0.6.1199"), level >= 2);
    }
}

TEST_F(CoreTest, CheckUpdateNowOnlyOnceTheUpdateActionExists)
{
    auto core = MakeCore();
    // No update action exists before ModuleInit, so the request must be dropped without a crash,
    // and not kept for later: the count below is 1, not 2.
    core->CheckUpdateNow();
    EXPECT_FALSE(journal.calls.contains("update check"));
    C_RJLaunchEvent launch(5);
    core->ModuleInit(&launch);
    core->CheckUpdateNow();
    EXPECT_EQ(journal.calls.count("update check"), 1);
}

TEST_F(CoreTest, ComputeNextBackupTakesMinutesFromCronConfig)
{
    // The clock stands still, so the planned time can be compared exactly instead of within a
    // margin.
    FakeClock clock;
    auto core = MakeCore();
    const QDateTime now = clock.Now();
    struct Case {
        const char* setting;
        qint64 minutes;   // -1: no time planned
    };
    // The sign is dropped and the number is taken modulo 2^32: 4294967386 is 4294967296 + 90 and
    // gives 90. The magnitude of -2147483648 does not fit a signed 32-bit integer, hence the
    // 64-bit minutes. Text that is no number counts as 0, which plans the backup for now, whereas
    // an empty setting plans none.
    const Case cases[] = {
        {"", -1},       {"90", 90},   {"-90", 90}, {"4294967386", 90}, {"-2147483648", 2147483648LL},
        {"abc", 0},     {"0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        core->GetConfig().Set(QStringLiteral("cron_config"), QString::fromLatin1(c.setting));
        // A time from before, one day ahead, shows whether the computation really replaces it, or
        // clears it for the empty setting.
        core->SetNextBackupTime(now.addDays(1));
        ComputeNextBackup();
        if (c.minutes < 0)
            EXPECT_FALSE(core->NextBackupTime().isValid());
        else
            EXPECT_EQ(core->NextBackupTime(), now.addSecs(c.minutes * 60));
    }
}

// A restore killed between staging new content and putting it over its place
// leaves beside it the staged file, or the staging folder of an address book
// with the file in it; the next start removes that, and only that.
TEST_F(CoreTest, TheStartRemovesWhatAKilledRestoreStaged)
{
    const struct {
        const char* name;
        QStringList mode;
        QString target; // the name restored over
        QString within; // the staged content's path below what is left
        const char* removed;
    } cases[] = {
        {"a restored file", {}, QString::fromUtf8("\xc3\xa9t\xc3\xa9.txt"), "", "Fichier"},
        {"an address book", {"--book"}, "abook.mab", "/abook.mab", "Dossier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = env.Path(QString::fromLatin1(c.name) + "/");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString& name = c.target;
        const QString target = folder + name;
        WriteAll(target, "before");
        QProcess probe;
        probe.start(QStringLiteral(SOLVANTA_STAGE_PROBE), c.mode + QStringList({target, QStringLiteral("after")}));
        // The probe prints its line after staging is done and then blocks on its input, so the
        // kill falls between staging and putting in place.
        ASSERT_TRUE(probe.waitForReadyRead(30000)) << probe.readAllStandardError().toStdString();
        ASSERT_EQ(probe.readLine(), "staged\n");
        // SIGKILL cannot be caught, so no destructor in the probe gets to clean up what it staged.
        ASSERT_EQ(::kill(pid_t(probe.processId()), SIGKILL), 0);
        ASSERT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);
        // Reads the folder anew at each call, hidden entries included, so that a leftover with a
        // dot name is not missed.
        const auto names = [&] {
            return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        QStringList left = names();
        // Exactly the target and one staged entry; with the target's name taken out, left[0] is
        // the staged one.
        ASSERT_EQ(left.size(), 2);
        ASSERT_EQ(left.removeAll(name), 1);
        const QString staged = folder + left[0];
        EXPECT_EQ(ReadAll(staged + c.within), "after");
        EXPECT_EQ(ReadAll(target), "before");

        auto core = MakeCore();
        C_RJLaunchEvent launch(5);
        ASSERT_TRUE(core->ModuleInit(&launch));
        EXPECT_EQ(names(), QStringList({name}));
        EXPECT_EQ(ReadAll(target), "before");
        // The record of staged items must go too, not just the items it names.
        EXPECT_FALSE(QFile::exists(env.Home() + "staged.lst"));
        EXPECT_TRUE(CoreLog(env).contains(QString::fromLatin1(c.removed)
                                          + " d'une restauration interrompue supprime : " + staged));
    }
}

// Without the account or its keys (settings reset with them) the program is
// provisioned again as at its first start, with the service's pair, whatever
// user files a former provisioning left.
TEST_F(CoreTest, UserInstalledNeedsAllFiveCertificateFilesAndTheAccount)
{
    auto core = MakeCore();
    const QString program = GetAppCenter()->GetInstallPath();
    const QString user = GetAppCenter()->GetUserDataPath();
    C_RJConfigFile& settings = core->GetConfig();
    // The settings are complete from the start, so the first refusals below are due to the missing
    // files alone.
    for (const char* key : {"serial", "clef1", "clef2"})
        settings.Set(QLatin1String(key), QStringLiteral("x"));
    for (const char* name : {"service_pub.pem", "service_priv.pem", "cacert.pem"})
        WriteAll(program + QLatin1String(name), "x");
    EXPECT_FALSE(core->IsUserInstalled());
    WriteAll(user + QStringLiteral("user_pub.pem"), "x");
    EXPECT_FALSE(core->IsUserInstalled());
    WriteAll(user + QStringLiteral("user_priv.pem"), "x");
    EXPECT_TRUE(core->IsUserInstalled());
    // One entry at a time is emptied and then put back, so each refusal is down to that entry.
    for (const char* key : {"serial", "clef1", "clef2"}) {
        settings.Set(QLatin1String(key), QString());
        EXPECT_FALSE(core->IsUserInstalled()) << key;
        settings.Set(QLatin1String(key), QStringLiteral("x"));
    }
}

TEST_F(CoreTest, UpdateInstallerQuitsOnlyWhenTheInstallerStarted)
{
    FakeClock clock;
    int argc = 1;
    char name[] = "core";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    auto core = MakeCore();

    struct Case {
        bool withGui;
        bool started;
        // The executable and name InstallUpdate should receive; without a GUI they are a single
        // space and an empty string.
        QStringList fields;
        int exitCode;
    };
    const Case cases[] = {
        {false, true, {" ", ""}, 0},
        {true, true, {"Solvanta", "Solvanta"}, 0},
        {true, false, {"Solvanta", "Solvanta"}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withGui);
        parts->installs.clear();
        parts->installResult = c.started;
        // The quit is queued to the loop; a loop still running well after the
        // hand-off ends with a code of our own.
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(5); });
        // Runs once exec() has entered its loop; a quit asked for before that would have no
        // effect.
        QTimer::singleShot(0, [&c, &stillRunning, &core] {
            core->RunUpdateInstaller(c.withGui);
            stillRunning.start(500);
        });
        // 0 means the core ended the loop itself; 5 means the timer did, 500 ms after the call,
        // because the core had not quit.
        EXPECT_EQ(app.exec(), c.exitCode);
        stillRunning.stop();
        EXPECT_EQ(parts->installs, QList<QStringList>{c.fields});
    }
    EXPECT_TRUE(CoreLog(env).contains("-Error-RunUpdateInstaller() > installer not started"));
}
