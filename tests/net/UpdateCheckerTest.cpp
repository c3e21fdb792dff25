// The update checker against the service stand-in: the check request and its
// markers, the version test, fetching and installing files, the callbacks of
// an update, and the periodic thread in virtual time.
#include "UpdateFixture.h"

#include "base/InstallHandoff.h"
#include "platform/Launcher.h"
#include "support/FakeClock.h"
#include "support/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <thread>

namespace {

using UpdateCheck = UpdateFixture;
using UpdateInstall = UpdateFixture;
using UpdateRun = UpdateFixture;

// Polls every 5 ms on the calling thread and tests the condition before the time, so a condition
// that already holds returns true without a sleep. QElapsedTimer counts real time, so the 20 s
// limit also holds in the tests that run under a FakeClock.
bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

TEST_F(UpdateCheck, PostsTheReleaseAndLoginAndReadsTheList)
{
    service().update().Setting("url_stats", "{base}/cgi/stats.cgi");
    service().update().Setting("clef1", "k-77a1c0");
    Offer("Solvanta", "new program");
    EXPECT_TRUE(Upgrade().CheckUpdate());

    const auto requests = service().log().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "rel=KTPR7HV4_0_0&login=TEST0001");
    // Python's strict form parser reads exactly the two fields.
    const QString parse = QStringLiteral("import urllib.parse,sys;print(urllib.parse.parse_qsl(sys.stdin.read(),"
                                         "keep_blank_values=True,strict_parsing=True))");
    EXPECT_EQ(RunProgram(PythonProgram(), {QStringLiteral("-c"), parse}, QByteArray::fromStdString(requests[0].body))
                  .out.trimmed(),
              "[('rel', 'KTPR7HV4_0_0'), ('login', 'TEST0001')]");
    ASSERT_EQ(service().update().Checks().size(), 1u);
    EXPECT_EQ(service().update().Checks()[0].login, "TEST0001");

    // The settings were applied and saved enciphered; the key never reaches the log.
    EXPECT_EQ(store.Get(QStringLiteral("url_stats")), QString::fromStdString(Url("/cgi/stats.cgi")));
    // A second config object reads the file back from disk, so the test proves the saving and not
    // just the values held in `store`.
    C_RJConfigFile saved(Program() + QStringLiteral("config.cfg"));
    ASSERT_TRUE(saved.Load(true));
    EXPECT_EQ(saved.Get(QStringLiteral("clef1")), QStringLiteral("k-77a1c0"));
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("upgrade config clef1=***")));
    EXPECT_FALSE(CoreLog().contains(QStringLiteral("k-77a1c0")));
}

// The two markers differ in how long they last: noexeupdate blocks check after check and stays on
// disk, while NoUpdateNextTime blocks one check and is removed by it.
TEST_F(UpdateCheck, MarkerFilesBlockChecks)
{
    Offer("Solvanta", "new program");
    WriteAll(Program() + QStringLiteral("noexeupdate"), "");
    EXPECT_FALSE(Upgrade().CheckUpdate());
    EXPECT_FALSE(Upgrade().CheckUpdate());
    EXPECT_TRUE(QFile::exists(Program() + QStringLiteral("noexeupdate")));
    QFile::remove(Program() + QStringLiteral("noexeupdate"));

    WriteAll(Program() + QStringLiteral("NoUpdateNextTime"), "");
    EXPECT_FALSE(Upgrade().CheckUpdate());
    EXPECT_FALSE(QFile::exists(Program() + QStringLiteral("NoUpdateNextTime")));
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("NoUpdateNextTime found, no update this time")));
    // With both markers gone the same offer counts again. This is the fourth check, after two
    // under noexeupdate and one under NoUpdateNextTime, hence the 4 requests expected below.
    EXPECT_TRUE(Upgrade().CheckUpdate());
    // Every check asked the service all the same.
    EXPECT_EQ(Requests("/current_c.cgi"), 4);
}

