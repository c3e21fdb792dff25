/*
 * Keeps the installed maker of mail scanners behind a mutex and calls it on request.
 */
#include "data/MailScannerFactory.h"

#include <mutex>

namespace {

std::mutex g_lock;
MailScannerFactory g_factory;

} // namespace

void SetMailScannerFactory(MailScannerFactory factory)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_factory = std::move(factory);
}

std::unique_ptr<C_RJToolScan> MakeMailScanner(int slot, const QString& selectionPath)
{
    MailScannerFactory factory;
    {
        // Only the copy is made under the lock; the maker runs after its release, so it may itself
        // call SetMailScannerFactory without a deadlock.
        std::lock_guard<std::mutex> lock(g_lock);
        factory = g_factory;
    }
    return factory ? factory(slot, selectionPath) : nullptr;
}
