#pragma once

#include <QByteArray>

namespace plat {

// Whether the computer has a network connection. The system one is online
// when the routing table has a default route or an interface other than the
// loopback is up and running; tests install a scripted one.
class NetState {
public:
    virtual ~NetState() = default;
    virtual bool IsOnline() = 0;
};

NetState& GetNetState();
// Installs a net-state seam (not owned); null restores the system one.
void SetNetState(NetState* state);

inline bool IsOnline() { return GetNetState().IsOnline(); }

// True when the text of /proc/net/route holds a default route (destination
// 0 and the route up).
bool HasDefaultRoute(const QByteArray& routeTable);

} // namespace plat
