#pragma once

// Actions and a scheduler stand-in for the dispatcher and scheduler tests.
// A blocking action runs until the test releases its command id, or until it
// is cancelled when it honours cancels.

#include "base/Command.h"
#include "core/Action.h"
#include "core/Scheduler.h"
#include "support/NoEngineParts.h"
#include "support/PumpUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <map>
#include <vector>

// What the test actions report, shared by prototypes and clones.
struct ActionBoard {
    struct Started {
        quint32 actionId;
        quint32 commandId;
        QByteArray frame;   // the start command's bytes
    };

    mutable QMutex mutex;
    QWaitCondition changed;
    QList<Started> started;
    QList<quint32> refreshes;
    std::map<quint32, qint32> cancelCodes;   // action id -> code seen when it ended cancelled
    QSet<quint32> released;                  // command ids allowed to end
    int deleted = 0;
    bool honourCancel = true;
    bool releasedAll = false;

    void Release(quint32 commandId)
    {
        QMutexLocker lock(&mutex);
        released.insert(commandId);
        changed.wakeAll();
    }
    void ReleaseAll()
    {
        QMutexLocker lock(&mutex);
        releasedAll = true;
        changed.wakeAll();
    }
    std::vector<quint32> StartedIds() const
    {
        QMutexLocker lock(&mutex);
        std::vector<quint32> ids;
        for (const Started& s : started)
            ids.push_back(s.commandId);
        return ids;
    }
    int Deleted() const
    {
        QMutexLocker lock(&mutex);
        return deleted;
    }
};

class BlockingAction : public C_RJAction {
public:
    explicit BlockingAction(ActionBoard& board) : m_board(board) {}
    ~BlockingAction() override
    {
        QMutexLocker lock(&m_board.mutex);
        ++m_board.deleted;
    }
    I_RJAction* Clone() override { return new BlockingAction(m_board); }
    void CommandReceive(I_RJCommand* command) override
    {
        if (!command) {
            QMutexLocker lock(&m_board.mutex);
            m_board.refreshes << GetId();
        }
    }
    // Reached from the test thread, as an action would from its own.
    using C_RJAction::SendAnswer;
    using C_RJAction::SendAnswerBool;
    using C_RJAction::SendAnswerQString;
    using C_RJAction::SendAnswerString;
    using C_RJAction::SendAnswerUInt32;
    using C_RJAction::SendToCore;

    // Recorded here, on the dispatching thread, so the order is the order
    // of dispatch whatever order the threads get going in.
    quint32 Start(I_RJCommand* command, I_RJDispatch* dispatch) override
    {
        {
            QMutexLocker lock(&m_board.mutex);
            m_board.started.append({GetId(), command ? command->GetId() : 0,
                                    command ? QByteArray(reinterpret_cast<const char*>(command->GetBuffer()),
                                                         int(command->GetSize()))
                                            : QByteArray()});
            m_board.changed.wakeAll();
        }
        return C_RJAction::Start(command, dispatch);
    }

protected:
    int Action() override
    {
        I_RJCommand* start = GetStartCommand();
        const quint32 commandId = start ? start->GetId() : 0;
        QMutexLocker lock(&m_board.mutex);
        for (;;) {
            if (m_board.releasedAll || m_board.released.contains(commandId))
                return 0;
            if (m_board.honourCancel && IsCancelled()) {
                m_board.cancelCodes[GetId()] = GetCancelCode();
                return 0;
            }
            m_board.changed.wait(&m_board.mutex, 5);
        }
    }

private:
    ActionBoard& m_board;
};

// Records what reaches the scheduler: frames sent to the GUI, frames handed
// in, and ended actions.
class RecordingScheduler : public SchedulerStub {
public:
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        QMutexLocker lock(&m_mutex);
        received << QByteArray(reinterpret_cast<const char*>(buffer), int(size));
    }
    bool SendCommand(I_RJCommand* command) override
    {
        QMutexLocker lock(&m_mutex);
        sent << QByteArray(reinterpret_cast<const char*>(command->GetBuffer()), int(command->GetSize()));
        return true;
    }
    void ActionFinished(quint32 actionId) override
    {
        QMutexLocker lock(&m_mutex);
        finished << actionId;
    }

    QList<QByteArray> Sent() const { QMutexLocker lock(&m_mutex); return sent; }
    QList<QByteArray> Received() const { QMutexLocker lock(&m_mutex); return received; }
    QList<quint32> Finished() const { QMutexLocker lock(&m_mutex); return finished; }

private:
    mutable QMutex m_mutex;
    QList<QByteArray> sent, received;
    QList<quint32> finished;
};

