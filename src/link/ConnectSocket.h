#pragma once

#include "link/Connect.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

// A link end over a stream socket: a connect thread makes the connection, a
// receive thread reads envelopes and hands each frame to the receiver. Every
// state is reported, on the thread that changes it.
class C_RJConnectSocket : public I_RJConnect {
public:
    C_RJConnectSocket();
    ~C_RJConnectSocket() override;

    bool Connect() override;
    bool Disconnect() override;
    bool Send(const void* buffer, quint32 size) override;
    E_RJConnectState GetState() const override { return m_state; }
    virtual void Reset();
    virtual void SetState(E_RJConnectState state);
    // The connect thread's body.
    virtual void ThreadConnect();

    class C_RJConnectThread : public QThread {
    public:
        explicit C_RJConnectThread(C_RJConnectSocket* owner) : m_owner(owner) {}

    protected:
        void run() override { m_owner->ThreadConnect(); }

    private:
        C_RJConnectSocket* m_owner;
    };

    class C_RJReceiveThread : public QThread {
    public:
        explicit C_RJReceiveThread(C_RJConnectSocket* owner) : m_owner(owner) {}

    protected:
        void run() override { m_owner->ThreadReceive(); }

    private:
        C_RJConnectSocket* m_owner;
    };

protected:
    // Opens the connection of this kind of link: the connected socket, or -1.
    // Blocking steps wait in slices of POLL_SLICE_MS and give up once
    // StopRequested() is true.
    virtual int OpenConnection() = 0;
    bool StopRequested() const { return m_stop; }
    // Stops both threads and closes both sockets.
    void StopAndClose();

    static constexpr int POLL_SLICE_MS = 100;

    std::atomic<I_RJConnectReceive*> m_receiver{nullptr};   // not owned
    std::atomic<qint32> m_mode{2};                          // 0 server, 1 client
    std::atomic<E_RJConnectState> m_state{RJConnectTCPState_None};
    std::atomic<int> m_listenSocket{-1};
    std::atomic<int> m_connectionSocket{-1};
    std::atomic<bool> m_active{true};                       // reports only while set

private:
    void ThreadReceive();
    void JoinThread(QThread& thread);

    std::vector<quint8> m_sendBuffer;
    QMutex m_sendMutex;   // one envelope at a time; guards the send buffer and socket closing
    C_RJConnectThread m_connectThread{this};
    C_RJReceiveThread m_receiveThread{this};
    std::atomic<bool> m_stop{false};
};
