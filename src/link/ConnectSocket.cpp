/*
 * Runs a socket link end on two threads. Connect only starts the first, ThreadConnect, which opens
 * the connection and hands the socket to ThreadReceive; that one reads and delivers frames until
 * the link ends. Results arrive as state changes, while Send works on its caller's thread. All of
 * them share the state, the stop flag and the socket, and StopAndClose ends the threads before it
 * closes anything. After a lost or failed connection, Disconnect brings the state back to
 * Initialised so that Connect is accepted again.
 */
#include "link/ConnectSocket.h"

#include "base/Log.h"
#include "link/EnvelopeReader.h"
#include "platform/loopback_socket.h"

#include <QtEndian>

#include <cstring>

namespace {
constexpr std::size_t INITIAL_SEND_BUFFER = 32768;
constexpr std::size_t RECEIVE_CHUNK = 65536;
}

C_RJConnectSocket::C_RJConnectSocket()
    : m_sendBuffer(INITIAL_SEND_BUFFER)
{
}

C_RJConnectSocket::~C_RJConnectSocket()
{
    // Cleared before the threads are stopped, so that they report no more state changes while they
    // end.
    m_active = false;
    StopAndClose();
}

void C_RJConnectSocket::Reset()
{
    // The sockets are overwritten, not closed, so none may be open here.
    m_listenSocket = -1;
    m_connectionSocket = -1;
    m_active = true;
    m_state = RJConnectTCPState_None;
}

void C_RJConnectSocket::SetState(E_RJConnectState state)
{
    m_state = state;
    I_RJConnectReceive* receiver = m_receiver;
    // The receiver is called on whichever thread changes the state: the connect thread, the
    // receive thread or the caller of Disconnect.
    if (receiver && m_active)
        receiver->ConnectionEvent(state);
}

bool C_RJConnectSocket::Connect()
{
    if (m_state != RJConnectTCPState_Initialised) {
        LogText(1, QStringLiteral("-Error-C_RJConnectSocket::Connect > m_state != RJConnectTCPState_Initialised"));
        return false;
    }
    if (m_mode != 0 && m_mode != 1) {
        LogText(1, QStringLiteral("-Error-C_RJConnectSocket::Connect > mode error"));
        return false;
    }
    if (m_connectionSocket != -1) {
        LogText(1, QStringLiteral("-Error-C_RJConnectSocket::Connect > Socket error"));
        return false;
    }
    // Threads of an earlier connection have ended, unless this runs on one.
    JoinThread(m_connectThread);
    JoinThread(m_receiveThread);
    // Waiting from now on, so a second Connect is refused; the connect
    // thread reports the state itself.
    E_RJConnectState expected = RJConnectTCPState_Initialised;
    // Two callers can both pass the first state test; the exchange lets only one of them go on.
    if (!m_state.compare_exchange_strong(expected, RJConnectTCPState_WaitingForConnection)) {
        LogText(1, QStringLiteral("-Error-C_RJConnectSocket::Connect > m_state != RJConnectTCPState_Initialised"));
        return false;
    }
    // Cleared only after the waits above, so an earlier thread still sees its stop.
    m_stop = false;
    m_connectThread.start();
    return true;
}

void C_RJConnectSocket::ThreadConnect()
{
    SetState(RJConnectTCPState_WaitingForConnection);
    const int socket = OpenConnection();
    if (m_stop) {   // Disconnect or the destructor stopped the attempt: no failure
        plat::Close(socket);
        return;
    }
    if (socket >= 0) {
        if (m_state == RJConnectTCPState_WaitingForConnection) {
            // Stored before the receive thread starts, because that thread reads it once at its
            // beginning.
            m_connectionSocket = socket;
            m_receiveThread.start();
        } else {
            LogText(1, QStringLiteral("-Error-C_RJConnectTCP::LaunchReceiveThread > m_state != RJConnectTCPState_WaitingForConnection"));
            plat::Close(socket);
        }
        return;
    }
    LogText(1, QStringLiteral("-Error-C_RJConnectSocket::ThreadConnect > Connection failed"));
    if (m_state == RJConnectTCPState_WaitingForConnection)
        SetState(RJConnectEvent_ConnectionFailed);
}

