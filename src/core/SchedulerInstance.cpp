/*
 * Holds the process's scheduler pointer in an atomic for callers on different threads, and hands
 * the same pointer to C_RJBackNet as its status receiver.
 */
#include "core/Scheduler.h"

#include "net/BackNet.h"

#include <atomic>

namespace {

std::atomic<I_RJScheduler*> g_scheduler{nullptr};

} // namespace

I_RJScheduler* GetScheduler() { return g_scheduler.load(); }

void SetScheduler(I_RJScheduler* scheduler)
{
    g_scheduler.store(scheduler);
    C_RJBackNet::SetStatusReceiver(scheduler);
}

void I_RJScheduler::CommandReceive(I_RJCommand* command)
{
    if (command)
        SendCommand(command);
}
