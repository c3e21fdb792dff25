/*
 * Hands out the installed provider or, while there is none, g_library; the acquire load pairs with
 * the release store, so another thread sees a provider as it was when installed.
 */
#include "mail/OutlookAccess.h"

#include "mail/Outlook.h"

#include <atomic>

namespace {

C_RJOutlook g_library;
std::atomic<I_RJOutlookAccess*> g_provider{nullptr};

} // namespace

I_RJOutlookAccess& OutlookAccess()
{
    I_RJOutlookAccess* provider = g_provider.load(std::memory_order_acquire);
    return provider ? *provider : g_library;
}

void SetOutlookAccess(I_RJOutlookAccess* provider)
{
    g_provider.store(provider, std::memory_order_release);
}