TEST_F(UpdateCheck, AnEmptyLoginStillLearnsTheSettingsButInstallsNothing)
{
    store.Set(QStringLiteral("login"), QString());
    service().update().Setting("url_cgi_gonogo", "{base}/cgi/gonogo.cgi");
    Offer("Solvanta", "new program");
    // Settings in the reply are taken over even when the login is empty, but the offered file is
    // dropped: the callbacks report "begin 0" and the file's address is not requested.
    EXPECT_FALSE(Upgrade().Update());
    EXPECT_EQ(service().log().Requests().at(0).body, "rel=KTPR7HV4_0_0&login=");
    EXPECT_EQ(store.Get(QStringLiteral("url_cgi_gonogo")), QString::fromStdString(Url("/cgi/gonogo.cgi")));
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("C_RJUpgrade::CheckUpdate() : no login, no update !")));
    EXPECT_EQ(Upgrade().Calls(), QStringList({"begin 0", "end 0"}));
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 0);
}

TEST_F(UpdateCheck, AFailedTransferChangesAndSavesNothing)
{
    service().update().Setting("url_stats", "{base}/cgi/stats.cgi");
    Offer("Solvanta", "new program");
    // One request to the check address is answered with status 500, so neither the setting nor the
    // offer of this reply may be used.
    service().faults().Add({svc::Fault::Kind::Status, "/current_c.cgi", 1, 500});
    EXPECT_FALSE(Upgrade().CheckUpdate());
    // SetUp blanked url_stats, so an empty value here means the setting was not applied. The
    // missing config.cfg shows that nothing was written either.
    EXPECT_EQ(store.Get(QStringLiteral("url_stats")), QString());
    EXPECT_FALSE(QFile::exists(Program() + QStringLiteral("config.cfg")));
}

// Two checks run on the same updater before anything is fetched. The second must replace the list
// of the first: if entries piled up, "a" would still be downloaded although the service no longer
// offers it.
TEST_F(UpdateCheck, AWithdrawnFileIsNotFetchedByTheNextCheck)
{
    Offer("a", "first");
    Offer("b", "second");
    ASSERT_TRUE(Upgrade().CheckUpdate());
    service().update().Clear();
    Offer("b", "second, again");
    ASSERT_TRUE(Upgrade().CheckUpdate());
    EXPECT_TRUE(Upgrade().InternalUpdate());
    EXPECT_EQ(Requests("/updates/a.gz"), 0);
    EXPECT_EQ(ReadAll(Work() + "b"), "second, again");
}

TEST_F(UpdateCheck, ARefusedEntryOrAddressInstallsNothing)
{
    Offer("Solvanta", "new program");
    service().update().Raw("Solvanta=" + service().update().Crc("Solvanta") + "={base}/updates/Solvanta.gz\n"
                           "lib/x.so=$00000000={base}/updates/Solvanta.gz\n");
    EXPECT_FALSE(Upgrade().Update());
    EXPECT_EQ(Upgrade().Calls(), QStringList({"begin 0", "end 0"}));
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("-Error-C_RJUpgrade::CheckUpdate() > refused update entry lib/x.so")));
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 0);

    // An update address without TLS is not even asked.
    center->SetUpdateUrl("http://127.0.0.1:" + QString::number(service().Port()) + "/current_c.cgi");
    EXPECT_FALSE(Upgrade().CheckUpdate());
    // The one request counted is that of the Update() above; the check with the plain http address
    // added none.
    EXPECT_EQ(Requests("/current_c.cgi"), 1);
}

// Without a config the run stops before the callbacks, unlike a run with an empty login or an
// empty list, which still reports "begin 0" and "end 0".
TEST_F(UpdateCheck, WithoutSettingsNothingIsSentAndNoCallbackCalled)
{
    center->SetConfig(nullptr);
    EXPECT_FALSE(Upgrade().CheckUpdate());
    EXPECT_FALSE(Upgrade().Update());
    EXPECT_TRUE(Upgrade().Calls().isEmpty());
    EXPECT_EQ(service().log().Count(), 0u);
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("-Error-C_RJUpgrade::Init() > AppCenter has no config")));
}

