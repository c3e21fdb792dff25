#include "core/Scheduler.h"

#include <atomic>

namespace {

std::atomic<I_RJScheduler*> g_scheduler{nullptr};

} // namespace

I_RJScheduler* GetScheduler() { return g_scheduler.load(); }

void SetScheduler(I_RJScheduler* scheduler) { g_scheduler.store(scheduler); }