void C_RJConnectSocket::ThreadReceive()
{
    if (m_stop)   // stopped while the connection was being made
        return;
    SetState(RJConnectTCPState_Connected);
    const int socket = m_connectionSocket;
    C_RJEnvelopeReader reader;
    std::vector<quint8> chunk(RECEIVE_CHUNK);
    const auto deliver = [this](const quint8* frame, quint32 size) {
        I_RJConnectReceive* receiver = m_receiver;
        // Tested for each frame, so frames left in a chunk after a stop are dropped.
        if (receiver && !m_stop)
            receiver->ConnectionReceive(frame, size);
    };
    // Waits in slices so that a stop is seen; a quiet peer stays connected.
    while (!m_stop) {
        const int ready = plat::PollRead(socket, POLL_SLICE_MS);
        if (ready == 0)
            continue;
        if (ready < 0)
            break;
        const long n = plat::Recv(socket, chunk.data(), chunk.size());
        if (n <= 0)
            break;
        const C_RJEnvelopeReader::E_Result result = reader.Feed(chunk.data(), std::size_t(n), deliver);
        if (result == C_RJEnvelopeReader::READ_BAD_MAGIC) {
            LogText(1, QStringLiteral("-Error-C_RJConnect::ThreadReceive > receive a packet not an Rojanvel Connect packet"));
            break;
        }
        if (result == C_RJEnvelopeReader::READ_TOO_LARGE) {
            LogText(1, QStringLiteral("-Error-C_RJConnect::ThreadReceive > frame too large"));
            break;
        }
    }
    // After a stop, the socket and the state belong to the code that asked for it. The socket may
    // already be closed if the receiver called Disconnect on this thread.
    if (m_stop)
        return;
    LogText(2, QStringLiteral("C_RJConnect::ThreadReceive > disconnected"));
    // The stream cannot be read on: let the peer see the end at once.
    plat::Shutdown(socket);
    // The socket is still held here; StopAndClose closes it later.
    if (m_state == RJConnectTCPState_Connected)
        SetState(RJConnectEvent_Disconnected);
}

bool C_RJConnectSocket::Send(const void* buffer, quint32 size)
{
    if (m_state != RJConnectTCPState_Connected)
        return false;
    if (!buffer || size == 0) {
        LogText(1, QStringLiteral("-Error-C_RJConnectSocket::Send > par_buffer == NULL || par_size == 0"));
        return false;
    }
    QMutexLocker lock(&m_sendMutex);
    const std::size_t total = std::size_t(size) + C_RJEnvelopeReader::ENVELOPE_SIZE;
    // Grows to twice the need and does not shrink: a total of 40000 bytes gives a buffer of 80000.
    if (total >= m_sendBuffer.size())
        m_sendBuffer.resize(2 * total);
    // The magic comes first, the size at offset 4 and then the frame; the size leaves out the
    // envelope. Building all of it in one buffer under the mutex keeps the frames of two senders
    // from mixing.
    qToBigEndian(C_RJEnvelopeReader::MAGIC, m_sendBuffer.data());
    qToBigEndian(size, m_sendBuffer.data() + 4);
    std::memcpy(m_sendBuffer.data() + C_RJEnvelopeReader::ENVELOPE_SIZE, buffer, size);
    // Read under the mutex, since StopAndClose may have closed the socket after the state test
    // above.
    const int socket = m_connectionSocket;
    if (socket < 0 || !plat::SendAll(socket, m_sendBuffer.data(), total)) {
        LogText(1, QStringLiteral("-Error-C_RJConnectSocket::Send > loc_sizeSent != par_size"));
        return false;
    }
    return true;
}

bool C_RJConnectSocket::Disconnect()
{
    const E_RJConnectState state = m_state;
    if (state == RJConnectTCPState_Initialised || state == RJConnectTCPState_None) {
        LogText(1, QStringLiteral("-Error-C_RJConnectSocket::Shut > m_state != RJConnectTCPState_Connected && m_state !=  "
                                  "RJConnectEvent_Disconnected  && m_state !=  RJConnectEvent_ConnectionFailed && "
                                  "m_state != RJConnectTCPState_WaitingForConnection"));
        return false;
    }
    StopAndClose();
    SetState(RJConnectTCPState_Initialised);
    return true;
}

void C_RJConnectSocket::StopAndClose()
{
    // The flag comes first, so both threads can see it. The connect thread is waited for before
    // the receive thread because it may still start that one.
    m_stop = true;
    JoinThread(m_connectThread);
    // Wakes a Send blocked on a full socket; the receive loop sees the stop
    // within one poll slice.
    plat::Shutdown(m_connectionSocket);
    JoinThread(m_receiveThread);
    {
        // The mutex keeps the socket from being closed during a Send, and the exchange makes a
        // later Send find -1.
        QMutexLocker lock(&m_sendMutex);
        plat::Close(m_connectionSocket.exchange(-1));
    }
    plat::Close(m_listenSocket.exchange(-1));
}

void C_RJConnectSocket::JoinThread(QThread& thread)
{
    // A thread cannot wait for itself, which would happen when the receiver calls Disconnect from
    // one of its callbacks.
    if (QThread::currentThread() != &thread)
        thread.wait();
}
