#pragma once

#include <QtGlobal>

// Tells when the wall clock moved against the time that passed (a clock put
// right, a time zone set): more than two minutes either way between two looks.
// A suspend moves both alike and is no jump. One per watching thread.
class C_RJClockJump {
public:
    C_RJClockJump();
    // True when the clock jumped since the last look.
    bool Check();

    static constexpr qint64 kJumpMs = 120000;

private:
    qint64 m_wallMs;
    qint64 m_bootMs;
};
