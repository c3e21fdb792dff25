#pragma once

#include "platform/Clock.h"

#include <QMutex>

#include <functional>

// A clock in virtual time: Sleep advances it at once. Installs itself for the
// lifetime of the object.
class FakeClock final : public plat::Clock {
public:
    explicit FakeClock(const QDateTime& start = QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0)));
    ~FakeClock() override;

    QDateTime Now() override;
    void Sleep(int ms) override;
    qint64 MonotonicMs() override;

    // Lets `realMs` of real time pass in every later Sleep, so that virtual
    // time cannot outrun a thread that waits on real work (a request to the
    // service stand-in).
    void PaceSleeps(int realMs);
    // Runs `look` in every later Sleep, once the time has passed: a test
    // sees the files as they are while the code waits.
    void OnSleep(std::function<void()> look);
    void Advance(qint64 ms);
    void Set(const QDateTime& now);
    // Moves the wall clock alone, as a clock put right does: no time passes.
    void Jump(const QDateTime& now);
    int SleepCalls() const;

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
    qint64 m_mono = 0;
    int m_sleeps = 0;
    int m_paceMs = 0;
    std::function<void()> m_onSleep;
};
