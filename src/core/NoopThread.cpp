#include "core/NoopThread.h"

#include "base/Log.h"
#include "platform/Clock.h"

bool NoopThread::Failed() const
{
    QMutexLocker lock(&m_mutex);
    return m_failed;
}

void NoopThread::Stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
    }
    m_wake.wakeAll();
}

void NoopThread::run()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stop) {
        // Waited in slices of at most a second: a test's clock passes each
        // slice as a sleep, so a stop is still seen soon in virtual time.
        const qint64 due = plat::MonotonicMs() + kPeriodMs;
        for (qint64 left = kPeriodMs; !m_stop && left > 0; left = due - plat::MonotonicMs())
            plat::GetClock().WaitFor(m_wake, m_mutex, int(qMin<qint64>(left, 1000)));
        if (m_stop)
            break;
        lock.unlock();
        const bool ok = m_net.go(QStringLiteral("NOOP"), QString()) == 1;
        lock.relock();
        if (!ok) {
            LogText(1, QStringLiteral("-Error-Erreur NOOP"));
            m_failed = true;
        }
    }
}