TEST_F(UpdateCheck, IsNewVersionComparesTheInstalledCopyOnly)
{
    // Init is called by hand because this test asks isnewversion directly, with no check before
    // it.
    ASSERT_TRUE(Upgrade().Init());
    const QByteArray bytes = "installed bytes";
    const QString crc = CrcText(bytes);
    // The CRC must hold at least one letter among its hex digits. With digits alone the lower-case
    // row would equal the upper-case one and would test nothing.
    ASSERT_NE(crc.toLower().mid(1), crc.mid(1));
    struct Case {
        const char* what;
        QString copy;          // where the file lies ("" for nowhere)
        QString announced;
        bool expected;
    };
    // Each row places at most one copy and asks whether the announced CRC means an update. Copies
    // in the work or Installer folder do not count as installed for a plain name, so they give
    // true even with an equal CRC. The comparison minds case, so lower-case hex counts as
    // different. A CRC without its $ is not compared at all: it gives false and the "Bad Param"
    // line checked after the loop.
    const Case cases[] = {
        {"equal program copy", Program() + "prog", crc, false},
        {"equal copy waiting in the work folder", Work() + "prog", crc, true},
        {"other CRC", Program() + "prog", "$00000000", true},
        {"CRC without $", Program() + "prog", crc.mid(1), false},
        {"no copy", QString(), crc, true},
        {"lower-case hex", Program() + "prog", crc.toLower(), true},
        {"installer copy", Installer() + "prog", crc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three places are emptied first, so a copy left by the row before cannot decide this
        // one.
        QFile::remove(Program() + "prog");
        QDir(Work()).removeRecursively();
        QFile::remove(Installer() + "prog");
        if (!c.copy.isEmpty())
            WriteAll(c.copy, bytes);
        EXPECT_EQ(Upgrade().isnewversion(QStringLiteral("prog"), c.announced), c.expected);
    }
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("-Error-C_RJUpgrade::isnewversion() > Bad Param")));

    // An installer file's copy lies in the Installer folder, whatever the case of its folder part.
    WriteAll(Installer() + "RJInstaller", bytes);
    EXPECT_FALSE(Upgrade().isnewversion(QStringLiteral("INSTALLER/RJInstaller"), crc));
}

TEST_F(UpdateInstall, GoodFilesLandInThePrivateWorkFolder)
{
    // The different last bytes make a download or an unpacking that stops early show up in the
    // comparison.
    Offer("Solvanta", QByteArray(300000, 'p') + "end");
    Offer("readme.txt", "notes");
    ASSERT_TRUE(Upgrade().CheckUpdate());
    // CheckUpdate and InternalUpdate are called one after the other, without Update around them,
    // so the work folder can be looked at straight after the fetch.
    ASSERT_TRUE(Upgrade().InternalUpdate());
    EXPECT_EQ(ReadAll(Work() + "Solvanta"), QByteArray(300000, 'p') + "end");
    EXPECT_EQ(PythonCrc(Work() + "Solvanta"), QString::fromStdString(service().update().Crc("Solvanta")));
    EXPECT_EQ(ReadAll(Work() + "readme.txt"), "notes");
    // Hidden files are listed too, so a leftover temporary or packed file would make the
    // comparison fail. The sort minds case, which puts "Solvanta" before "readme.txt".
    QStringList fetched = QDir(Work()).entryList(QDir::Files | QDir::Hidden);
    fetched.sort();
    EXPECT_EQ(fetched, QStringList({"Solvanta", "readme.txt"}));
    EXPECT_EQ(ModeOf(Work()), "700");
    EXPECT_EQ(ModeOf(Work() + "Solvanta"), "600");
    // The installer is handed exactly these, with the CRC they were checked against.
    EXPECT_EQ(ReadAll(Installer() + kInstallListFile),
              QByteArray::fromStdString(service().update().Crc("Solvanta") + " Solvanta\n"
                                        + service().update().Crc("readme.txt") + " readme.txt\n"));
    // Fetched copies are not installed: the update is still to come.
    EXPECT_TRUE(Upgrade().CheckUpdate());
}

