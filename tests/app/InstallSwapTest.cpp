// What the program's start does with the journal of an install that was cut
// short when that journal cannot be trusted, and with a result the installer
// wrote before it was cut short.
#include "app/InstallSwap.h"

#include "base/InstallHandoff.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFileInfo>

namespace {

using InstallRecovery = TempEnvTest;

// A journal that cannot be read names nothing that is touched, inside the
// program folder or outside it: the files stay as they are, the hand-off goes
// and the install is told as cut short.
TEST_F(InstallRecovery, AnUnreadableJournalTouchesNoFile)
{
    const QString program = env.Home();
    const QString installer = program + "Installer/";
    const QString outside = QDir::cleanPath(program + "../victim");
    const QByteArray journals[] = {
        "swapping\nadd ../victim\n",
        "swapping\nreplace " + QFile::encodeName(outside) + "\n",
        "swapping\nreplace Solvanta\nadd Solvanta\n",
        "swapping\nreplace Solvanta",
        "done\nreplace Solvanta\n",
        QByteArray(),
    };
    for (const QByteArray& journal : journals) {
        SCOPED_TRACE(journal.toStdString());
        QDir(program).removeRecursively();
        WriteAll(outside, "not the program's");
        WriteAll(program + "Solvanta", "new program");
        WriteAll(program + "Solvanta.rjinst-old", "old program");
        WriteAll(installer + kInstallFilesFolder + "Solvanta", "new program");
        WriteAll(installer + kInstallListFile, "$00000000 Solvanta\n");
        WriteAll(installer + kInstallJournalFile, journal);

        RecoverInterruptedInstall(program);

        EXPECT_EQ(ReadAll(outside), "not the program's");
        EXPECT_EQ(ReadAll(program + "Solvanta"), "new program");
        EXPECT_EQ(ReadAll(program + "Solvanta.rjinst-old"), "old program");
        EXPECT_FALSE(QFileInfo::exists(installer + kInstallJournalFile));
        EXPECT_FALSE(QFileInfo::exists(installer + kInstallListFile));
        EXPECT_FALSE(QFileInfo::exists(installer + kInstallFilesFolder));
        const S_RJInstallResult result = ParseInstallResult(ReadAll(installer + kInstallResultFile));
        EXPECT_FALSE(result.applied);
        EXPECT_EQ(result.reason, kInstallInterrupted);
        EXPECT_TRUE(ReadAll(program + "InstallLog.log").contains("-Error-unreadable " + installer.toUtf8()));
    }
}

// The installer had undone its install and written why before it was cut
// short: the start undoes nothing more and its reason stands.
TEST_F(InstallRecovery, TheInstallersOwnResultStands)
{
    const QString program = env.Home();
    const QString installer = program + "Installer/";
    WriteAll(program + "Solvanta", "old program");
    WriteAll(installer + kInstallJournalFile,
             FormatInstallJournal({false, {{"Solvanta", true}, {"added.dat", false}}}));
    WriteAll(installer + kInstallResultFile, FormatInstallResult({false, "bad CRC (added.dat)"}));

    RecoverInterruptedInstall(program);

    EXPECT_EQ(ReadAll(program + "Solvanta"), "old program");
    EXPECT_FALSE(QFileInfo::exists(program + "added.dat"));
    EXPECT_FALSE(QFileInfo::exists(installer + kInstallJournalFile));
    const S_RJInstallResult result = ParseInstallResult(ReadAll(installer + kInstallResultFile));
    EXPECT_FALSE(result.applied);
    EXPECT_EQ(result.reason, "bad CRC (added.dat)");
}

} // namespace
