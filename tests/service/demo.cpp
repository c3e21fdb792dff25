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
    // A new account: no backup yet and none planned, so that its first start
    // runs no catch-up backup; a planned backup that is missed is caught up
    // on any day.
    if (const auto account = ReadAccount(dir, "DEMO0001"))
        WriteSettings(*account, {{"maxsize", "10737418240"},
                                 {"cron_getconfig", "180"},
                                 {"url_stats", "{base}/cgi/stats.cgi"},
                                 {"url_homenews", "{base}/news/index.html"},
                                 {"versioning", "1"},
                                 {"novault", "1"},
                                 {"rapport", "1,1,1,1"},
                                 {"cron_schedule", "n,n,n,n,n,n,n"},
                                 {"cron_shutdown", "0,0,0,0,0,0,0"},
                                 {"cron_retry", "1,1,1,1,1,1,1"},
                                 {"last_backup", ""}});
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
    settings["allowed_mailers"] = outlook ? "78" : "8";
    // The program's own default count, kept once the user sets another.
    settings.emplace("numversions", "3");
    WriteSettings(*account, settings);
}

void SetUpDemoUpdates(ServiceStandIn& service)
{
    service.update().Setting("url_cgi_gonogo", "{base}/cgi/gonogo.cgi");
    service.update().Setting("url_stats", "{base}/cgi/stats.cgi");
}

} // namespace svc
