#include "link/Connect.h"
#include "link/ConnectConfig.h"

// Out of line, so that the interfaces' vtables live in one object file.
I_RJConnectReceive::~I_RJConnectReceive() = default;
I_RJConnect::~I_RJConnect() = default;
I_RJConnectConfig::~I_RJConnectConfig() = default;
