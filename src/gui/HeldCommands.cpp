/*
 * Runs a delivered command at once or queues a copy of it, and later hands the queue over in
 * arrival order. Deliver and Drain share the queue and the box callback, so an ordinary command is
 * handled directly only when nothing older waits. No call to Drain is made here: a closing box
 * does not empty the queue by itself.
 */
#include "gui/HeldCommands.h"

#include "base/Command.h"

#include <algorithm>

C_RJHeldCommands::C_RJHeldCommands(Handler handle, BoxOpen boxOpen)
    : m_handle(std::move(handle)), m_boxOpen(std::move(boxOpen))
{
}

C_RJHeldCommands::~C_RJHeldCommands() = default;

bool C_RJHeldCommands::PassesBoxes(quint32 id)
{
    switch (id) {
    case CMD_STEP:
    case CMD_CURRENT_FILE:
    case CMD_PROGRESS:
    case CMD_CALCULATE:
    case CMD_NET_STATE:
    case CMD_PING:
        return true;
    default:
        return false;
    }
}

void C_RJHeldCommands::Deliver(I_RJCommand* command)
{
    if (PassesBoxes(command->GetId()) || (m_waiting.empty() && !m_boxOpen())) {
        m_handle(command);
        return;
    }
    m_waiting.push_back(std::make_unique<C_RJCommand>(command->GetBuffer(), command->GetSize()));
}

void C_RJHeldCommands::Drain()
{
    if (m_draining)
        return;
    m_draining = true;
    while (!m_waiting.empty() && !m_boxOpen()) {
        // Taken off the queue before its handler runs, so a nested Holds, Count or Clear sees just
        // the commands behind it.
        const std::unique_ptr<C_RJCommand> command = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_handle(command.get());
    }
    m_draining = false;
}

bool C_RJHeldCommands::Holds(const std::function<bool(const I_RJCommand& command)>& test) const
{
    return std::any_of(m_waiting.begin(), m_waiting.end(),
                       [&](const std::unique_ptr<C_RJCommand>& command) { return test(*command); });
}

int C_RJHeldCommands::Clear()
{
    const int count = Count();
    m_waiting.clear();
    return count;
}
