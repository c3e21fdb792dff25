#pragma once

#include <QMutex>

#include <atomic>
#include <memory>

class C_RJCommand;

// What the start's greeting left open while the service has not answered it:
// the retry loop waits here, the network's return and a backup asked meanwhile
// wake it, and that backup is held for one more greeting so that it starts
// with the serial and keys the greeting brings. One per process.
class C_RJInitGate {
public:
    static C_RJInitGate& Instance();

    // The greeting got no answer: the retry loop is about to run.
    void Open();
    // The service answered, or the loop ended: backups go straight on again.
    void Close();
    bool IsOpen() const { return m_open.load(); }

    // The retry loop tries at once.
    void Wake() { m_wake.store(true); }
    // True once after each Wake.
    bool TakeWake() { return m_wake.exchange(false); }

    // Main thread: keeps a backup command until the next greeting was tried,
    // and wakes the loop; false (the command stays with the caller) when the
    // gate is closed or the command is the one just let through. A second
    // backup asked while one is held is dropped (true).
    bool Hold(std::unique_ptr<C_RJCommand>& backup);
    // The held command, now marked to pass the gate; null when none.
    std::unique_ptr<C_RJCommand> Release();

private:
    C_RJInitGate() = default;

    std::atomic<bool> m_open{false};
    std::atomic<bool> m_wake{false};
    QMutex m_mutex;
    std::unique_ptr<C_RJCommand> m_held; // under m_mutex
    bool m_passNext = false;             // under m_mutex
};