TEST_F(UpdateInstall, FailedFilesRemoveTheWorkFolderAndBothAttemptsRun)
{
    struct Case {
        const char* what;
        std::function<void(svc::ServiceStandIn&)> damage;
        const char* logged;
        int firstRequests;   // of "/updates/a.gz" over both attempts
    };
    // Update makes two attempts. A 404 is asked for three times in each, which gives 6 requests. A
    // truncated or wrongly announced file arrives without a transfer error and fails only when
    // unpacked or checked, so it is asked for once per attempt, which gives 2.
    const Case cases[] = {
        {"404", [](svc::ServiceStandIn& s) { s.faults().Add({svc::Fault::Kind::Status, "/updates/a.gz", -1, 404}); },
         "-Error-C_RJUpgrade::InternalUpdate() > request error (", 6},
        {"truncated gzip", [](svc::ServiceStandIn& s) { ASSERT_TRUE(s.update().Truncate("a", 20)); },
         "-Error-C_RJUpgrade::InternalUpdate() > unzip error (", 2},
        {"wrong CRC",
         [](svc::ServiceStandIn& s) {
             // Only the CRC announced for "a" is wrong; "b" keeps its true one, so the failure can
             // be pinned on a single file.
             s.update().Raw("a=$12345678={base}/updates/a.gz\nb=" + s.update().Crc("b") + "={base}/updates/b.gz\n");
         },
         "-Error-C_RJUpgrade::InternalUpdate() > bad CRC (", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service().update().Clear();
        service().faults().Clear();
        service().log().Clear();
        // The log is removed for each row, so the messages looked for below cannot come from an
        // earlier row.
        QFile::remove(Program() + "Log/Core.log");
        Offer("a", QByteArray(5000, 'a'));
        Offer("b", "second file");
        // The damage comes after the offers because it works on them: Truncate needs the stored
        // "a", and Raw asks for the CRC of "b".
        c.damage(service());
        // A new updater for each row starts with an empty list of calls.
        RecordingUpgrade upgrade;
        EXPECT_FALSE(upgrade.Update());
        // Told once, after both attempts.
        EXPECT_EQ(upgrade.Calls(), QStringList({"begin 1", "end 0"}));
        EXPECT_EQ(Requests("/updates/a.gz"), c.firstRequests);
        // The good file is requested once in each attempt, so the failure of "a" does not keep "b"
        // from being fetched.
        EXPECT_EQ(Requests("/updates/b.gz"), 2);
        EXPECT_FALSE(QFileInfo::exists(Work()));
        EXPECT_TRUE(CoreLog().contains(QLatin1String(c.logged)));
        EXPECT_TRUE(CoreLog().contains(QStringLiteral("-Error-C_RJUpgrade::Update() > Cannot Update !")));
    }
}

TEST_F(UpdateInstall, InstallerFilesReplaceTheInstalledInstaller)
{
    // The old content is longer than the new, so an overwrite in place that did not shorten the
    // file would leave a visible tail.
    WriteAll(Installer() + "RJInstaller", "old installer, somewhat longer");
    // These bits are 705. The test expects 700 afterwards, so the new installer must not take over
    // the access others had to the old one.
    QFile::setPermissions(Installer() + "RJInstaller", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                           | QFile::ReadOther | QFile::ExeOther);
    Offer("INSTALLER/RJInstaller", "new installer");
    EXPECT_TRUE(Upgrade().Update());
    EXPECT_EQ(ReadAll(Installer() + "RJInstaller"), "new installer");
    EXPECT_EQ(ModeOf(Installer() + "RJInstaller"), "700");
    // The file is moved out of the work folder into the Installer folder, and the folder part of
    // its listed name does not turn into a folder of its own under the program folder.
    EXPECT_FALSE(QFileInfo::exists(Work() + "INSTALLER/RJInstaller"));
    EXPECT_FALSE(QFileInfo::exists(Program() + "INSTALLER/RJInstaller"));
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("C_RJUpgrade::InternalUpdate() rjinstaller.exe copied")));
    EXPECT_EQ(Upgrade().Calls(), QStringList({"begin 1", "end 1"}));
}

