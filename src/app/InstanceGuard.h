#pragma once

#include "platform/InstanceLock.h"

#include <QString>

#include <memory>

// Lets one instance of the program run per user. The first instance holds a
// lock that the kernel frees when the process ends, and leaves in it where
// its window listens; a later start shows the first instance's window there,
// whatever its own runtime folder, and ends. It also holds the lock of the
// previous version, so that a copy of either version sees the other.
class C_RJInstanceGuard {
public:
    explicit C_RJInstanceGuard(const QString& name);
    ~C_RJInstanceGuard();

    // True when no other process holds the lock. Otherwise the running
    // instance is asked to show its window.
    bool IsOnlyInstance();
    // True when another process holds the lock, or the previous version's.
    bool CountOtherInstances();
    // Posts "show the window" to the instance that holds the lock, or else to
    // the one listening under the name.
    void ActivateRunningInstance();
    // True when this process holds the lock. False after IsOnlyInstance also
    // when the lock could be neither taken nor verified: the program must not
    // run then, as it could not tell whether another copy does.
    bool HoldsLock() const;
    // The lock's file, for the message that tells why the program ends.
    QString LockFile() const;

private:
    // True when a copy of the previous version holds its lock.
    bool PreviousRunning() const;

    QString m_name;
    std::unique_ptr<plat::InstanceLock> m_lock;
    std::unique_ptr<plat::PreviousInstanceLock> m_previous;
};
