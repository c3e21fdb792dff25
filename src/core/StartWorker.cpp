/*
 * Runs posted jobs one after another on a thread that the first post starts; queue and stop flag
 * are shared under one mutex.
 */
#include "core/StartWorker.h"

C_RJStartWorker::C_RJStartWorker(std::unique_ptr<I_RJStartNet> net) : m_net(std::move(net)) {}

C_RJStartWorker::~C_RJStartWorker()
{
    // Must come before wait(): with an empty queue run() sleeps until the flag is set.
    RequestStop();
    wait();
}

void C_RJStartWorker::Post(std::function<void()> job)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopping)
        return;
    m_jobs.push_back(std::move(job));
    m_wake.wakeAll();
    if (!isRunning())
        start();
}

void C_RJStartWorker::RequestStop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_jobs.clear();
        m_wake.wakeAll();
    }
    m_net->Cancel();
}

void C_RJStartWorker::run()
{
    for (;;) {
        std::function<void()> job;
        {
            QMutexLocker lock(&m_mutex);
            while (m_jobs.empty() && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Called without the lock, so other threads, or the job itself, can post meanwhile.
        job();
    }
}
