// The home page the client shows: /news/index.html and the files it refers
// to, from the fixture folder tests/fixtures/news/.
#include "Files.h"
#include "ServiceStandIn.h"
#include "routes.h"

#include <QDir>
#include <QFileInfo>

namespace svc {

void RegisterFront(ServiceStandIn& service)
{
    service.Route("GET", R"(/news/(.+))", [](Call& call, httplib::Response& res) {
        const QString root = QDir::cleanPath(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/news");
        const QString path = QDir::cleanPath(root + "/" + QString::fromStdString(call.matches[0]));
        if (!path.startsWith(root + "/") || !QFileInfo(path).isFile()) {
            res.status = 404;
            return;
        }
        std::string bytes;
        ReadFile(path.toStdString(), bytes);
        res.set_content(bytes, path.endsWith(".html") ? "text/html" : "application/octet-stream");
    });
}

} // namespace svc
