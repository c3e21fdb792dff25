#pragma once

#include <QString>

namespace plat {

// The logon entry: $XDG_CONFIG_HOME/autostart/Solvanta.desktop, starting the
// program, with "/delayed" unless told otherwise.
QString AutostartEntryPath();

// Writes the entry atomically for the program's path. A path holding a control
// character is refused: false and a level-1 log line.
bool WriteAutostartEntry(const QString& programPath, bool delayed = true);
// Removes the entry; true when it is gone afterwards.
bool RemoveAutostartEntry();

// The Exec= value for the program: the path quoted as a desktop entry wants it,
// then " /delayed" when delayed.
QString AutostartExecValue(const QString& programPath, bool delayed = true);

} // namespace plat
