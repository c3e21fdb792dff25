#pragma once

#include "net/BackNet.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// Keeps a backup's session alive: "NOOP" every 180 seconds (clock seam) on a
// service client of its own, until stopped; a stop wakes it at once. A
// refused keep-alive is remembered for the run to see at its next check.
class NoopThread : public QThread {
public:
    static constexpr qint64 kPeriodMs = 180000;

    void Stop();
    bool Failed() const;

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_failed = false;             // under m_mutex
    std::atomic<bool> m_stop{false};   // written under m_mutex, so a stop never misses the wait
    C_RJBackNet m_net;                 // no receiver
};
