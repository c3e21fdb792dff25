/*
 * Publishes the core module through an atomic pointer; release and acquire ensure that a thread
 * seeing it also sees its construction.
 */
#include "core/CoreState.h"

#include <atomic>

namespace {

std::atomic<I_RJCoreState*> g_coreState{nullptr};

} // namespace

I_RJCoreState* GetCoreState() { return g_coreState.load(std::memory_order_acquire); }

void SetCoreState(I_RJCoreState* state) { g_coreState.store(state, std::memory_order_release); }

void ComputeNextBackup()
{
    if (I_RJCoreState* core = GetCoreState())
        core->ComputeNextBackup();
}
