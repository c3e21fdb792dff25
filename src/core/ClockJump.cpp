#include "core/ClockJump.h"

#include "platform/Clock.h"

#include <cstdlib>

C_RJClockJump::C_RJClockJump() : m_wallMs(plat::Now().toMSecsSinceEpoch()), m_bootMs(plat::BootMs()) {}

bool C_RJClockJump::Check()
{
    const qint64 wall = plat::Now().toMSecsSinceEpoch();
    const qint64 boot = plat::BootMs();
    const qint64 drift = (wall - m_wallMs) - (boot - m_bootMs);
    m_wallMs = wall;
    m_bootMs = boot;
    return std::llabs(drift) > kJumpMs;
}
