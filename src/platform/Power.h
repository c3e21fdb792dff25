#pragma once

namespace plat {

// Switching the computer off. The system one runs "systemctl poweroff" or
// "systemctl reboot"; tests install a recording fake.
class Power {
public:
    virtual ~Power() = default;
    virtual bool PowerOff() = 0;    // true when the request was accepted
    virtual bool Reboot() = 0;
};

Power& GetPower();
// Installs a power seam (not owned); null restores the system one. Returns the previous one.
Power* SetPower(Power* power);

} // namespace plat
