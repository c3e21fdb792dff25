// What the program's start does with the journal of an install that was cut
// short when that journal cannot be trusted, and with a result the installer
// wrote before it was cut short.
#include "app/InstallSwap.h"

#include "base/InstallHandoff.h"
#include "support/TempEnv.h"

#include <QCryptographicHash>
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

// What an install writes to a name, as its journal records it.
S_RJJournalEntry Written(const QString& name, bool replaces, const QByteArray& bytes)
{
    return {name, replaces, bytes.size(),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
}

// The journal is undone only over what the install wrote: a name holding
// other bytes (the same size or not), a link, or a name the journal gives
// without what was written (its earlier form) keeps its file, and the log
// says which and why instead of calling the folder as before.
TEST_F(InstallRecovery, AFileIsRemovedOrPutBackOnlyWhenItIsWhatTheInstallWrote)
{
    const QString program = env.Home();
    const QString installer = program + "Installer/";
    const QString log = program + "InstallLog.log";
    struct Case {
        const char* what;
        QList<S_RJJournalEntry> files;
        const char* logged; // the install log's line on the file kept (%1)
        bool undone;
    };
    const Case cases[] = {
        {"an added library, in the earlier form",
         {{"libRJTar.so", false, 0, {}}},
         "the install journal does not say what was written to %1; it is left as it is",
         false},
        {"a replaced program, in the earlier form",
         {{"Solvanta", true, 0, {}}},
         "the install journal does not say what was written to %1; it is left as it is",
         false},
        {"an added library of other bytes of its size",
         {Written("libRJTar.so", false, "the librarz")},
         "%1 is not the file the install wrote; it is left as it is",
         false},
        {"a replaced program of other bytes",
         {Written("Solvanta", true, "newer program")},
         "%1 is not the file the install wrote; it is left as it is",
         false},
        {"a link to what the install wrote",
         {Written("lib-link.so", false, "the library")},
         "%1 is not the file the install wrote; it is left as it is",
         false},
        {"what the install wrote",
         {Written("Solvanta", true, "new program"), Written("libRJTar.so", false, "the library")},
         nullptr,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(program).removeRecursively();
        WriteAll(program + "Solvanta", "new program");
        WriteAll(program + "Solvanta.rjinst-old", "old program");
        WriteAll(program + "libRJTar.so", "the library");
        ASSERT_TRUE(QFile::link(program + "libRJTar.so", program + "lib-link.so"));
        WriteAll(installer + kInstallJournalFile, FormatInstallJournal({false, c.files}));

        RecoverInterruptedInstall(program);

        EXPECT_EQ(ReadAll(program + "Solvanta"), c.undone ? "old program" : "new program");
        EXPECT_EQ(QFileInfo::exists(program + "libRJTar.so"), !c.undone);
        EXPECT_TRUE(QFileInfo(program + "lib-link.so").isSymLink());
        EXPECT_FALSE(QFileInfo::exists(installer + kInstallJournalFile));
        const QString said = QString::fromUtf8(ReadAll(log));
        EXPECT_EQ(said.contains("the program folder is as before"), c.undone) << said.toStdString();
        if (c.logged) {
            EXPECT_TRUE(said.contains(QString(c.logged).arg(program + c.files[0].name))) << said.toStdString();
            EXPECT_TRUE(said.contains("an interrupted install was undone but for the files named above"));
        }
    }
}

// Recovery trusts a name only as the journal describes what the install
// wrote there: the swap stages nothing else, neither other bytes for a named
// file (read again after the journal was written, and changed meanwhile)
// nor a file the journal does not name.
TEST_F(InstallRecovery, OnlyWhatTheJournalNamesIsStaged)
{
    const QString program = env.Home();
    const QString installer = program + "Installer/";
    QDir().mkpath(installer);
    C_RJInstallSwap swap(program, installer, [](const QString&) {});
    ASSERT_TRUE(swap.Begin({InstallContent("Solvanta", "new program")}));
    const struct {
        const char* name;
        QByteArray bytes;
        bool staged;
    } cases[] = {
        {"Solvanta", "new progrom", false},
        {"Solvanta", "new program and more", false},
        {"libRJTar.so", "new program", false},
        {"Solvanta", "new program", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (" " + c.bytes.toStdString()));
        EXPECT_EQ(swap.Stage(c.name, c.bytes), c.staged);
        EXPECT_EQ(ReadAll(program + c.name + ".rjinst-new"), c.staged ? c.bytes : QByteArray());
    }
    EXPECT_EQ(swap.Error(), "not the file the install journal names: Solvanta");
}

// The installer had undone its install and written why before it was cut
// short: the start undoes nothing more and its reason stands.
TEST_F(InstallRecovery, TheInstallersOwnResultStands)
{
    const QString program = env.Home();
    const QString installer = program + "Installer/";
    WriteAll(program + "Solvanta", "old program");
    WriteAll(installer + kInstallJournalFile,
             FormatInstallJournal({false, {{"Solvanta", true, 0, {}}, {"added.dat", false, 0, {}}}}));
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
