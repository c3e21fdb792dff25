#pragma once

// The bracket around a modal box that must hold the core's commands back
// while it is open (the behaviour implements it). Lock is false while another
// box is open: the caller then opens none.
class I_RJBoxLock {
public:
    virtual ~I_RJBoxLock() = default;
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
};
