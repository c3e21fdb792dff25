/*
 * Prepares the process for a fatal signal while normal calls are still allowed. Init hands paths
 * and the clock offset to C_RJCrashWriter, then installs its OnSignal; the folder and address
 * texts stay here for later queries.
 */
#include "app/CrashHandler.h"

#include "app/CrashWriter.h"
#include "base/Log.h"

#include <QDateTime>
#include <QFile>

#include <csignal>
#include <execinfo.h>

namespace {

constexpr std::size_t kAltStackSize = 256 * 1024;
alignas(16) char g_altStack[kAltStackSize];
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
QString* g_crashAddress = nullptr;
QString* g_logFolder = nullptr;

} // namespace

void C_RJCrashHandler::Init(const QString& logFolder, const QString& crashAddress)
{
    // Runs first, so a path that does not fit ends Init before any handler is installed.
    if (!C_RJCrashWriter::SetPaths(QFile::encodeName(logFolder + QStringLiteral("dump.dmp")),
                                   QFile::encodeName(logFolder + QStringLiteral("Core.log")),
                                   QFile::encodeName(logFolder + QStringLiteral("crash.pending")))) {
        LogText(1, QStringLiteral("-Error-C_RJCrashHandler::Init() > log folder path too long"));
        return;
    }
    // Kept for the next start's report; never freed, the handler may run at exit.
    if (g_crashAddress == nullptr) {
        // Allocated once; a repeated Init only replaces the texts.
        g_crashAddress = new QString;
        g_logFolder = new QString;
    }
    *g_crashAddress = crashAddress;
    *g_logFolder = logFolder;
    C_RJCrashWriter::SetUtcOffset(QDateTime::currentDateTime().offsetFromUtc());

    // The first stack walk loads the unwinder, which the handler cannot do.
    void* frames[4];
    ::backtrace(frames, 4);

    // After a stack overflow the normal stack has no room left for a handler, hence a separate
    // one.
    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = C_RJCrashWriter::OnSignal;
    // SA_NODEFER leaves the signal unblocked during handling, so a second fault enters OnSignal
    // again and gets counted.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QString C_RJCrashHandler::CrashAddress()
{
    return g_crashAddress ? *g_crashAddress : QString();
}

QString C_RJCrashHandler::PendingMarkerPath()
{
    return g_logFolder ? *g_logFolder + QStringLiteral("crash.pending") : QString();
}

void C_RJCrashHandler::SetEntryHook(EntryHook hook)
{
    C_RJCrashWriter::SetEntryHook(hook);
}
