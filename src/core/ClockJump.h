#pragma once

#include <QtGlobal>

// Tells when the wall clock moved against the time that passed (a clock put
// right, a time zone set): more than two minutes either way between two looks.
// A suspend moves both alike and is no jump. One per watching thread.
class C_RJClockJump {
public:
    C_RJClockJump();
    // How far the clock jumped since the last look, in ms (ahead when
    // positive); 0 when it did not.
    qint64 Check();

    static constexpr qint64 kJumpMs = 120000;

private:
    // The wall clock and the elapsed time, read together.
    static void Read(qint64& wallMs, qint64& bootMs);

    qint64 m_wallMs = 0;
    qint64 m_bootMs = 0;
};
