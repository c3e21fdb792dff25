#pragma once

// Starts the program at logon (on) or stops doing so (off): the "Run" value
// named after the program in the current user's registry, and the desktop's
// autostart entry. A delayed start passes "/delayed" to the program.
void AutoStart(bool on, bool delayed = true);

// The current user's registry key whose values start programs at logon.
extern const char kAutoStartRunKey[];
