#include "core/NoopThread.h"

#include "base/Log.h"
#include "platform/Clock.h"

bool NoopThread::Failed() const
{
    QMutexLocker lock(&m_mutex);
    return m_failed;
}

void NoopThread::run()
{
    int ticks = 0;
    while (!m_stop) {
        plat::Sleep(1000);
        if (++ticks < kTicks || m_stop)
            continue;
        ticks = 0;
        if (m_net.go(QStringLiteral("NOOP"), QString()) != 1) {
            LogText(1, QStringLiteral("-Error-Erreur NOOP"));
            QMutexLocker lock(&m_mutex);
            m_failed = true;
        }
    }
}
