#include "demo.h"

#include "Accounts.h"
#include "ServiceStandIn.h"
#include "routes_update.h"

namespace svc {

namespace {

void createDemoAccount(const std::string& dir)
{
    Account demo;
    demo.serial = "DEMO0001";
    demo.values["provision"] = "1";
    // The file cipher keys are handed out once, with the account's certificates.
    demo.values["clef1"] = "demo-clef-1-7c41e2";
    demo.values["clef2"] = "demo-clef-2-95ab03";
    if (!WriteAccount(dir, demo))
        return;
    if (const auto account = ReadAccount(dir, "DEMO0001"))
        WriteSettings(*account, {{"maxsize", "10737418240"},
                                 {"usedsize", "0"},
                                 {"cron_getconfig", "180"},
                                 {"url_stats", "{base}/cgi/stats.cgi"},
                                 {"url_homenews", "{base}/news/index.html"}});
}

} // namespace

void SetUpDemo(const std::string& dir, bool outlook)
{
    if (!ReadAccount(dir, "DEMO0001"))
        createDemoAccount(dir);
    const auto account = ReadAccount(dir, "DEMO0001");
    if (!account)
        return;
    auto settings = ReadSettings(*account);
    if (!outlook && !settings.count("allowed_mailers"))
        return;
    settings["allowed_mailers"] = outlook ? "7" : "";
    WriteSettings(*account, settings);
}

void SetUpDemoUpdates(ServiceStandIn& service)
{
    service.update().Setting("url_cgi_gonogo", "{base}/cgi/gonogo.cgi");
    service.update().Setting("url_stats", "{base}/cgi/stats.cgi");
}

} // namespace svc
