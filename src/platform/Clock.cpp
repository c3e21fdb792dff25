/*
 * Supplies the system clock and the switch that lets another clock take its place. GetClock reads
 * one atomic pointer at each call, so a replacement takes effect from the next call on.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <ctime>

namespace plat {
namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { m_timer.start(); }
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    void Sleep(int ms) override
    {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
    }
    qint64 MonotonicMs() override { return m_timer.elapsed(); }
    qint64 BootMs() override
    {
        timespec t{};
        clock_gettime(CLOCK_BOOTTIME, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }
    void WaitFor(QWaitCondition& condition, QMutex& mutex, int ms) override
    {
        // With ms at 0 or below this returns at once, without releasing the mutex.
        if (ms > 0)
            condition.wait(&mutex, static_cast<unsigned long>(ms));
    }

private:
    QElapsedTimer m_timer;
};

SystemClock& systemClock()
{
    // Built on first use, which C++ makes thread-safe; MonotonicMs counts from that moment.
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> g_clock{nullptr};

} // namespace

void Clock::WaitFor(QWaitCondition&, QMutex& mutex, int ms)
{
    // The mutex is released so other threads can progress during the sleep, and is held again on
    // return, as after a real condition wait. The condition itself is not watched.
    mutex.unlock();
    Sleep(ms);
    mutex.lock();
}

Clock& GetClock()
{
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

void SetClock(Clock* clock)
{
    // Release pairs with the acquire in GetClock: a thread that sees the pointer also sees the
    // clock's finished construction.
    g_clock.store(clock, std::memory_order_release);
}

} // namespace plat
