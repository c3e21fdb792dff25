// An update from the stand-in's list to the real installer program on the
// test's program folder: the checker fetches and checks, the hand-off starts
// the installer, which applies what it was handed and restarts the program;
// the checker's next run (the program's next start) reads the outcome.
#include "UpdateFixture.h"

#include "app/InstallSwap.h"
#include "base/InstallHandoff.h"
#include "net/FailedInstall.h"
#include "net/Installer.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"
#include "support/FakeClock.h"
#include "support/Process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <csignal>

namespace {

// The fixture program that records its start, told apart by a last line.
QByteArray ProgramBytes(const char* version)
{
    return ReadAll(UpdateFixtureFile("new-program.sh")) + "# " + version + "\n";
}

class UpdateHandOff : public UpdateFixture {
protected:
    void SetUp() override
    {
        UpdateFixture::SetUp();
        if (HasFatalFailure())
            return;
        QDir().mkpath(Installer());
        ASSERT_TRUE(QFile::copy(SOLVANTA_RJINSTALLER_EXE, Installer() + "RJInstaller"));
        WriteAll(Program() + "Solvanta", ProgramBytes("old"));
        QFile::setPermissions(Program() + "Solvanta", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The hand-off as the program makes it; returns once the installer has
    // started the program again.
    void HandOffAndWait()
    {
        QFile::remove(Program() + "started-Solvanta");
        C_RJInstall install;
        install.SetExeName(QStringLiteral("Solvanta"));
        install.SetGuiAppName(QStringLiteral("Solvanta"));
        install.SetAppName(QStringLiteral("Solvanta"));
        install.SetServiceExeName(QStringLiteral("Solvanta"));
        ASSERT_TRUE(install.Install());
        ASSERT_EQ(WaitForStartMarker(Program() + "started-Solvanta").value("argc"), "0")
            << InstallLog().toStdString();
    }

    QString InstallLog() const { return QString::fromLatin1(ReadAll(Program() + "InstallLog.log")); }
    S_RJInstallResult Result() const { return ParseInstallResult(ReadAll(Installer() + kInstallResultFile)); }

    // Nothing of the update is left for a later installer run.
    void ExpectNothingLeftOver()
    {
        EXPECT_FALSE(QFileInfo::exists(Work()));
        EXPECT_FALSE(QFileInfo::exists(Installer() + kInstallListFile));
        EXPECT_FALSE(QFileInfo::exists(Installer() + kInstallJournalFile));
        EXPECT_TRUE(QDir(Program()).entryList({"*.rjinst-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
};

// The installer starts the program again after a failure: a failed update
// handed over again at once would restart the program over and over.
TEST_F(UpdateHandOff, AFailedInstallWaitsADayOrAChangedListBeforeItIsHandedOverAgain)
{
    FakeClock clock;
    const auto check = [] {
        RecordingUpgrade upgrade;
        upgrade.Update();
        return upgrade.Calls();
    };
    WriteAll(Program() + "zzz/keep", "a folder where the update puts a file");
    Offer("Solvanta", ProgramBytes("new"));
    Offer("zzz", "new zzz");
    ASSERT_EQ(check(), QStringList({"begin 1", "end 1"}));
    HandOffAndWait();
    EXPECT_EQ(ReadAll(Program() + "Solvanta"), ProgramBytes("old"));
    EXPECT_EQ(ReadAll(Program() + "zzz/keep"), "a folder where the update puts a file");
    EXPECT_FALSE(Result().applied);
    ExpectNothingLeftOver();

    // The check of the start that follows tells the failure, with the
    // installer's reason, and hands nothing over; nor do the next checks.
    EXPECT_EQ(check(), QStringList({"install failed", "begin 0", "end 0"}));
    // The record lies where the hand-off writes, whatever the program folder allows.
    EXPECT_TRUE(QFileInfo::exists(Installer() + "LastFailedUpdate"));
    EXPECT_FALSE(QFileInfo::exists(Program() + "LastFailedUpdate"));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJUpgrade::Update() > the installer did not install the update : "
                                   "target is not a regular file: "
                                   + Program() + "zzz"))
        << CoreLog().toStdString();
    EXPECT_TRUE(CoreLog().contains("C_RJUpgrade::CheckUpdate() > the last install of this update failed, next "
                                   "attempt after 2026-01-06 "));
    clock.Advance(23 * 3600 * 1000LL);
    EXPECT_EQ(check(), QStringList({"begin 0", "end 0"}));
    EXPECT_EQ(check(), QStringList({"begin 0", "end 0"}));
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 1);

    // A day after the failure the check hands the update over again.
    clock.Advance(3600 * 1000LL);
    EXPECT_EQ(check(), QStringList({"begin 1", "end 1"}));
    HandOffAndWait();
    EXPECT_EQ(check(), QStringList({"install failed", "begin 0", "end 0"}));
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 2);

    // A changed list is handed over at once; with the folder gone it goes in,
    // and nothing holds the next update back.
    Offer("Solvanta", ProgramBytes("newer"));
    EXPECT_EQ(check(), QStringList({"begin 1", "end 1"}));
    QDir(Program() + "zzz").removeRecursively();
    HandOffAndWait();
    EXPECT_EQ(ReadAll(Program() + "Solvanta"), ProgramBytes("newer"));
    EXPECT_EQ(ReadAll(Program() + "zzz"), "new zzz");
    EXPECT_TRUE(Result().applied);
    EXPECT_EQ(check(), QStringList({"begin 0", "end 0"}));
    EXPECT_FALSE(QFileInfo::exists(Installer() + "LastFailedUpdate"));
    Offer("zzz", "newer zzz");
    EXPECT_EQ(check(), QStringList({"begin 1", "end 1"}));
}

// A failure recorded in the program folder, where an earlier version kept
// it, still holds its update back; forgotten, it goes from there too.
TEST_F(UpdateHandOff, AFailureRecordedInTheProgramFolderStillHolds)
{
    FakeClock clock;
    Offer("Solvanta", ProgramBytes("new"));
    WriteAll(Program() + "LastFailedUpdate", FormatFailedInstall({plat::Now().addSecs(-3600), QString()}));
    RecordingUpgrade run;
    EXPECT_FALSE(run.Update());
    EXPECT_EQ(run.Calls(), QStringList({"begin 0", "end 0"}));
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 0);

    WriteAll(Installer() + kInstallResultFile, FormatInstallResult({true, QString()}));
    EXPECT_TRUE(run.Update());
    EXPECT_FALSE(QFileInfo::exists(Program() + "LastFailedUpdate"));
}

// Without its record a failed install would be handed over again at the next
// check, and the installer would start the program again and again: nothing
// more is handed over in this run, and the failure is told once.
TEST_F(UpdateHandOff, AFailedInstallThatCannotBeRecordedStopsTheHandOffsOfThisRun)
{
    Offer("Solvanta", ProgramBytes("new"));
    WriteAll(Installer() + "LastFailedUpdate/stands", "a folder where the record goes");
    WriteAll(Installer() + kInstallResultFile, FormatInstallResult({false, "cannot write"}));
    RecordingUpgrade run;
    EXPECT_FALSE(run.Update());
    EXPECT_FALSE(run.Update());
    EXPECT_EQ(run.Calls(), QStringList({"install failed", "begin 0", "end 0", "begin 0", "end 0"}));
    EXPECT_EQ(CoreLog().count("-Error-C_RJUpgrade::Update() > cannot write " + Installer()
                              + "LastFailedUpdate : no update before the program starts again"),
              1)
        << CoreLog().toStdString();
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 0);
    EXPECT_FALSE(QFileInfo::exists(Installer() + "installer.cfg"));
}

// The installer killed before any of its changes, as a power cut or a crash
// would: the program is never missing, and the program's next start leaves
// every file old or every file new, then tells the truth at its check.
TEST_F(UpdateHandOff, AnInstallerKilledAtAnyStepLeavesEveryFileOldOrEveryFileNew)
{
    // Starts the installer as a child of the test, told where to halt.
    class HaltingLauncher : public plat::Launcher {
    public:
        bool Start(const QString& program, const QStringList& arguments, const QString& workingDir) override
        {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("RJINSTALLER_HALT_AT", QString::number(haltAt));
            installer.setProcessEnvironment(environment);
            installer.setWorkingDirectory(workingDir);
            installer.start(program, arguments);
            return installer.waitForStarted();
        }
        int haltAt = 0;
        QProcess installer;
    };
    const QByteArray oldLibrary = "old library";
    const QByteArray newLibrary = "new library, longer than the old one";
    QMap<bool, int> killedWithAllNew;
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        ASSERT_LT(step, 40);
        WriteAll(Program() + "Solvanta", ProgramBytes("old"));
        WriteAll(Program() + "lib.so", oldLibrary);
        QFile::remove(Program() + "added.dat");
        service().update().Clear();
        Offer("Solvanta", ProgramBytes("new"));
        Offer("lib.so", newLibrary);
        Offer("added.dat", "added");
        RecordingUpgrade upgrade;
        ASSERT_TRUE(upgrade.Update());

        HaltingLauncher launcher;
        launcher.haltAt = step;
        plat::SetLauncher(&launcher);
        QFile::remove(Program() + "started-Solvanta");
        C_RJInstall install;
        install.SetExeName("Solvanta");
        install.SetGuiAppName("Solvanta");
        install.SetAppName("Solvanta");
        install.SetServiceExeName("Solvanta");
        const bool handed = install.Install();
        plat::SetLauncher(nullptr);
        ASSERT_TRUE(handed);
        QProcess& installer = launcher.installer;
        QByteArray said;
        const QDeadlineTimer deadline(30000);
        while (!said.contains("halted") && installer.state() == QProcess::Running && !deadline.hasExpired()) {
            installer.waitForReadyRead(100);
            said += installer.readAllStandardOutput();
        }
        const bool halted = said.contains("halted");
        if (halted)
            ::kill(pid_t(installer.processId()), SIGKILL);
        ASSERT_TRUE(installer.state() == QProcess::NotRunning || installer.waitForFinished(30000));
        const QByteArray program = ReadAll(Program() + "Solvanta");
        EXPECT_TRUE(program == ProgramBytes("old") || program == ProgramBytes("new"));
        EXPECT_EQ(ModeOf(Program() + "Solvanta"), "700");

        const bool begun = QFileInfo::exists(Installer() + kInstallJournalFile);
        RecoverInterruptedInstall(Program());
        const bool allNew = ReadAll(Program() + "Solvanta") == ProgramBytes("new");
        EXPECT_EQ(ReadAll(Program() + "lib.so"), allNew ? newLibrary : oldLibrary);
        EXPECT_EQ(QFileInfo::exists(Program() + "added.dat"), allNew);
        // Nothing of an install that had begun or ran through is left; one
        // killed before its first change leaves the hand-off as the program made it.
        if (begun || !halted)
            ExpectNothingLeftOver();
        else
            EXPECT_TRUE(QFileInfo::exists(Installer() + kInstallListFile));

        RecordingUpgrade next;
        if (allNew) {
            // Everything is in: nothing more to fetch.
            EXPECT_FALSE(next.Update());
            EXPECT_EQ(next.Calls(), QStringList({"begin 0", "end 0"}));
        } else {
            // Told when the install had begun, and fetched and handed over again at once.
            EXPECT_TRUE(next.Update());
            EXPECT_EQ(next.Calls(), begun ? QStringList({"install failed", "begin 1", "end 1"})
                                          : QStringList({"begin 1", "end 1"}));
            EXPECT_EQ(CoreLog().contains("the installer did not install the update : interrupted"), begun);
        }
        if (!halted)
            break;
        ++killedWithAllNew[allNew];
        QFile::remove(Program() + "Log/Core.log");
        QFile::remove(Installer() + kInstallResultFile);
        DiscardInstallFiles(Installer());
    }
    // Kills came both before and after every file was in.
    EXPECT_GE(killedWithAllNew[false], 9);
    EXPECT_GE(killedWithAllNew[true], 4);
}

