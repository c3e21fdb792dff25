/*
 * Sets up the service's endpoints by passing the one service object to each group's register
 * function in turn.
 */
#include "routes.h"

namespace svc {

void RegisterRoutes(ServiceStandIn& service)
{
    RegisterTest(service);
    RegisterDebug(service);
    RegisterScript(service);
    RegisterTransfer(service);
    RegisterLogs(service);
    RegisterBackup(service);
    RegisterConfig(service);
    RegisterFront(service);
    RegisterUpdate(service);
    RegisterVault(service);
    RegisterRestore(service);
}

} // namespace svc