TEST_F(UpdateInstall, ASetupProgramStartsFromAPrivateFolderAndEndsTheProgram)
{
    // The system's start, recorded: what was not started leaves no marker later.
    class Recording : public plat::Launcher {
    public:
        bool Start(const QString& program, const QStringList& arguments, const QString& workingDir) override
        {
            // The name is noted before the start, so an attempt that fails is recorded as well.
            started << QFileInfo(program).fileName();
            return QProcess::startDetached(program, arguments, workingDir);
        }
        QStringList started;
    } recording;
    // The launcher is a local object, so it must be taken out again with SetLauncher(nullptr)
    // before the test ends; a later start would otherwise go through a dead pointer.
    plat::SetLauncher(&recording);
    Offer("setup_fake.exe", ReadAll(UpdateFixtureFile("setup_fake.exe")));
    // The same program under a name that differs in its first letter alone. It is fetched like the
    // other one but must be treated as an ordinary file.
    Offer("Setup_fake.exe", ReadAll(UpdateFixtureFile("setup_fake.exe")));
    EXPECT_TRUE(Upgrade().Update());
    plat::SetLauncher(nullptr);
    const auto marker = WaitForStartMarker(Program() + "started-setup_fake.exe");
    EXPECT_EQ(marker.value("argc"), "2");
    EXPECT_EQ(marker.values("arg"), QStringList({"/Path:" + Program(), "/Silent"}));
    const QString folder = marker.value("cwd");
    // The started program reports its folder with symbolic links resolved, so the temporary folder
    // is made canonical before the two are compared.
    EXPECT_TRUE(folder.startsWith(QDir(env.Path("tmp")).canonicalPath() + "/")) << folder.toStdString();
    EXPECT_EQ(ModeOf(folder), "700");
    EXPECT_EQ(ModeOf(folder + "/setup_fake.exe"), "700");
    EXPECT_EQ(ExitRequests(), QList<int>({0}));
    // Only the exact case counts as a setup program.
    ASSERT_EQ(recording.started, QStringList({"setup_fake.exe"}));
    EXPECT_FALSE(QFileInfo::exists(Program() + "started-Setup_fake.exe"));
}

// When the launcher reports failure, no exit may be requested: the running program would end with
// no setup to take over from it.
TEST_F(UpdateInstall, ASetupThatCannotStartFailsTheInstall)
{
    class Refusing : public plat::Launcher {
    public:
        bool Start(const QString&, const QStringList&, const QString&) override { return false; }
    } refusing;
    plat::SetLauncher(&refusing);
    Offer("setup_fake.exe", ReadAll(UpdateFixtureFile("setup_fake.exe")));
    EXPECT_FALSE(Upgrade().Update());
    plat::SetLauncher(nullptr);
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("-Error-C_RJUpgrade::InternalUpdate() Can't launch the setup")));
    EXPECT_TRUE(ExitRequests().isEmpty());
    EXPECT_EQ(Upgrade().Calls(), QStringList({"begin 1", "end 0"}));
}

