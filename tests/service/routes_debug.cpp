// The problem-report script: the request log keeps each report (query, part
// names, file names, sizes, CRC-32 and the stored bytes of each file part).
#include "ServiceStandIn.h"
#include "routes.h"

namespace svc {

void RegisterDebug(ServiceStandIn& service)
{
    for (const char* path : {"/debug.php", "/getlogs.cgi"}) {
        service.Route("POST", path, [](Call& call, httplib::Response& res) {
            res.set_content("OK " + std::to_string(call.record.parts.size()), "text/plain");
        });
    }
}

} // namespace svc
