#pragma once

#include "link/Connect.h"

#include <QMutex>

#include <atomic>

// The link end used when the GUI and the core live in one process: a frame is
// delivered at once, on the sender's thread, under the link end's send mutex.
// Only the states Connected (0) and Initialised (4) are reported.
class C_RJConnectEmpty : public I_RJConnect {
public:
    C_RJConnectEmpty();
    ~C_RJConnectEmpty() override;

    bool Init(const I_RJConnectConfig* config) override;
    bool Shut() override;
    bool Connect() override;
    bool Disconnect() override;
    bool Send(const void* buffer, quint32 size) override;
    E_RJConnectState GetState() const override { return m_state; }
    virtual void SetState(E_RJConnectState state);

private:
    std::atomic<I_RJConnectReceive*> m_receiver{nullptr};   // not owned
    std::atomic<E_RJConnectState> m_state{RJConnectTCPState_None};
    std::atomic<bool> m_active{true};                       // reports only while set
    QMutex m_sendMutex;
};
