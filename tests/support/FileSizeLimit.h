#pragma once

#include <functional>

// Runs `body` in a forked child whose files may not grow past `limitBytes`
// (RLIMIT_FSIZE, with SIGXFSZ ignored so writes fail with EFBIG): a full disk
// without filling one. Returns the child's exit code (body's result), -1 when
// it did not exit normally.
int RunWithFileSizeLimit(long limitBytes, const std::function<int()>& body);
