#pragma once

#include <deque>
#include <functional>

// Keeps a tree's long operations from running inside one another. While an
// operation lets the event loop run (Pump, or a modal box under Pumping),
// an operation that an event asks for is queued instead of deleting rows the
// running one still holds; the queue runs, in order, once the outermost
// operation returns. Operations that the running one calls itself run at once.
class C_RJTreeBusyGuard {
public:
    enum Kind {
        kOrdered,       // every queued call runs
        kReplacing,     // a queued call of this kind replaces the earlier one
    };

    // Runs the operation now, or queues it while the event loop is pumped.
    void Run(Kind kind, const std::function<void()>& operation);
    // Runs pending events except user input.
    void Pump();
    // Runs the function (a modal box) with the operations it lets through queued.
    void Pumping(const std::function<void()>& function);
    bool IsPumping() const { return m_pumping; }

private:
    // Once no operation runs: the queued ones, in order.
    void RunQueued();

    struct Queued {
        Kind kind;
        std::function<void()> operation;
    };

    bool m_pumping = false;
    int m_depth = 0;
    std::deque<Queued> m_queue;
};
