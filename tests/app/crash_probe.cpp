// Starts the application centre in the program folder of the environment
// (SOLVANTA_HOME), then crashes as asked:
//   null      write through a null pointer
//   abort     abort()
//   divide    integer division by zero
//   inhandler write through a null pointer, and fault again inside every entry of the handling
//   once      write through a null pointer, and fault once more inside the first entry
//   nocentre  install the handler without a centre, then write through a null pointer
#include "app/AppCenter.h"
#include "app/CrashHandler.h"
#include "base/Utils.h"
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <cstring>

namespace {

volatile int* volatile g_nowhere = nullptr;
volatile int g_zero = 0;

void WriteNull()
{
    *g_nowhere = 1;
}

int DivideByZero()
{
    int result;
    const int dividend = 7;
    const int divisor = g_zero;
    // idiv traps on a zero divisor, whatever the sanitizers would check.
    asm volatile("cltd\n\tidivl %2" : "=a"(result) : "a"(dividend), "r"(divisor) : "edx");
    return result;
}

void FaultInEveryEntry(int)
{
    WriteNull();
}

void FaultInFirstEntry(int entry)
{
    if (entry == 1)
        WriteNull();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const char* mode = argv[1];
    if (std::strcmp(mode, "nocentre") == 0) {
        const QString logFolder = plat::ProgramFolder() + QStringLiteral("Log/");
        MkPath(logFolder);
        C_RJCrashHandler::Init(logFolder, QString());
        WriteNull();
        return 3;
    }

    C_RJAppCenter center;
    SetAppCenter(&center);
    S_RJAppCenterSetup setup;
    setup.appName = QStringLiteral("Solvanta");
    setup.companyName = QStringLiteral("Solvanta");
    setup.exeName = QStringLiteral("Solvanta");
    setup.version = QStringLiteral("4.0.6.1199");
    setup.logFileName = QStringLiteral("Core.log");
    center.Init(setup);

    if (std::strcmp(mode, "null") == 0) {
        WriteNull();
    } else if (std::strcmp(mode, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(mode, "divide") == 0) {
        return DivideByZero();
    } else if (std::strcmp(mode, "inhandler") == 0) {
        C_RJCrashHandler::SetEntryHook(FaultInEveryEntry);
        WriteNull();
    } else if (std::strcmp(mode, "once") == 0) {
        C_RJCrashHandler::SetEntryHook(FaultInFirstEntry);
        WriteNull();
    }
    return 3;
}
