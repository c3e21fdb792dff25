#include "app/RunProgram.h"

#include "app/InstallSwap.h"
#include "app/InstanceGuard.h"
#include "app/Module.h"
#include "base/ReportFile.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/ProgramFolder.h"

#include <QByteArray>
#include <QCoreApplication>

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

// Without the lock another copy may run unseen: the program says so and ends
// before it touches anything of such a copy, its temporary folder least of all.
int RefuseStart(const C_RJInstanceGuard& guard, int& argc, char** argv, I_RJProgramParts& parts)
{
    const QString logFolder = plat::ProgramFolder() + QStringLiteral("Log/");
    if (plat::MakePrivateFolder(logFolder))
        C_RJReportFile(logFolder + QStringLiteral("Core.log"), 4, false)
            .Write(QStringLiteral("-Error-C_RJInstanceGuard::IsOnlyInstance() > cannot take or verify the lock ")
                   + guard.LockFile()
                   + QStringLiteral(" (its folder must be this user's own, 0700, not a link); the program ends"));
    std::unique_ptr<QCoreApplication> app = parts.NewApplication(argc, argv);
    parts.ShowStartRefused(guard.LockFile());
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
        return RefuseStart(guard, argc, argv, parts);
    // The installer holds the same lock while it works: an install it left
    // under way was cut short, and the program folder is put right first.
    RecoverInterruptedInstall(plat::ProgramFolder());

    std::unique_ptr<QCoreApplication> app = parts.NewApplication(argc, argv);
    I_RJModule* core = parts.NewCore(*app);
    I_RJModule* gui = parts.NewGui(*app);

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
