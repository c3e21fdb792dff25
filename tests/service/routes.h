#pragma once

#include <cstdint>

namespace svc {

class ServiceStandIn;

// Every endpoint group registers its routes here; RegisterRoutes calls them all.
void RegisterRoutes(ServiceStandIn& service);

// routes_test.cpp: /echo, /blob/<n>, /sink, /login.
void RegisterTest(ServiceStandIn& service);

// routes_debug.cpp: /debug.php, the problem reports.
void RegisterDebug(ServiceStandIn& service);

// Byte i of the deterministic content of /blob/<n>.
inline unsigned char BlobByte(uint64_t i)
{
    return static_cast<unsigned char>((i ^ (i >> 8) ^ (i >> 16) ^ (i >> 24)) * 131u + 7u);
}

} // namespace svc
