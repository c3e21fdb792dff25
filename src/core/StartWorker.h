#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <memory>

// The service request of the scheduler's greeting.
class I_RJStartNet {
public:
    virtual ~I_RJStartNet() = default;
    // Says "INIT" to the service and keeps its reply in the core settings.
    virtual void Greet() = 0;
    // Ends a running request early; from any thread.
    virtual void Cancel() = 0;
};

// One thread that runs the scheduler's start-up jobs in order, so that the
// main thread never waits on the network.
class C_RJStartWorker : public QThread {
public:
    explicit C_RJStartWorker(std::unique_ptr<I_RJStartNet> net);
    ~C_RJStartWorker() override;

    I_RJStartNet& Net() { return *m_net; }
    // Queued behind the jobs posted before; dropped once stopping.
    void Post(std::function<void()> job);
    // Drops the queued jobs and cancels the running one; the thread then ends.
    void RequestStop();

protected:
    void run() override;

private:
    std::unique_ptr<I_RJStartNet> m_net;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
};
