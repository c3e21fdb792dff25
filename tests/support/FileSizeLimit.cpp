/*
 * Lowers the file size limit in a forked child alone, so the caller's own limit stays as it was.
 */
#include "support/FileSizeLimit.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

int RunWithFileSizeLimit(long limitBytes, const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    // Only the low eight bits survive: a body returning 256 reads as 0.
    return WEXITSTATUS(status);
}
