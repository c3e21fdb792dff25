#pragma once

#include "platform/InstanceLock.h"

#include <QString>

#include <memory>

// Lets one instance of the program run per user. The first instance holds a
// lock that the kernel frees when the process ends; a later start shows the
// first instance's window and ends.
class C_RJInstanceGuard {
public:
    explicit C_RJInstanceGuard(const QString& name);
    ~C_RJInstanceGuard();

    // True when this process holds the lock. Otherwise the running instance is
    // asked to show its window.
    bool IsOnlyInstance();
    // True when another process holds the lock.
    bool CountOtherInstances();
    // Posts "show the window" to the instance listening under the name.
    void ActivateRunningInstance();

private:
    QString m_name;
    std::unique_ptr<plat::InstanceLock> m_lock;
};