// The start of a setup ends the program: it comes only after every file was
// checked, and only when the setup really started.
TEST_F(UpdateInstall, NoSetupStartsUnlessEveryFileIsCheckedAndTheSetupCanRunHere)
{
    // Stands for the system's start of a setup program that would take over.
    class Recording : public plat::Launcher {
    public:
        // Claims success without starting anything, so a start that comes too early would show in
        // the list and in the exit requests.
        bool Start(const QString& program, const QStringList&, const QString&) override
        {
            started << QFileInfo(program).fileName();
            return true;
        }
        QStringList started;
    };
    struct Case {
        const char* what;
        QByteArray setup;
        bool badProgramCrc;
        bool recorded; // through the recording launcher, else the system's
        const char* logged;
    };
    // The length 8 is needed because the literal holds zero bytes: without it QByteArray would
    // stop after the first three.
    const QByteArray windowsProgram = QByteArray("MZ\x90\x00\x03\x00\x00\x00", 8) + QByteArray(200, '\0');
    // The first row uses the recorder, to catch a start made before the later file is checked. The
    // second uses the system's own start, because it is the system that must refuse the program.
    const Case cases[] = {
        {"a file after the setup fails its check", "a setup", true, true,
         "-Error-C_RJUpgrade::InternalUpdate() > bad CRC ("},
        {"a setup that cannot run on this system", windowsProgram, false, false,
         "-Error-C_RJUpgrade::InternalUpdate() Can't launch the setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service().update().Clear();
        QFile::remove(Program() + "Log/Core.log");
        Offer("setup_new.exe", c.setup);
        Offer("Solvanta", "new program");
        if (c.badProgramCrc) {
            // The setup keeps its true CRC and stands first in the list; the wrong CRC belongs to
            // the file after it. An updater that started the setup as soon as it was checked would
            // fail here.
            service().update().Raw(
                "setup_new.exe=" + service().update().Crc("setup_new.exe")
                + "={base}/updates/setup_new.exe.gz\nSolvanta=$12345678={base}/updates/Solvanta.gz\n");
        }
        Recording recording;
        if (c.recorded)
            plat::SetLauncher(&recording);
        RecordingUpgrade upgrade;
        EXPECT_FALSE(upgrade.Update());
        // The recorder lives for one turn of the loop, so it is taken out before that turn ends.
        // The EXPECT lines do not leave the test, so this line is reached even when one of them
        // fails.
        plat::SetLauncher(nullptr);
        EXPECT_TRUE(recording.started.isEmpty());
        EXPECT_TRUE(ExitRequests().isEmpty());
        EXPECT_EQ(upgrade.Calls(), QStringList({"begin 1", "end 0"}));
        EXPECT_TRUE(CoreLog().contains(QLatin1String(c.logged))) << CoreLog().toStdString();
        EXPECT_TRUE(CoreLog().contains(QStringLiteral("-Error-C_RJUpgrade::Update() > Cannot Update !")));
        EXPECT_FALSE(QFileInfo::exists(Work()));
        // Without the list file an installer that runs later has nothing from this failed update
        // to apply.
        EXPECT_FALSE(QFileInfo::exists(Installer() + kInstallListFile));
    }
}

TEST_F(UpdateRun, CallbacksFollowTheOutcome)
{
    // Nothing to install.
    EXPECT_FALSE(Upgrade().Update());
    EXPECT_EQ(Upgrade().Calls(), QStringList({"begin 0", "end 0"}));

    // Refused by the subclass: nothing fetched.
    Offer("Solvanta", "new program");
    // A separate updater keeps these calls apart from those of the run above. "begin 1" is still
    // expected, since the recorder notes the value before it refuses.
    RecordingUpgrade refused;
    refused.refuse = true;
    EXPECT_FALSE(refused.Update());
    EXPECT_EQ(refused.Calls(), QStringList({"begin 1", "end 0"}));
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 0);

    // Installed.
    RecordingUpgrade updated;
    // The refusal used nothing up: the same offer is found again by a new updater and installed.
    EXPECT_TRUE(updated.Update());
    EXPECT_EQ(updated.Calls(), QStringList({"begin 1", "end 1"}));
    EXPECT_TRUE(CoreLog().contains(QStringLiteral("C_RJUpgrade::Update() > UPDATE START !")));
}

