#pragma once

#include <QString>

namespace plat {

// One instance per user: flock on <runtime folder>/instance-<name>.lock, held
// for the life of the object. The kernel drops the lock when the process ends,
// however it ends, so no stale lock exists.
class InstanceLock {
public:
    enum class State {
        Acquired,       // this object holds the lock
        HeldElsewhere,  // another process holds it
        Unavailable,    // no private runtime folder, or the file cannot be opened
    };

    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return m_state; }
    bool Held() const { return m_state == State::Acquired; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace plat
