#pragma once

#include <QtGlobal>

class I_RJAction;
class I_RJCommand;
class I_RJScheduler;

// Starts the work of a command: one registered prototype action per command
// id, cloned and started for each command the scheduler lets through.
class I_RJDispatch {
public:
    virtual bool SetOwner(I_RJScheduler* owner) = 0;
    // Takes the prototype; id 0 is refused.
    virtual void RegisterAction(quint32 id, I_RJAction* prototype) = 0;
    // The started clone's action id; 0 when no action is registered for the id.
    virtual quint32 Dispatch(I_RJCommand* command) = 0;
    virtual void CancelAction(quint32 actionId, qint32 code) = 0;
    virtual void ActionEnded(quint32 actionId) = 0;
    virtual ~I_RJDispatch() = default;
    // Deletes the prototypes; running actions are left alone.
    virtual bool Clear() = 0;
    // Asks a running action to report its state to the GUI again.
    virtual void Refresh(quint32 actionId) = 0;
};
