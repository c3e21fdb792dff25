#include "core/Action.h"

#include "base/AccountKeys.h"
#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "core/Dispatch.h"
#include "core/InitGate.h"
#include "core/Scheduler.h"
#include "platform/Clock.h"

#include <atomic>

namespace {

// Prototypes and clones alike take the next id; 0 is never an action id.
std::atomic<quint32> g_nextActionId{1};

constexpr int kOneSecondMs = 1000;

} // namespace

C_RJAction::C_RJAction() : m_reply(std::make_unique<C_RJCommand>()), m_id(g_nextActionId++)
{
    // The action object lives on the main thread: the queued call runs there
    // once the action's thread has finished.
    connect(this, &QThread::finished, this, &C_RJAction::ended, Qt::QueuedConnection);
}

C_RJAction::~C_RJAction() { m_id = 0; }

quint32 C_RJAction::Start(I_RJCommand* command, I_RJDispatch* dispatch)
{
    m_startCommand = command;
    m_dispatch = dispatch;
    start(QThread::InheritPriority);
    return 0;
}

void C_RJAction::run() { Action(); }

void C_RJAction::Cancel(qint32 code)
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    m_cancelCode = code;
}

void C_RJAction::ResetCancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = false;
}

bool C_RJAction::IsCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

qint32 C_RJAction::GetCancelCode() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelCode;
}

void C_RJAction::CommandReceive(I_RJCommand*) {}

void C_RJAction::ended()
{
    if (m_dispatch)
        m_dispatch->ActionEnded(m_id);
    else
        LogText(1, QStringLiteral("-Error-C_RJAction::ended() -> m_dispatch=NULL"));
}

void C_RJAction::SendReply()
{
    if (I_RJScheduler* scheduler = GetScheduler())
        scheduler->SendCommand(m_reply.get());
}

void C_RJAction::SendAnswer(quint32 id)
{
    m_reply->Init(id);
    SendReply();
}

void C_RJAction::SendAnswerUInt32(quint32 id, quint32 value)
{
    m_reply->Init(id);
    m_reply->AddUInt32(value);
    SendReply();
}

void C_RJAction::SendAnswerBool(quint32 id, bool value)
{
    m_reply->Init(id);
    m_reply->AddBool(value);
    SendReply();
}

void C_RJAction::SendAnswerString(quint32 id, const char* text)
{
    m_reply->Init(id);
    m_reply->AddString(text);
    SendReply();
}

void C_RJAction::SendAnswerQString(quint32 id, const QString& text)
{
    m_reply->Init(id);
    m_reply->AddQString(text);
    SendReply();
}

void C_RJAction::SendToCore(I_RJCommand* command)
{
    if (I_RJScheduler* scheduler = GetScheduler())
        scheduler->ConnectionReceive(command->GetBuffer(), command->GetSize());
}

bool C_RJAction::WaitSeconds(quint32 seconds)
{
    for (quint32 i = 0; i < seconds; ++i) {
        if (IsCancelled())
            return false;
        plat::Sleep(kOneSecondMs);
    }
    return !IsCancelled();
}

bool C_RJAction::HasCipherKeys(quint32 endedCode, quint32 refusedCommand)
{
    I_RJAppCenter* center = GetAppCenter();
    if (center && center->GetConfig() && C_RJAccountKeys::CipherKeysPresent(*center->GetConfig()))
        return true;
    // Before the service first answered, the keys it hands out are missing
    // because it is out of reach: that is what the user is told, and a backup
    // may be asked again once it answers.
    I_RJScheduler* scheduler = GetScheduler();
    const bool unanswered = C_RJInitGate::Instance().IsOpen() || (scheduler && scheduler->IsRunning(CMD_INIT));
    LogText(1, unanswered ? QStringLiteral("-Error-C_RJAction::HasCipherKeys() > no account keys, the service has "
                                           "not answered yet: not started")
                          : QStringLiteral("-Error-C_RJAction::HasCipherKeys() > no account keys: not started"));
    SendAnswerUInt32(CMD_STATUS, unanswered ? kStatusServiceUnreachable : kStatusNoAccount);
    if (unanswered && refusedCommand) {
        // As after a refused request: the status box comes up first.
        plat::Sleep(250);
        SendAnswerBool(refusedCommand, false);
    }
    SendAnswerUInt32(CMD_RUNNING, endedCode);
    return false;
}
