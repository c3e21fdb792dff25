/*
 * Decides whether a tree operation runs now or waits: m_pumping sends new calls to the queue, and
 * m_depth counts the operations under way. Run and Pumping both finish by trying the queue, which
 * moves only when neither holds it back.
 */
#include "gui/trees/TreeBusyGuard.h"

#include <QCoreApplication>

#include <algorithm>

void C_RJTreeBusyGuard::Run(Kind kind, const std::function<void()>& operation)
{
    if (m_pumping) {
        if (kind == kReplacing) {
            m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(),
                                         [](const Queued& q) { return q.kind == kReplacing; }),
                          m_queue.end());
        }
        m_queue.push_back({kind, operation});
        return;
    }
    ++m_depth;
    operation();
    --m_depth;
    RunQueued();
}

void C_RJTreeBusyGuard::RunQueued()
{
    while (m_depth == 0 && !m_pumping && !m_queue.empty()) {
        // Copied and removed before it runs, since the operation may pump events that change the
        // queue.
        const Queued next = m_queue.front();
        m_queue.pop_front();
        ++m_depth;
        next.operation();
        --m_depth;
    }
}

void C_RJTreeBusyGuard::Pump()
{
    Pumping([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

void C_RJTreeBusyGuard::Pumping(const std::function<void()>& function)
{
    // Restoring the earlier value keeps an outer pumping in force after a nested one ends.
    const bool outer = m_pumping;
    m_pumping = true;
    function();
    m_pumping = outer;
    RunQueued();
}