TEST_F(UpdateRun, ASecondUpdateWhileOneRunsReturnsAtOnce)
{
    Offer("Solvanta", "new program");
    // The path is the prefix of the file addresses, so the check itself goes through and the run
    // stalls in its download.
    svc::Fault stall{svc::Fault::Kind::Stall, "/updates/", 1};
    stall.stallMs = 20000;
    service().faults().Add(stall);
    std::thread first([this] { Upgrade().Update(); });
    // Switched off (which ends the stalled download) and joined on every way out.
    struct StopAndJoin {
        RecordingUpgrade& upgrade;
        std::thread& thread;
        ~StopAndJoin()
        {
            // Must come before the join, which would otherwise wait until the stalled download
            // gives up.
            upgrade.SetAutoUpdate(false, 0);
            thread.join();
        }
    };
    {
        const StopAndJoin stopAndJoin{Upgrade(), first};
        // The first recorded call shows that the other thread is inside Update, so the call below
        // really meets a running update.
        ASSERT_TRUE(WaitFor([this] { return !Upgrade().Calls().isEmpty(); }));
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(Upgrade().Update());
        // Far below the stalled download's 20 s, with room for a loaded machine.
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_TRUE(CoreLog().contains(QStringLiteral("C_RJUpgrade::Update() > update already running")));
    }
    // Read after the scope above has joined the thread. The second call made no callback, and the
    // first run, stopped in its download, did not report an end.
    EXPECT_EQ(Upgrade().Calls(), QStringList({"begin 1"}));
}

TEST_F(UpdateRun, ThePeriodicCheckComesAFullPeriodAfterTheStart)
{
    FakeClock clock;
    // Taken under the fake clock and before the thread starts, so the measured time cannot fall
    // short of the period through the test's own delay.
    const QDateTime start = plat::Now();
    Upgrade().SetAutoUpdate(true, 180);
    // Nothing is offered, yet a check that finds nothing still calls UpdateBegin, and that call
    // sets the time waited for here.
    ASSERT_TRUE(WaitFor([this] { return Upgrade().FirstBeginTime().isValid(); }));
    Upgrade().SetAutoUpdate(false, 0);
    // 180 minutes are 10,800,000 ms of virtual time. A check made right at the start would give
    // about 0, and the upper bound allows one second more than the period.
    const qint64 after = start.msecsTo(Upgrade().FirstBeginTime());
    EXPECT_GE(after, 180 * 60 * 1000);
    EXPECT_LT(after, 180 * 60 * 1000 + 1000);
    EXPECT_FALSE(Upgrade().isRunning());
}

TEST_F(UpdateRun, SwitchingOffDuringAStalledDownloadEndsAtOnce)
{
    FakeClock clock;
    Offer("Solvanta", "new program");
    // The count of -1 keeps the fault in force, so a repeated request would stall as well and
    // could not finish the download by itself.
    svc::Fault stall{svc::Fault::Kind::Stall, "/updates/", -1};
    stall.stallMs = 30000;
    service().faults().Add(stall);
    Upgrade().SetAutoUpdate(true, 180);
    ASSERT_TRUE(WaitFor([this] { return !Upgrade().Calls().isEmpty(); }));
    // The download has reached the stand-in, which stalls it.
    ASSERT_TRUE(WaitFor([this] { return Requests("/updates/Solvanta.gz") > 0; }));
    QElapsedTimer timer;
    timer.start();
    // Returns once the thread has ended. The limit of 1 s against a stall of 30 s shows that the
    // download is broken off and not waited out.
    EXPECT_TRUE(Upgrade().SetAutoUpdate(false, 0));
    EXPECT_LT(timer.elapsed(), 1000);
    // The thread has ended: no callback can still come.
    EXPECT_FALSE(Upgrade().isRunning());
    EXPECT_EQ(Upgrade().Calls(), QStringList({"begin 1"}));
}

} // namespace
