/*
 * Records what a link end reports through its two callbacks so that a test on another thread can
 * wait for it and look at it. The callbacks append under one mutex and wake the waiters, whose
 * conditions are tested again under that same mutex. Nothing is removed, so the counts given to
 * the wait methods are totals since construction.
 */
#pragma once

#include "link/Connect.h"
#include "support/Unshared.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Keeps every frame and state a link end reports, from any thread, and lets a
// test wait for them.
class RecordingReceiver : public I_RJConnectReceive {
public:
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        QMutexLocker lock(&m_mutex);
        // This constructor copies the bytes, so the record does not depend on the caller's buffer
        // after the return.
        m_frames << QByteArray(reinterpret_cast<const char*>(buffer), int(size));
        m_changed.wakeAll();
    }
    void ConnectionEvent(E_RJConnectState state) override
    {
        QMutexLocker lock(&m_mutex);
        m_states << int(state);
        m_stateThreads << QThread::currentThread();
        m_changed.wakeAll();
    }

    QList<QByteArray> Frames() const
    {
        QMutexLocker lock(&m_mutex);
        return Unshared(m_frames);
    }
    QList<int> States() const
    {
        QMutexLocker lock(&m_mutex);
        return Unshared(m_states);
    }
    QList<QThread*> StateThreads() const
    {
        QMutexLocker lock(&m_mutex);
        return Unshared(m_stateThreads);
    }

    // True once count frames arrived, false after timeoutMs without them.
    bool WaitForFrames(int count, int timeoutMs = 30000)
    {
        // The condition runs with m_mutex held, so it reads the list itself; calling Frames() here
        // would lock the non-recursive mutex twice.
        return WaitUntil([&] { return m_frames.size() >= count; }, timeoutMs);
    }
    bool WaitForStates(int count, int timeoutMs = 30000)
    {
        return WaitUntil([&] { return m_states.size() >= count; }, timeoutMs);
    }
    bool WaitForState(int state, int timeoutMs = 30000)
    {
        return WaitUntil([&] { return m_states.contains(state); }, timeoutMs);
    }

private:
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
    {
        QMutexLocker lock(&m_mutex);
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            // A report may arrive just as the time runs out, so the condition decides, not the
            // timeout.
            if (!m_changed.wait(&m_mutex, deadline))
                return done();
        }
        return true;
    }

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QList<QByteArray> m_frames;
    QList<int> m_states;
    QList<QThread*> m_stateThreads;
};
