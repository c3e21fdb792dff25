#include "app/ProgramFolderGuard.h"

#include "platform/WindowMessages.h"

C_RJProgramFolderGuard::C_RJProgramFolderGuard(const QString& name, const QString& folder)
    : m_name(name), m_folder(folder)
{
}

C_RJProgramFolderGuard::Outcome C_RJProgramFolderGuard::Take()
{
    m_lock = plat::InstanceLock::ForFolder(m_name, m_folder);
    switch (m_lock->GetState()) {
    case plat::InstanceLock::State::Acquired:
        // A copy started with another home finds this window through the lock.
        m_lock->LeaveNote(plat::WindowMessages::SocketPath(m_name));
        return Outcome::Held;
    case plat::InstanceLock::State::HeldElsewhere: {
        // Only the holder's own note is followed: a copy of another user, or
        // one whose note could not be read, is told, not guessed at.
        const QString socket = m_lock->HolderNote();
        return !socket.isEmpty() && plat::WindowMessages::PostTo(socket, plat::WindowMessages::kShowWindow)
                   ? Outcome::ShownOther
                   : Outcome::InUse;
    }
    case plat::InstanceLock::State::Unavailable:
        break;
    }
    return Outcome::Unavailable;
}

QString C_RJProgramFolderGuard::LockFile() const
{
    return plat::InstanceLock::FolderLockPath(m_name, m_folder);
}
