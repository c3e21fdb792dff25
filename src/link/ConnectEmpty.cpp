/*
 * Hands each frame to the receiver by a direct call, with no thread or buffer of its own. Init
 * must succeed before Connect, and Send works only while connected. Every state change goes to
 * SetState, which stores it but filters the reports, so the receiver sees a Disconnect as a single
 * Initialised event.
 */
#include "link/ConnectEmpty.h"

#include "base/Log.h"
#include "link/ConnectConfig.h"

C_RJConnectEmpty::C_RJConnectEmpty() = default;

C_RJConnectEmpty::~C_RJConnectEmpty()
{
    // Cleared first, so that none of the changes below is reported to the receiver.
    m_active = false;
    SetState(RJConnectEvent_Disconnected);
    SetState(RJConnectTCPState_Initialised);
    SetState(RJConnectTCPState_None);
}

bool C_RJConnectEmpty::Init(const I_RJConnectConfig* config)
{
    m_active = true;
    // Written directly, so a refused configuration leaves the end at None, without a receiver and
    // without a report.
    m_state = RJConnectTCPState_None;
    m_receiver = nullptr;
    if (!config) {
        LogText(1, QStringLiteral("-Error-C_RJConnectEmpty::Init > par_config == NULL"));
        return false;
    }
    if (config->GetType() != CONNECT_TYPE_EMPTY) {
        LogText(1, QStringLiteral("-Error-C_RJConnectEmpty::Init > par_config->GetType() != CONNECT_TYPE_EMPTY"));
        return false;
    }
    m_receiver = config->GetReceiver();
    SetState(RJConnectTCPState_Initialised);
    return true;
}

bool C_RJConnectEmpty::Shut()
{
    SetState(RJConnectTCPState_None);
    m_active = false;
    return true;
}

bool C_RJConnectEmpty::Connect()
{
    if (m_state != RJConnectTCPState_Initialised || !m_receiver)
        return false;
    SetState(RJConnectTCPState_Connected);
    return true;
}

bool C_RJConnectEmpty::Disconnect()
{
    SetState(RJConnectEvent_Disconnected);
    SetState(RJConnectTCPState_Initialised);
    return true;
}

bool C_RJConnectEmpty::Send(const void* buffer, quint32 size)
{
    // Read once, so the pointer tested is also the pointer called.
    I_RJConnectReceive* receiver = m_receiver;
    if (m_state != RJConnectTCPState_Connected || !receiver)
        return false;
    if (!buffer || size == 0) {
        LogText(1, QStringLiteral("-Error-C_RJConnectEmpty::Send > par_buffer == NULL || par_size == 0"));
        return false;
    }
    // The mutex is not recursive: a receiver must not send on this same end from within
    // ConnectionReceive.
    QMutexLocker lock(&m_sendMutex);
    receiver->ConnectionReceive(static_cast<const quint8*>(buffer), size);
    return true;
}

void C_RJConnectEmpty::SetState(E_RJConnectState state)
{
    m_state = state;
    I_RJConnectReceive* receiver = m_receiver;
    if (receiver && m_active && (state == RJConnectTCPState_Connected || state == RJConnectTCPState_Initialised))
        receiver->ConnectionEvent(state);
}
