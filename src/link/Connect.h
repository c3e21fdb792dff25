#pragma once

#include <QtGlobal>

class I_RJConnectConfig;

// The states of a link end, as reported to its receiver and written in logs.
enum E_RJConnectState : int {
    RJConnectTCPState_Connected = 0,               // frames can be sent
    RJConnectEvent_Disconnected = 1,               // the peer went away
    RJConnectEvent_ConnectionFailed = 2,           // connecting failed or the connection broke
    RJConnectTCPState_WaitingForConnection = 3,    // connecting (TCP link only)
    RJConnectTCPState_Initialised = 4,             // configured, not connected
    RJConnectTCPState_None = 5,                    // not configured
};

// Whoever gets the frames and state changes of a link end.
class I_RJConnectReceive {
public:
    // One frame from the peer; the bytes are only valid during the call.
    virtual void ConnectionReceive(const quint8* buffer, quint32 size) = 0;
    virtual void ConnectionEvent(E_RJConnectState state) = 0;
    virtual ~I_RJConnectReceive();
};

// One end of the link between the GUI and the core. A link end never keeps a
// frame: the sender may reuse its buffer as soon as Send returns.
class I_RJConnect {
public:
    virtual bool Init(const I_RJConnectConfig* config) = 0;
    virtual bool Shut() = 0;
    virtual bool Connect() = 0;
    virtual bool Disconnect() = 0;
    virtual bool Send(const void* buffer, quint32 size) = 0;
    virtual E_RJConnectState GetState() const = 0;
    virtual ~I_RJConnect();
};
