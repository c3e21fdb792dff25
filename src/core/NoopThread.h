#pragma once

#include "net/BackNet.h"

#include <QMutex>
#include <QThread>

#include <atomic>

// Keeps a backup's session alive: "NOOP" every 180 seconds (clock seam) on a
// service client of its own, until stopped. A refused keep-alive is remembered
// for the run to see at its next check.
class NoopThread : public QThread {
public:
    static constexpr int kTicks = 180;

    void Stop() { m_stop = true; }
    bool Failed() const;

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    bool m_failed = false;             // under m_mutex
    std::atomic<bool> m_stop{false};
    C_RJBackNet m_net;                 // no receiver
};