TEST_F(UpdateHandOff, FilesTheUpdateDidNotNameAreNeverApplied)
{
    // Left by an earlier attempt, and one cut short before its check.
    WriteAll(Work() + "Solvanta", "stale program");
    WriteAll(Work() + "zzz", "stale");
    Offer("libRJTar.so", "new library");
    ASSERT_TRUE(Upgrade().Update());
    EXPECT_EQ(QDir(Work()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"libRJTar.so"}));
    WriteAll(Work() + "Solvanta", "unchecked program");
    HandOffAndWait();

    EXPECT_EQ(ReadAll(Program() + "libRJTar.so"), "new library");
    EXPECT_EQ(ReadAll(Program() + "Solvanta"), ProgramBytes("old"));
    EXPECT_FALSE(QFileInfo::exists(Program() + "zzz"));
    EXPECT_TRUE(Result().applied);
    ExpectNothingLeftOver();
}

TEST_F(UpdateHandOff, AFileChangedAfterItsCheckRollsTheWholeUpdateBack)
{
    Offer("Solvanta", ProgramBytes("new"));
    Offer("libRJTar.so", "new library");
    ASSERT_TRUE(Upgrade().Update());
    WriteAll(Work() + "libRJTar.so", "new librarz");
    HandOffAndWait();

    EXPECT_EQ(ReadAll(Program() + "Solvanta"), ProgramBytes("old"));
    EXPECT_FALSE(QFileInfo::exists(Program() + "libRJTar.so"));
    EXPECT_FALSE(Result().applied);
    EXPECT_EQ(Result().reason, "bad CRC (" + Work() + "libRJTar.so)");
    ExpectNothingLeftOver();
}

} // namespace
