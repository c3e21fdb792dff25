#include "core/ClockJump.h"

#include "platform/Clock.h"

#include <cstdlib>

C_RJClockJump::C_RJClockJump()
{
    Read(m_wallMs, m_bootMs);
}

qint64 C_RJClockJump::Check()
{
    qint64 wall = 0;
    qint64 boot = 0;
    Read(wall, boot);
    const qint64 drift = (wall - m_wallMs) - (boot - m_bootMs);
    m_wallMs = wall;
    m_bootMs = boot;
    return std::llabs(drift) > kJumpMs ? drift : 0;
}

void C_RJClockJump::Read(qint64& wallMs, qint64& bootMs)
{
    // Read again while much time passed between the two reads (a suspend
    // just then), which would look like a jump.
    qint64 before = plat::BootMs();
    for (;;) {
        wallMs = plat::Now().toMSecsSinceEpoch();
        bootMs = plat::BootMs();
        if (bootMs - before < kJumpMs / 2)
            return;
        before = bootMs;
    }
}
