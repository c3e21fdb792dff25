#pragma once

#include <QEvent>

#include <memory>

class I_RJCommand;

// The event type of a received command. The launch event has the same type:
// receivers tell the two apart by class (dynamic_cast), not by type.
constexpr QEvent::Type RJ_COMMAND_EVENT_TYPE = QEvent::Type(1000);

// Carries a received command to the main thread of the module that receives
// it; deleting the event deletes the command.
class C_RJCommandEvent : public QEvent {
public:
    explicit C_RJCommandEvent(QEvent::Type type = RJ_COMMAND_EVENT_TYPE);
    ~C_RJCommandEvent() override;

    // Takes ownership; a command set before is deleted.
    void SetCommand(I_RJCommand* command);
    I_RJCommand* GetCommand() const { return m_command.get(); }

private:
    std::unique_ptr<I_RJCommand> m_command;
};
