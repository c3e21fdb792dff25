// The front host: the home page the client shows (/news/index.html and the
// files it refers to, from the stand-in's news folder) and the text file of
// the client's connection test.
#include "Files.h"
#include "ServiceStandIn.h"
#include "routes.h"

#include <QDir>
#include <QFileInfo>

namespace svc {

void RegisterFront(ServiceStandIn& service)
{
    service.Route("GET", R"(/urltest\.txt)",
                  [](Call&, httplib::Response& res) { res.set_content("TESTOK", "text/plain"); });
    service.Route("GET", R"(/news/(.+))", [](Call& call, httplib::Response& res) {
        const std::string& dir = call.service.options().newsDir;
        const QString root = QDir::cleanPath(QString::fromStdString(dir));
        const QString path = QDir::cleanPath(root + "/" + QString::fromStdString(call.matches[0]));
        if (dir.empty() || !path.startsWith(root + "/") || !QFileInfo(path).isFile()) {
            res.status = 404;
            return;
        }
        std::string bytes;
        ReadFile(path.toStdString(), bytes);
        res.set_content(bytes, path.endsWith(".html") ? "text/html" : "application/octet-stream");
    });
}

} // namespace svc
