// Linked into every program of the tsan build, beside TsanQt.cpp. QProcess
// starts a program through clone() with vfork's flags: the child shares the
// parent's memory, the parent waits until the child has called exec. The
// sanitizer's runtime takes every clone() for a fork and hands the child the
// parent's thread state, which the parent then finds taken and stops on a
// failed check of the runtime's own. This definition stands in front of the
// runtime's and calls the C library's directly: the child only sets up its
// files and calls exec, and the parent goes on as after any other call.

#include "TsanNext.h"

#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...)
{
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto real = NextDefinition<Clone>("clone", nullptr);
    // The optional arguments, as the C library reads them for these flags.
    va_list more;
    va_start(more, argument);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    return real(function, stack, flags, argument, parentTid, tls, childTid);
}
