// The installer hand-off: the instruction file and the start of the installer
// program, with a recording fixture standing in for the installer.
#include "UpdateFixture.h"

#include "app/AppCenter.h"
#include "base/InstallHandoff.h"
#include "net/Installer.h"
#include "platform/Launcher.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test calls StartCentre() first, since Install() and Log() rely on the centre and the folder
// it sets. The installer is a script that leaves a marker file in the program folder, so the tests
// can see how it was started.
class InstallTest : public TempEnvTest {
protected:
    // The program folder (SOLVANTA_HOME) is `folder`, with an Installer
    // folder holding the recording fixture as "RJInstaller".
    void StartCentre(const QString& folder)
    {
        program = folder;
        QDir().mkpath(program + "Installer");
        ::setenv("SOLVANTA_HOME", QFile::encodeName(program).constData(), 1);
        // The variable is set before the centre is created, so that its log and the Installer
        // folder lie below the test's own folder. SetAppCenter() gets a plain pointer; the fixture
        // keeps the ownership.
        center = std::make_unique<C_RJAppCenter>();
        SetAppCenter(center.get());
        S_RJAppCenterSetup setup;
        setup.options = S_RJAppCenterSetup::kLogger;
        setup.appName = setup.companyName = setup.exeName = QStringLiteral("Solvanta");
        setup.logFileName = QStringLiteral("Core.log");
        center->Init(setup);
        QFile::copy(UpdateFixtureFile("new-program.sh"), program + "Installer/RJInstaller");
    }

    // Without a GUI the program name is a single space and the GUI name is empty. They become the
    // last two fields of the instruction line, which then ends in "| |".
    bool Install(bool withGui)
    {
        C_RJInstall install;
        install.SetExeName(withGui ? QStringLiteral("Solvanta") : QStringLiteral(" "));
        install.SetGuiAppName(withGui ? QStringLiteral("Solvanta") : QString());
        install.SetAppName(center->GetAppName());
        install.SetServiceExeName(center->GetServiceExeName());
        return install.Install();
    }

    QString Log() const { return QString::fromUtf8(ReadAll(program + "Log/Core.log")); }

    QString program;
    std::unique_ptr<C_RJAppCenter> center;
};

TEST_F(InstallTest, WritesTheInstructionLineAndStartsTheInstaller)
{
    StartCentre(env.Home());
    const QString cfg = program + "Installer/installer.cfg";
    struct Case {
        bool withGui;
        QByteArray line;
    };
    const Case cases[] = {
        {true, "v1|service|Solvanta|Solvanta|Solvanta|Solvanta"},
        {false, "v1|service|Solvanta|Solvanta| |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The old text is longer than either expected line, so a write that did not cut the file
        // would leave a tail.
        WriteAll(cfg, "an older and much longer instruction line that must not survive\n");
        // A marker from the previous round would end the wait below at once and hide an installer
        // that was not started.
        QFile::remove(program + "started-RJInstaller");
        ASSERT_TRUE(Install(c.withGui));
        // cmp reads the expected line from its input and compares byte for byte, so an added line
        // end would also count as a difference.
        EXPECT_EQ(RunProgram(QStringLiteral("cmp"), {QStringLiteral("-"), cfg}, c.line).exitCode, 0);
        EXPECT_TRUE(Log().contains("C_RJInstall::Install() > create installer.cfg file = " + c.line));
        const auto marker = WaitForStartMarker(program + "started-RJInstaller");
        EXPECT_EQ(marker.value("argc"), "0");
        // The script reports its real working folder, hence the canonical path: a temporary folder
        // reached through a link would otherwise differ in spelling only.
        EXPECT_EQ(marker.value("cwd") + "/", QDir(program + "Installer").canonicalPath() + "/");
    }
}

// Two failures with different traces. With the program missing, the instruction file is written
// and the start fails; with the whole folder missing, no start is tried and the folder is not
// made.
TEST_F(InstallTest, NoInstallerFolderOrProgramMeansNoHandOff)
{
    StartCentre(env.Home());
    QFile::remove(program + "Installer/RJInstaller");
    WriteAll(program + "Installer/InstallFiles/Solvanta", "checked but never installed");
    WriteAll(program + "Installer/" + kInstallListFile, "$00000000 Solvanta\n");
    EXPECT_FALSE(Install(true));
    EXPECT_TRUE(Log().contains("-Error-C_RJInstall::Install() > Can't launch installer"));
    // The instructions stay for a later try; the update's files go, so that the
    // next check does not take them for installed and fetches them again.
    EXPECT_EQ(ReadAll(program + "Installer/installer.cfg"), "v1|service|Solvanta|Solvanta|Solvanta|Solvanta");
    EXPECT_FALSE(QFileInfo::exists(program + "Installer/InstallFiles"));
    EXPECT_FALSE(QFileInfo::exists(program + "Installer/" + kInstallListFile));

    class Recording : public plat::Launcher {
    public:
        // Reports success, so if Install() got as far as starting something it would return true
        // and the count would show it.
        bool Start(const QString&, const QStringList&, const QString&) override
        {
            ++starts;
            return true;
        }
        int starts = 0;
    } recording;
    plat::SetLauncher(&recording);
    QDir(program + "Installer").removeRecursively();
    EXPECT_FALSE(Install(true));
    // The launcher is a local object and must be taken out before it goes out of scope.
    plat::SetLauncher(nullptr);
    EXPECT_EQ(recording.starts, 0);
    EXPECT_FALSE(QFileInfo::exists(program + "Installer"));
}

// The folder name holds a space, quotes and a command substitution. Split by a shell, it would
// change the argument count or the home path; executed, it would create a file "x" in the working
// folder of that shell, so the likely folders are searched for one.
TEST_F(InstallTest, AFolderNameIsNeverReadByAShell)
{
    StartCentre(env.Path("a b'$(touch x)'/"));
    ASSERT_TRUE(Install(true));
    const auto marker = WaitForStartMarker(program + "started-RJInstaller");
    EXPECT_EQ(marker.value("argc"), "0");
    EXPECT_EQ(marker.value("home"), program);
    for (const QString& folder : {env.Root(), program, program + "Installer/", QDir::currentPath() + "/"})
        EXPECT_FALSE(QFileInfo::exists(folder + "x")) << folder.toStdString();
}

} // namespace
