#pragma once

#include "app/CrashHandler.h"

#include <QByteArray>

#include <csignal>

// The part of the crash handler that runs inside the signal handler: it writes
// the dump, the log lines and the marker with async-signal-safe calls only.
// Its paths and clock offset are set before the handler is installed; the
// setters are not signal-safe.
class C_RJCrashWriter {
public:
    // False when a path does not fit the writer's fixed buffers.
    static bool SetPaths(const QByteArray& dump, const QByteArray& log, const QByteArray& pending);
    static void SetUtcOffset(long seconds);
    static void SetEntryHook(C_RJCrashHandler::EntryHook hook);

    // The handler of the fatal signals (SA_SIGINFO).
    static void OnSignal(int signal, siginfo_t* info, void* context);
};
