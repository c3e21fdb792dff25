#pragma once

#include <QDateTime>

class QMutex;
class QWaitCondition;

namespace plat {

// The program's view of time. Every date function and every wait goes through
// it, so tests can run timers and retries in virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() = 0;          // local date and time
    virtual void Sleep(int ms) = 0;       // blocks the calling thread
    virtual qint64 MonotonicMs() = 0;     // never goes back; for elapsed times
    // Elapsed time that also counts a suspend, as the wall clock does.
    virtual qint64 BootMs() { return MonotonicMs(); }
    // Waits on the condition (the mutex locked by the caller) for at most ms;
    // the system clock wakes at once when the condition is signalled, a
    // test's clock passes the time with Sleep.
    virtual void WaitFor(QWaitCondition& condition, QMutex& mutex, int ms);
};

// The clock in force: the system clock unless a test set another one.
Clock& GetClock();
// Replaces the clock (not owned); null restores the system clock.
void SetClock(Clock* clock);

inline QDateTime Now() { return GetClock().Now(); }
inline void Sleep(int ms) { GetClock().Sleep(ms); }
inline qint64 MonotonicMs() { return GetClock().MonotonicMs(); }
inline qint64 BootMs()
{
    return GetClock().BootMs();
}

} // namespace plat
