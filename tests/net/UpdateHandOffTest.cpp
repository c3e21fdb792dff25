// An update from the stand-in's list to the real installer program on the
// test's program folder: the checker fetches and checks, the hand-off starts
// the installer, which applies what it was handed and restarts the program;
// the checker's next run (the program's next start) reads the outcome.
#include "UpdateFixture.h"

#include "base/InstallHandoff.h"
#include "net/Installer.h"
#include "support/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        EXPECT_TRUE(QDir(Program()).entryList({"*.rjinst-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
};

TEST_F(UpdateHandOff, AFailedSwapIsRolledBackToldAtTheNextStartAndFetchedAgain)
{
    WriteAll(Program() + "zzz/keep", "a folder where the update puts a file");
    Offer("Solvanta", ProgramBytes("new"));
    Offer("zzz", "new zzz");
    ASSERT_TRUE(Upgrade().Update());
    HandOffAndWait();

    EXPECT_EQ(ReadAll(Program() + "Solvanta"), ProgramBytes("old"));
    EXPECT_EQ(ReadAll(Program() + "zzz/keep"), "a folder where the update puts a file");
    EXPECT_FALSE(Result().applied);
    ExpectNothingLeftOver();

    // The next start: the failure is logged with the installer's reason and
    // told, and the update is fetched again.
    RecordingUpgrade next;
    EXPECT_TRUE(next.Update());
    EXPECT_EQ(next.Calls(), QStringList({"install failed", "begin 1", "end 1"}));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJUpgrade::Update() > the installer did not install the update : "
                                   "target is not a regular file: "
                                   + Program() + "zzz"))
        << CoreLog().toStdString();
    EXPECT_EQ(Requests("/updates/Solvanta.gz"), 2);
    EXPECT_EQ(Requests("/updates/zzz.gz"), 2);
    EXPECT_FALSE(QFileInfo::exists(Installer() + kInstallResultFile));

    // Once the obstacle is gone the same update goes in, and is told as nothing more.
    QDir(Program() + "zzz").removeRecursively();
    HandOffAndWait();
    EXPECT_EQ(ReadAll(Program() + "Solvanta"), ProgramBytes("new"));
    EXPECT_EQ(ReadAll(Program() + "zzz"), "new zzz");
    EXPECT_TRUE(Result().applied);
    ExpectNothingLeftOver();
    RecordingUpgrade third;
    EXPECT_FALSE(third.Update());
    EXPECT_EQ(third.Calls(), QStringList({"begin 0", "end 0"}));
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
