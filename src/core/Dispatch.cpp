/*
 * Clones the prototype registered for a command, starts the clone and keeps it in m_running until
 * ActionEnded removes it. The action id returned by Dispatch is the key for cancelling, refreshing
 * and ending that clone. m_mutex guards m_running, so a clone found by id cannot be deleted while
 * it is being called.
 */
#include "core/Dispatch.h"

#include "base/Command.h"
#include "base/Log.h"
#include "core/Action.h"
#include "core/Scheduler.h"

#include <QDeadlineTimer>

C_RJDispatch::C_RJDispatch() = default;
C_RJDispatch::~C_RJDispatch() = default;

bool C_RJDispatch::SetOwner(I_RJScheduler* owner)
{
    m_owner = owner;
    return true;
}

void C_RJDispatch::RegisterAction(quint32 id, I_RJAction* prototype)
{
    if (id == 0) {
        LogText(1, QStringLiteral("-Error-Error Register Action : Invalid Action"));
        // The dispatcher takes ownership even of a refused prototype, so it must be deleted here.
        delete prototype;
        return;
    }
    m_ids.push_back(id);
    m_prototypes.emplace_back(prototype);
}

quint32 C_RJDispatch::Dispatch(I_RJCommand* command)
{
    QMutexLocker lock(&m_mutex);
    const quint32 id = command->GetId();
    for (size_t i = 0; id != 0 && i < m_ids.size(); ++i) {
        if (m_ids[i] != id)
            continue;
        I_RJAction* clone = m_prototypes[i]->Clone();
        // Owned before it starts, so the clone can be found by its id once the lock is released.
        m_running.emplace_back(clone);
        clone->Start(command, this);
        return clone->GetId();
    }
    LogText(1, QStringLiteral("-Error-Aucune action pour la commande ") + QString::number(id));
    return 0;
}

// Callers must hold m_mutex, and keep it for as long as they use the returned pointer.
I_RJAction* C_RJDispatch::RunningAction(quint32 actionId) const
{
    for (const auto& action : m_running) {
        if (action->GetId() == actionId)
            return action.get();
    }
    return nullptr;
}

void C_RJDispatch::CancelAction(quint32 actionId, qint32 code)
{
    QMutexLocker lock(&m_mutex);
    if (I_RJAction* action = RunningAction(actionId))
        action->Cancel(code);
}

void C_RJDispatch::ActionEnded(quint32 actionId)
{
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_running.begin(); it != m_running.end(); ++it) {
            if ((*it)->GetId() == actionId) {
                (*it)->wait();   // finished() came first; the thread is all but gone
                m_running.erase(it);
                break;
            }
        }
    }
    // Told after the lock is released: m_mutex is not recursive, so an owner that dispatched the
    // next command from this call would otherwise block itself.
    if (m_owner)
        m_owner->ActionFinished(actionId);
}

bool C_RJDispatch::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_ids.clear();
    m_prototypes.clear();
    return true;
}

void C_RJDispatch::Refresh(quint32 actionId)
{
    QMutexLocker lock(&m_mutex);
    if (I_RJAction* action = RunningAction(actionId))
        action->CommandReceive(nullptr);
}

std::vector<quint32> C_RJDispatch::WaitForActions(int realMs)
{
    QMutexLocker lock(&m_mutex);
    // One deadline serves all threads: of 3000 ms, a first action taking 2000 leaves 1000 for the
    // rest.
    QDeadlineTimer deadline(realMs);
    std::vector<quint32> left;
    for (const auto& action : m_running) {
        if (!action->wait(deadline))
            left.push_back(action->GetId());
    }
    return left;
}
