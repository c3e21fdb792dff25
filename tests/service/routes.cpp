#include "routes.h"

namespace svc {

void RegisterRoutes(ServiceStandIn& service)
{
    RegisterTest(service);
    RegisterDebug(service);
}

} // namespace svc
