/*
 * Looks the scheduler up at each call and silently drops the command without one.
 */
#include "core/GuiSend.h"

#include "core/Scheduler.h"

void SendCommandToGui(I_RJCommand& command)
{
    if (I_RJScheduler* scheduler = GetScheduler())
        scheduler->SendCommand(&command);
}
