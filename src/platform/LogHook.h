#pragma once

#include <QString>

namespace plat {

// The platform layer sits below the logger; the logger installs these two
// functions when it starts, so platform code can write log lines.
using LogEnabledFunction = bool (*)(int level);
using LogTextFunction = void (*)(int level, const QString& text);

void SetLogHook(LogEnabledFunction enabled, LogTextFunction text);   // nulls detach
bool LogOn(int level);
void Log(int level, const QString& text);

} // namespace plat
