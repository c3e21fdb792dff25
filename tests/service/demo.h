#pragma once

#include <string>

namespace svc {

// Prepares the storage folder for the local demo: account DEMO0001
// (provision=1) when missing. Endpoint groups add their demo settings here.
void SetUpDemo(const std::string& dir);

class ServiceStandIn;
// The demo's update list: the service addresses a first start learns, no file.
void SetUpDemoUpdates(ServiceStandIn& service);

} // namespace svc
