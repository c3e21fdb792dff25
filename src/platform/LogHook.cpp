/*
 * Forwards log checks and lines to two installed function pointers; while they are null, LogOn
 * answers false and Log drops the text.
 */
#include "platform/LogHook.h"

#include <atomic>

namespace plat {
namespace {
std::atomic<LogEnabledFunction> g_enabled{nullptr};
std::atomic<LogTextFunction> g_text{nullptr};
} // namespace

void SetLogHook(LogEnabledFunction enabled, LogTextFunction text)
{
    g_enabled.store(enabled);
    g_text.store(text);
}

bool LogOn(int level)
{
    // Loaded once, so a detach between test and call cannot yield null.
    LogEnabledFunction enabled = g_enabled.load();
    return enabled && enabled(level);
}

void Log(int level, const QString& text)
{
    LogTextFunction write = g_text.load();
    if (write)
        write(level, text);
}

} // namespace plat
