#pragma once

class I_RJCommand;

// Hands a command to the GUI through the scheduler; the caller keeps it.
// Nothing is sent once shutdown has begun (no scheduler).
void SendCommandToGui(I_RJCommand& command);
