#pragma once

#include <string>

namespace svc {

// Prepares the storage folder for the local demo: account DEMO0001
// (provision=1) when missing. Endpoint groups add their demo settings here.
// With `outlook` the account allows Outlook's mail (allowed_mailers "7"), at
// every start, so that a demo folder made without it offers Outlook too;
// without it an account that had it allows no mail client again.
void SetUpDemo(const std::string& dir, bool outlook = false);

class ServiceStandIn;
// The demo's update list: the service addresses a first start learns, no file.
void SetUpDemoUpdates(ServiceStandIn& service);

} // namespace svc
