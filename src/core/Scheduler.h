#pragma once

#include "base/CommandReceive.h"
#include "link/Connect.h"

class I_RJCommand;
class I_RJDispatch;

// The core's single entry for commands (through its I_RJConnectReceive part)
// and its only sender towards the GUI.
class I_RJScheduler : public I_RJConnectReceive, public I_RJCommandReceive {
public:
    ~I_RJScheduler() override = default;
    // Sends to the GUI; the command stays with the caller.
    virtual bool SendCommand(I_RJCommand* command) = 0;
    // A worker's command (the service client's status) goes to the GUI as it is.
    void CommandReceive(I_RJCommand* command) override;
    virtual void ActionFinished(quint32 actionId) = 0;
    // True when both are set.
    virtual bool Init(I_RJConnect* link, I_RJDispatch* dispatch) = 0;
    virtual void Start() = 0;
    // Refuses new commands, cancels the running actions and waits a bounded
    // time for their threads. False when a thread is still running then: the
    // core then frees nothing that thread may use.
    virtual bool Shut() = 0;
    // True when a running action was started by a command of that id.
    virtual bool IsRunning(quint32 id) = 0;
};

// The process-wide scheduler, for code that sends to the GUI from any thread.
// Null while none is registered: the scheduler sets itself when it starts and
// clears itself when it shuts down. The registered one also receives the
// service client's status commands.
I_RJScheduler* GetScheduler();
void SetScheduler(I_RJScheduler* scheduler);
