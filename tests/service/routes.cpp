#include "routes.h"

namespace svc {

void RegisterRoutes(ServiceStandIn& service)
{
    RegisterTest(service);
}

} // namespace svc
