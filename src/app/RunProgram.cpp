#include "app/RunProgram.h"

#include "app/InstallSwap.h"
#include "app/InstanceGuard.h"
#include "app/Module.h"
#include "app/ProgramFolderAccess.h"
#include "app/ProgramFolderGuard.h"
#include "base/ReportFile.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>

const QString kProgramName = QStringLiteral("Solvanta");

namespace {

constexpr int kDelayedStartMs = 15000;

// Each "/delayed" (exactly) waits once more; nothing else is read.
bool WaitForDelayedStart(int argc, char** argv)
{
    bool delayed = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && qstrcmp(argv[i], "/delayed") == 0) {
            plat::Sleep(kDelayedStartMs);
            delayed = true;
        }
    }
    return delayed;
}

// The start's own findings go into the program folder's log, or into the
// user's data folder when this user cannot write the program folder's.
void LogStart(const QString& text)
{
    const QString dataFolder = QFileInfo(plat::InstanceLock::FilePath(kProgramName)).path() + QLatin1Char('/');
    const QString logFolder = C_RJProgramFolderAccess::LogFolder(plat::ProgramFolder(), dataFolder);
    if (plat::MakePrivateFolder(logFolder))
        C_RJReportFile(logFolder + QStringLiteral("Core.log"), 4, false).Write(text);
}

// Without the lock another copy may run unseen: the program says so and ends
// before it touches anything of such a copy, its temporary folder least of all.
int RefuseStart(const QString& lockFile, int& argc, char** argv, I_RJProgramParts& parts)
{
    LogStart(QStringLiteral("-Error-RunProgram() > cannot take or verify the lock ") + lockFile
             + QStringLiteral(" (its folder must be this user's own, 0700, not a link); the program ends"));
    std::unique_ptr<QCoreApplication> app = parts.NewApplication(argc, argv);
    parts.ShowStartRefused(lockFile);
    return 1;
}

} // namespace

int RunProgram(int argc, char** argv, I_RJProgramParts& parts)
{
    const bool delayed = WaitForDelayedStart(argc, argv);

    C_RJInstanceGuard guard(kProgramName);
    if (!guard.IsOnlyInstance())
        return 0;
    if (!guard.HoldsLock())
        return RefuseStart(guard.LockFile(), argc, argv, parts);

    const QString program = plat::ProgramFolder();
    C_RJProgramFolderGuard folderGuard(kProgramName, program);
    switch (folderGuard.Take()) {
    case C_RJProgramFolderGuard::Outcome::Held:
        break;
    case C_RJProgramFolderGuard::Outcome::ShownOther:
        return 0;
    case C_RJProgramFolderGuard::Outcome::InUse: {
        std::unique_ptr<QCoreApplication> app = parts.NewApplication(argc, argv);
        parts.ShowProgramFolderInUse(program);
        return 0;
    }
    case C_RJProgramFolderGuard::Outcome::Unavailable:
        return RefuseStart(folderGuard.LockFile(), argc, argv, parts);
    }

    const C_RJProgramFolderAccess access(program);
    if (!access.Unreadable().isEmpty())
        LogStart(QStringLiteral("-Error-RunProgram() > this user cannot read ") + access.Unreadable().join(", "));
    if (!access.Unwritable().isEmpty())
        LogStart(QStringLiteral("-Error-RunProgram() > this user cannot write ") + access.Unwritable().join(", "));
    if (!access.CanRun()) {
        LogStart(QStringLiteral("-Error-RunProgram() > the program folder ") + program
                 + QStringLiteral(" cannot be used; the program ends"));
        std::unique_ptr<QCoreApplication> app = parts.NewApplication(argc, argv);
        parts.ShowProgramFolderProblem(program, access.Unreadable(), access.Unwritable(), true);
        return 1;
    }
    // The installer holds the same locks while it works: an install it left
    // under way was cut short, and the program folder is put right first.
    RecoverInterruptedInstall(program);

    std::unique_ptr<QCoreApplication> app = parts.NewApplication(argc, argv);
    I_RJModule* core = parts.NewCore(*app);
    I_RJModule* gui = parts.NewGui(*app);
    if (!access.Unwritable().isEmpty())
        parts.ShowProgramFolderProblem(program, {}, access.Unwritable(), false);

    // Nothing reads the launch events once the ModuleInit calls have returned.
    C_RJLaunchEvent coreLaunch(C_RJLaunchEvent::IN_PROCESS);
    C_RJLaunchEvent guiLaunch(C_RJLaunchEvent::IN_PROCESS);
    const bool ready = core && core->ModuleInit(&coreLaunch) && gui && gui->ModuleInit(&guiLaunch);

    int result = 1;
    if (ready) {
        if (delayed)
            parts.HideGuiAtStart();
        parts.ExchangeLinkConfigs();
        core->ModuleRun();
        gui->ModuleRun();
        // Without a window nothing could end the loop: a failed start ends here.
        result = app->exec();
    }

    if (gui)
        gui->ModuleShut();
    if (core)
        core->ModuleShut();
    delete gui;
    delete core;
    app.reset();
    return result;
}
