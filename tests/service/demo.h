#pragma once

#include <string>

namespace svc {

// Prepares the storage folder for the local demo: account DEMO0001
// (provision=1) when missing. Endpoint groups add their demo settings here.
// At every start the account allows Thunderbird's mail (allowed_mailers "8"),
// and with `outlook` Outlook's too ("78"), so that a demo folder made without
// Outlook offers it when asked, and one made with it no longer does.
void SetUpDemo(const std::string& dir, bool outlook = false);

class ServiceStandIn;
// The demo's update list: the service addresses a first start learns, no file.
void SetUpDemoUpdates(ServiceStandIn& service);

} // namespace svc
