#pragma once

// Starts the program at logon (on) or stops doing so (off): the "Run" value
// named after the program in the current user's registry, and the desktop's
// autostart entry.
void AutoStart(bool on);
