/*
 * Ties a command's lifetime to its event; Command.h is included because deleting the command needs
 * its complete type.
 */
#include "link/CommandEvent.h"

#include "base/Command.h"

C_RJCommandEvent::C_RJCommandEvent(QEvent::Type type)
    : QEvent(type)
{
}

C_RJCommandEvent::~C_RJCommandEvent() = default;

void C_RJCommandEvent::SetCommand(I_RJCommand* command)
{
    m_command.reset(command);
}
