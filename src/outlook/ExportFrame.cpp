/*
 * Supplies what RunExport puts round an export: the lock, the argument test and the runtime scope,
 * taken in that order.
 */
#include "outlook/ExportFrame.h"

#include "outlook/ModelCalls.h"
#include "tarlib/TarNames.h"

namespace outlook {

std::mutex& ExportLock()
{
    static std::mutex lock;
    return lock;
}

bool ValidArguments(std::initializer_list<const char*> arguments)
{
    for (const char* argument : arguments) {
        if (!argument || !IsValidUtf8(argument))
            return false;
    }
    return true;
}

RuntimeScope::RuntimeScope(Runtime after) : m_release(after == Runtime::Released)
{
    // When this throws, the destructor does not run, so a refused initialisation is not followed
    // by an uninitialise.
    if (!plat::OutlookCoInitialize())
        throw ModelFailure();
}

RuntimeScope::~RuntimeScope()
{
    if (m_release)
        plat::OutlookCoUninitialize();
}

} // namespace outlook
