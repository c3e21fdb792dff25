#include "app/InstanceGuard.h"

#include "platform/WindowMessages.h"

C_RJInstanceGuard::C_RJInstanceGuard(const QString& name) : m_name(name) {}

C_RJInstanceGuard::~C_RJInstanceGuard() = default;

bool C_RJInstanceGuard::IsOnlyInstance()
{
    if (!CountOtherInstances())
        return true;
    ActivateRunningInstance();
    return false;
}

bool C_RJInstanceGuard::CountOtherInstances()
{
    if (!m_lock) {
        m_lock = std::make_unique<plat::InstanceLock>(m_name);
        // A copy of the previous version holds only its own lock, in the
        // runtime folder.
        if (m_lock->Held())
            m_previous = std::make_unique<plat::PreviousInstanceLock>(m_name);
        // A start with another runtime folder (no XDG_RUNTIME_DIR, another
        // session) still finds this window through the lock.
        if (HoldsLock())
            m_lock->LeaveNote(plat::WindowMessages::SocketPath(m_name));
    }
    return m_lock->GetState() == plat::InstanceLock::State::HeldElsewhere || PreviousRunning();
}

void C_RJInstanceGuard::ActivateRunningInstance()
{
    if (m_name.isEmpty())
        return;
    const QString socket = m_lock ? m_lock->HolderNote() : QString();
    if (socket.isEmpty())
        plat::WindowMessages::Post(m_name, plat::WindowMessages::kShowWindow);
    else
        plat::WindowMessages::PostTo(socket, plat::WindowMessages::kShowWindow);
}

bool C_RJInstanceGuard::HoldsLock() const
{
    return m_lock && m_lock->Held() && !PreviousRunning();
}

bool C_RJInstanceGuard::PreviousRunning() const
{
    return m_previous && m_previous->GetState() == plat::InstanceLock::State::HeldElsewhere;
}

QString C_RJInstanceGuard::LockFile() const
{
    return plat::InstanceLock::FilePath(m_name);
}
