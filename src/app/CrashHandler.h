#pragma once

#include <QString>

#include <cstdint>

// The process's last word on a fatal signal. Init keeps everything the signal
// handler needs as plain bytes, so the handler itself only makes
// async-signal-safe calls: it writes "dump.dmp" (signal, code, address,
// registers, call stack, memory map), appends the exception and fault lines to
// "Core.log", leaves "crash.pending" for the next start (which sends the
// report) and ends the process with exit status 255. A fault inside the
// handling enters it again: the second entry only logs, the third only leaves
// the marker, the fourth ends the process with status 1.
class C_RJCrashHandler {
public:
    // Installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and
    // SIGTRAP on an alternate stack. The log folder ends with '/'.
    static void Init(const QString& logFolder, const QString& crashAddress);

    static QString CrashAddress();
    static QString PendingMarkerPath();      // <log folder>crash.pending

    // The code a signal stands for: SIGSEGV 0xC0000005 (0xC00000FD for a stack
    // overflow), SIGBUS 0xC0000006 (0x80000002 misaligned), SIGFPE by si_code,
    // SIGILL 0xC000001D (0xC0000096 privileged), SIGTRAP 0x80000003, SIGABRT 6.
    static std::uint32_t ExceptionCode(int signal, int siCode, bool stackOverflow);
    // The code's name ("ACCESS_VIOLATION" ...); "SIGABRT" for 6; "UNKNOWN" otherwise.
    static const char* ExceptionName(std::uint32_t code);

    // Tests: called on every entry of the handler after the dump, with the
    // entry's number (1 to 3), so a test can fault inside the handling.
    using EntryHook = void (*)(int entry);
    static void SetEntryHook(EntryHook hook);
};
