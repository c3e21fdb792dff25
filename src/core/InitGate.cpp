/*
 * Holds at most one backup command while the gate is open. Release marks it, so that Hold lets it
 * through once even if the gate is still open.
 */
#include "core/InitGate.h"

#include "base/Command.h"

C_RJInitGate& C_RJInitGate::Instance()
{
    static C_RJInitGate gate;
    return gate;
}

void C_RJInitGate::Open()
{
    {
        QMutexLocker lock(&m_mutex);
        m_passNext = false;
    }
    m_wake.store(false);
    m_open.store(true);
}

void C_RJInitGate::Close()
{
    m_open.store(false);
}

bool C_RJInitGate::Hold(std::unique_ptr<C_RJCommand>& backup)
{
    QMutexLocker lock(&m_mutex);
    // Tested before m_open, so the pass is used up even when the gate has closed meanwhile.
    if (m_passNext) {
        m_passNext = false;
        return false;
    }
    if (!m_open.load())
        return false;
    if (!m_held)
        m_held = std::move(backup);
    else
        backup.reset();
    m_wake.store(true);
    return true;
}

std::unique_ptr<C_RJCommand> C_RJInitGate::Release()
{
    QMutexLocker lock(&m_mutex);
    if (m_held)
        m_passNext = true;
    return std::move(m_held);
}
