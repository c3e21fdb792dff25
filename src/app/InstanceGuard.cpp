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
    if (!m_lock)
        m_lock = std::make_unique<plat::InstanceLock>(m_name);
    return m_lock->GetState() == plat::InstanceLock::State::HeldElsewhere;
}

void C_RJInstanceGuard::ActivateRunningInstance()
{
    if (!m_name.isEmpty())
        plat::WindowMessages::Post(m_name, plat::WindowMessages::kShowWindow);
}
