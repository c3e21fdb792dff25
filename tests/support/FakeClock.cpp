/*
 * Stands in for the program's clock from construction to destruction, with time that moves only
 * when told to. Sleep moves it at once, and really waits only when a pace is set. One mutex guards
 * all the state, so threads may share it.
 */
#include "support/FakeClock.h"

#include <QThread>

FakeClock::FakeClock(const QDateTime& start)
    : m_now(start)
{
    plat::SetClock(this);
}

FakeClock::~FakeClock()
{
    plat::SetClock(nullptr);
}

QDateTime FakeClock::Now()
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

void FakeClock::Sleep(int ms)
{
    int pace = 0;
    std::function<void()> look;
    {
        QMutexLocker lock(&m_mutex);
        ++m_sleeps;
        m_now = m_now.addMSecs(ms);
        m_mono += ms;
        pace = m_paceMs;
        look = m_onSleep;
    }
    if (pace > 0)
        QThread::msleep(static_cast<unsigned long>(pace));
    // Called with the mutex released, so the callback may itself use the clock.
    if (look)
        look();
}

void FakeClock::PaceSleeps(int realMs)
{
    QMutexLocker lock(&m_mutex);
    m_paceMs = realMs;
}

void FakeClock::OnSleep(std::function<void()> look)
{
    QMutexLocker lock(&m_mutex);
    m_onSleep = std::move(look);
}

qint64 FakeClock::MonotonicMs()
{
    QMutexLocker lock(&m_mutex);
    return m_mono;
}

void FakeClock::Advance(qint64 ms)
{
    QMutexLocker lock(&m_mutex);
    m_now = m_now.addMSecs(ms);
    m_mono += ms;
}

void FakeClock::Set(const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    // Setting the time back leaves the monotonic count unchanged; Jump never touches it.
    m_mono += qMax<qint64>(0, m_now.msecsTo(now));
    m_now = now;
}

void FakeClock::Jump(const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    m_now = now;
}

int FakeClock::SleepCalls() const
{
    QMutexLocker lock(&m_mutex);
    return m_sleeps;
}
