// RJInstaller stand-in: applies a downloaded update as "installer.cfg" says,
// then starts the program again. It lives in the program folder's
// "Installer/" and writes its log lines to the program folder's "InstallLog.log".
// It applies the files the updater named in "InstallFiles.lst", keeping a
// journal of the install under way in "InstallJournal.txt" (the program's
// next start undoes or finishes an install cut short), then empties
// "InstallFiles/" and leaves its outcome in "InstallResult.txt" for the
// program's next start.
// Exit codes: 0 done, 1 files not applied, 2 bad instructions, 3 the program
// did not end in time, 4 the program could not be started.
#include "InstallFiles.h"
#include "InstallerConfig.h"

#include "app/RunProgram.h"
#include "base/InstallHandoff.h"
#include "base/ReportFile.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kDefaultWaitSeconds = 120;
constexpr int kPollMs = 200;

using Log = std::function<void(const QString&)>;
using Hook = std::function<void()>;

int WaitSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("RJINSTALLER_WAIT_SECONDS", &ok);
    return ok && seconds >= 0 ? seconds : kDefaultWaitSeconds;
}

// Both locks the program holds as long as it runs: the user's and the
// program folder's (a copy started from another home holds only the latter).
struct S_ProgramLocks {
    std::unique_ptr<plat::InstanceLock> user;
    std::unique_ptr<plat::InstanceLock> folder;
};

std::optional<S_ProgramLocks> WaitForProgramEnd(const QString& program)
{
    QElapsedTimer waited;
    waited.start();
    const qint64 limitMs = qint64(WaitSeconds()) * 1000;
    for (;;) {
        S_ProgramLocks locks{std::make_unique<plat::InstanceLock>(kProgramName), nullptr};
        if (locks.user->Held()) {
            locks.folder = plat::InstanceLock::ForFolder(kProgramName, program);
            if (locks.folder->Held())
                return locks;
        }
        if (waited.elapsed() >= limitMs)
            return std::nullopt;
        locks = {};
        plat::Sleep(kPollMs);
    }
}

// Fault injection for the tests: with RJINSTALLER_HALT_AT=n the installer
// stops for good just before the n-th change it makes to the program folder
// or to its own files (counted from its first), after writing "halted" on its
// standard output, so that a test can kill it there as a power cut or a crash
// would. Unset, nothing halts.
Hook HaltPoint()
{
    bool ok = false;
    const int at = qEnvironmentVariableIntValue("RJINSTALLER_HALT_AT", &ok);
    if (!ok || at <= 0)
        return {};
    // Copies of the hook share one count.
    return [at, count = std::make_shared<int>(0)] {
        if (++*count != at)
            return;
        std::fputs("halted\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
}

// Applies what the list names; anything else in the folder never is.
S_RJInstallResult ApplyListedFiles(const QString& installer, const QString& program, const Log& log,
                                   const Hook& beforeChange)
{
    QFile listFile(installer + kInstallListFile);
    std::optional<QList<S_RJInstallEntry>> files;
    if (listFile.open(QIODevice::ReadOnly))
        files = ParseInstallList(listFile.readAll());
    if (!files) {
        const QString reason = "no valid list of files in " + listFile.fileName();
        log("-Error-" + reason);
        return {false, reason};
    }
    C_InstallFiles apply(installer + kInstallFilesFolder, program, installer, *files, log, beforeChange);
    const bool applied = apply.Apply();
    return {applied, apply.Reason()};
}

// Whatever the outcome, nothing of this update waits for a later run, and the
// program's next start learns how it ended.
void EndUpdate(const QString& installer, const S_RJInstallResult& result, const Log& log)
{
    if (!EndInstall(installer, result))
        log("-Error-cannot write " + installer + kInstallResultFile);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString installer = QDir(app.applicationDirPath()).absolutePath() + QLatin1Char('/');
    QDir parent(installer);
    parent.cdUp();
    const QString program = parent.absolutePath() + QLatin1Char('/');
    C_RJReportFile logFile(program + QStringLiteral("InstallLog.log"), 4, false);
    const Log log = [&logFile](const QString& text) { logFile.Write("RJInstaller > " + text); };

    QFile cfgFile(installer + QStringLiteral("installer.cfg"));
    std::optional<S_InstallerConfig> config;
    if (cfgFile.open(QIODevice::ReadOnly))
        config = ParseInstallerConfig(cfgFile.readAll());
    if (!config) {
        const QString reason = "no valid instructions in " + cfgFile.fileName();
        log("-Error-" + reason);
        EndUpdate(installer, {false, reason}, log);
        return 2;
    }
    log("waiting for " + kProgramName + " to end");
    std::optional<S_ProgramLocks> locks = WaitForProgramEnd(program);
    if (!locks) {
        const QString reason = QStringLiteral("the program did not end in time; nothing changed");
        log("-Error-" + reason);
        EndUpdate(installer, {false, reason}, log);
        return 3;
    }
    const Hook beforeChange = HaltPoint();
    const S_RJInstallResult result = ApplyListedFiles(installer, program, log, beforeChange);
    if (beforeChange)
        beforeChange();
    EndUpdate(installer, result, log);
    locks.reset();

    const QString restart = program + config->ProgramToStart();
    if (!plat::Launcher::StartDetached(restart, {}, program)) {
        log("-Error-cannot start " + restart);
        return 4;
    }
    log("started " + restart);
    return result.applied ? 0 : 1;
}
