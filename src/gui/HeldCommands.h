#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>

class C_RJCommand;
class I_RJCommand;

// Keeps the core's commands in arrival order while a box is open. Progress and
// state commands pass at once; any other command waits behind those already
// waiting, so the order never changes. A drain hands the waiting commands over
// one at a time and stops as soon as a box opens again.
class C_RJHeldCommands {
public:
    using Handler = std::function<void(I_RJCommand* command)>;
    using BoxOpen = std::function<bool()>;

    C_RJHeldCommands(Handler handle, BoxOpen boxOpen);
    ~C_RJHeldCommands();

    // True for the ids handled even while a box is open: step, current file,
    // progress, scanned folder, network state and ping.
    static bool PassesBoxes(quint32 id);

    // Handles the command now, or keeps a copy of it when a box is open or
    // commands already wait. The caller keeps its command.
    void Deliver(I_RJCommand* command);
    // Handles waiting commands from the oldest on until none is left or a box
    // is open. A drain started while one runs (from a nested event loop)
    // returns at once: the running one goes on.
    void Drain();
    // Drops every waiting command; returns how many there were.
    int Clear();
    // True when a waiting command answers `test`.
    bool Holds(const std::function<bool(const I_RJCommand& command)>& test) const;
    int Count() const { return int(m_waiting.size()); }

private:
    Handler m_handle;
    BoxOpen m_boxOpen;
    std::deque<std::unique_ptr<C_RJCommand>> m_waiting;
    bool m_draining = false;
};
