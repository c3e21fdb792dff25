/*
 * Answers whether the computer is online, through an installed NetState or, while none is set, the
 * system one. The system one looks for a default route first and falls back to the interface list
 * when the table cannot be opened or has no such route. The installed pointer is atomic but not
 * owned, so its object must outlive its use.
 */
#include "platform/NetState.h"

#include <QFile>
#include <QList>

#include <atomic>

#include <ifaddrs.h>
#include <net/if.h>

namespace plat {
namespace {

constexpr unsigned kRouteUp = 0x1;   // RTF_UP

bool HasRunningInterface()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        const unsigned flags = a->ifa_flags;
        // Loopback is left out because it is up even on a machine without a network.
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

class SystemNetState : public NetState {
public:
    bool IsOnline() override
    {
        QFile routes(QStringLiteral("/proc/net/route"));
        if (routes.open(QIODevice::ReadOnly) && HasDefaultRoute(routes.read(1 << 20)))
            return true;
        return HasRunningInterface();
    }
};

SystemNetState g_system;
std::atomic<NetState*> g_state{nullptr};

} // namespace

NetState& GetNetState()
{
    NetState* state = g_state.load();
    return state ? *state : g_system;
}

void SetNetState(NetState* state) { g_state.store(state); }

bool HasDefaultRoute(const QByteArray& routeTable)
{
    // "Iface Destination Gateway Flags ...", one route a line after the title.
    const QList<QByteArray> lines = routeTable.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 4)
            continue;
        bool destOk = false, flagsOk = false;
        // A failed conversion returns 0, which would pass for the default destination, hence
        // destOk. The fields "eth0 00000000 0100A8C0 0003" give destination 0 and flags 3, whose
        // lowest bit is set, so the result is true.
        const qulonglong destination = fields[1].toULongLong(&destOk, 16);
        const qulonglong flags = fields[3].toULongLong(&flagsOk, 16);
        if (destOk && flagsOk && destination == 0 && (flags & kRouteUp))
            return true;
    }
    return false;
}

} // namespace plat
