/*
 * Runs systemctl for power requests, unless SetPower has put another object in front of the
 * built-in one.
 */
#include "platform/Power.h"

#include <QProcess>
#include <QStringList>

#include <atomic>

namespace plat {
namespace {

class SystemPower final : public Power {
public:
    bool PowerOff() override { return run(QStringLiteral("poweroff")); }
    bool Reboot() override { return run(QStringLiteral("reboot")); }

private:
    static bool run(const QString& verb)
    {
        // A fixed argument list, no shell.
        return QProcess::execute(QStringLiteral("systemctl"), QStringList{verb}) == 0;
    }
};

SystemPower g_system;
std::atomic<Power*> g_power{nullptr};

} // namespace

Power& GetPower()
{
    // Loaded once, so the null test and the dereference see the same pointer even if SetPower runs
    // in between.
    Power* p = g_power.load();
    return p ? *p : g_system;
}

Power* SetPower(Power* power)
{
    return g_power.exchange(power);
}

} // namespace plat
