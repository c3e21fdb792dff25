/*
 * Opens one TCP connection on the loopback interface, by listening for a peer or by connecting to
 * one, and returns its descriptor to the socket base class. Init copies the settings out of the
 * configuration and moves the link from None to Initialised; Shut does the reverse and accepts no
 * other starting state. OpenConnection then picks the server or client path by mode. Both paths
 * poll in short slices so that a stop request ends them, and both return -1 for a failure as well
 * as for a stop.
 */
#include "link/ConnectTCP.h"

#include "base/Log.h"
#include "link/ConnectConfig.h"
#include "platform/loopback_socket.h"

#include <cerrno>

C_RJConnectTCP::C_RJConnectTCP() = default;

C_RJConnectTCP::~C_RJConnectTCP()
{
    // Cleared before anything else, so that the state changes made while the object is torn down
    // are not reported.
    m_active = false;
    // The comparison relies on the order of the enumerators in E_RJConnectState.
    if (m_state <= RJConnectTCPState_WaitingForConnection)
        Disconnect();
    // The threads call into this class: they end here, not in the base.
    StopAndClose();
}

bool C_RJConnectTCP::Init(const I_RJConnectConfig* config)
{
    if (!config) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::Init > par_config == NULL"));
        return false;
    }
    if (config->GetType() != CONNECT_TCP) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::Init > par_config->GetType() != CONNECT_TCP"));
        return false;
    }
    if (m_state != RJConnectTCPState_None) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::Init > m_state != RJConnectTCPState_None"));
        return false;
    }
    // The cast is unchecked; it is valid because the type was tested above.
    const auto* tcp = static_cast<const C_RJConnectConfigTCP*>(config);
    m_receiver = tcp->GetReceiver();
    m_mode = tcp->GetMode();
    m_host = tcp->GetHost();
    m_port = tcp->GetPort();
    Reset();
    if (!plat::SocketsStart()) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::Init > Init failed"));
        return false;
    }
    SetState(RJConnectTCPState_Initialised);
    return true;
}

bool C_RJConnectTCP::Shut()
{
    if (m_state != RJConnectTCPState_Initialised) {
        LogText(1, QStringLiteral("-Error-C_RJConnect::Init > m_state != RJConnectEvent_Initialised"));
        return false;
    }
    StopAndClose();
    SetState(RJConnectTCPState_None);
    m_active = false;
    if (!plat::SocketsCleanup()) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::Shut > Shut failed"));
        return false;
    }
    return true;
}

int C_RJConnectTCP::OpenConnection()
{
    if (StopRequested())
        return -1;
    if (m_mode == C_RJConnectConfigTCP::MODE_SERVER)
        return OpenServer();
    if (m_mode == C_RJConnectConfigTCP::MODE_CLIENT)
        return OpenClient();
    return -1;
}

int C_RJConnectTCP::OpenServer()
{
    const int listener = plat::TcpSocket();
    if (listener < 0)
        return -1;
    // Stored at once, so that StopAndClose can close it: this is why the error returns below leave
    // the listener open.
    m_listenSocket = listener;
    // Loopback only: the core must not be reachable from the network.
    if (!plat::BindLoopback(listener, m_port) || !plat::Listen(listener, 0)) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::ThreadConnect > Server Bind error n=%1").arg(errno));
        return -1;
    }
    // With m_port 0 the system chooses a free port, so the real number is read back from the
    // socket.
    m_boundPort = plat::LocalPort(listener);
    while (!StopRequested()) {
        const int ready = plat::PollRead(listener, POLL_SLICE_MS);
        if (ready == 0)
            continue;
        if (ready < 0)
            return -1;
        const int peer = plat::Accept(listener);
        if (peer < 0) {
            // These errors concern one attempt and not the listener, so the wait goes on.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            return -1;
        }
        if (PeerAllowed(peer))
            return peer;
        plat::Close(peer);   // a stranger: wait for the next client
    }
    return -1;
}

int C_RJConnectTCP::OpenClient()
{
    const int socket = plat::TcpSocket();
    if (socket < 0)
        return -1;
    // 1 means connected, 0 still in progress; a stop leaves 0, and the test after the loop then
    // closes the socket, which no member holds.
    int connected = plat::StartConnect(socket, m_host, m_port);
    while (connected == 0 && !StopRequested()) {
        if (plat::PollWrite(socket, POLL_SLICE_MS) != 0)
            connected = plat::ConnectResult(socket) ? 1 : -1;
    }
    if (connected != 1 || !PeerAllowed(socket)) {
        plat::Close(socket);
        return -1;
    }
    return socket;
}

bool C_RJConnectTCP::PeerAllowed(int socket) const
{
    uid_t uid = 0;
    if (!plat::PeerUid(socket, uid)) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::ThreadConnect > peer refused (uid unknown)"));
        return false;
    }
    // The match is exact: a process running as uid 1000 refuses even a peer of uid 0.
    if (uid != plat::EffectiveUid()) {
        LogText(1, QStringLiteral("-Error-C_RJConnectTCP::ThreadConnect > peer refused (uid %1)").arg(uid));
        return false;
    }
    return true;
}
