#include "gui/Behavior.h"

#include "base/Command.h"
#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/Translator.h"
#include "link/CommandEvent.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QTimer>

C_RJBehavior::C_RJBehavior(C_RJBackGUI* gui) : QObject(gui), m_gui(gui) {}

C_RJBehavior::~C_RJBehavior()
{
    delete m_pingTimer;
}

bool C_RJBehavior::Init()
{
    m_pingTimer = new QTimer;
    m_pingTimer->setInterval(PING_INTERVAL_MS);
    QObject::connect(m_pingTimer, &QTimer::timeout, this, [this] { pingtimer_timeout(); });
    m_lastPingAnswer = plat::Now();
    m_pingTimer->start();
    return true;
}

bool C_RJBehavior::Shut()
{
    if (m_pingTimer)
        m_pingTimer->stop();
    delete m_pingTimer;
    m_pingTimer = nullptr;
    return true;
}

bool C_RJBehavior::Send(I_RJCommand* command)
{
    if (!command) {
        LogText(1, QStringLiteral("-Error-C_RJBehavior::Send() > Command NULL !"));
        return false;
    }
    if (LogEnabled(2))
        LogText(2, QStringLiteral("C_RJBehavior::Send() > ID : ") + QString::number(command->GetId()));
    I_RJConnect* link = m_gui ? m_gui->GetLink() : nullptr;
    return link && link->Send(command->GetBuffer(), command->GetSize());
}

bool C_RJBehavior::SendId(int id)
{
    C_RJCommand command{quint32(id)};
    return Send(&command);
}

bool C_RJBehavior::SendIdString(int id, const QString& text)
{
    C_RJCommand command{quint32(id)};
    command.AddQString(text);
    return Send(&command);
}

void C_RJBehavior::SendTrad()
{
    LogText(2, QStringLiteral("C_RJBehavior::SendTrad()"));
    C_RJCommand command(CMD_TRANSLATE);
    for (const char* label : {"o", "Ko", "Mo", "Go", "Disque local", "Unite amovible", "Lecteur reseau",
                              "Dossiers Locaux"})
        command.AddQString(RJT::tr(label));
    Send(&command);
}

void C_RJBehavior::ConnectionReceive(const quint8* buffer, quint32 size)
{
    QMutexLocker lock(&m_receiveMutex);
    auto* command = new C_RJCommand;
    if (!command->Parse(buffer, size)) {
        delete command;
        return;
    }
    PostCommand(command);
}

void C_RJBehavior::PostCommand(I_RJCommand* command)
{
    auto* event = new C_RJCommandEvent;
    event->SetCommand(command);
    QCoreApplication::postEvent(this, event);
}

void C_RJBehavior::ConnectionEvent(E_RJConnectState state)
{
    I_RJConnect* link = m_gui ? m_gui->GetLink() : nullptr;
    switch (state) {
    case RJConnectTCPState_Connected:
        LogText(2, QStringLiteral("C_RJBehavior::ConnectionEvent() : RJConnectEvent_Connected"));
        SendTrad();
        PostCommand(new C_RJCommand(CMD_GET_CONFIG));
        break;
    case RJConnectEvent_Disconnected:
        LogText(2, QStringLiteral("C_RJBehavior::ConnectionEvent() > Core Disconnected"));
        if (link)
            link->Disconnect();
        if (link && m_gui->IsReady()) {
            plat::Sleep(2000);
            link->Connect();
        }
        break;
    case RJConnectEvent_ConnectionFailed:
        LogText(2, QStringLiteral("C_RJBehavior::ConnectionEvent() > Core Not Connected"));
        if (link)
            link->Disconnect();
        break;
    default:
        break;
    }
}

bool C_RJBehavior::event(QEvent* event)
{
    // The launch event shares the type: only command events are taken here.
    auto* commandEvent = dynamic_cast<C_RJCommandEvent*>(event);
    if (!commandEvent || !m_gui || !m_gui->IsReady())
        return QObject::event(event);
    if (!commandEvent->GetCommand()) {
        LogText(1, QStringLiteral("-Error-C_RJBehavior::event() > CommandEvent with NULL command !!"));
        return false;
    }
    ProcessCommand(commandEvent->GetCommand());
    return true;
}

void C_RJBehavior::ProcessCommand(I_RJCommand* command)
{
    bool flag = false;
    switch (command->GetId()) {
    case CMD_UPDATE_RESULT:
        LogText(2, QStringLiteral("C_RJBehavior::ProcessCommand() CMD_UPDATE"));
        if (command->GetCount() != 1 || !command->GetBool(0, flag))
            flag = false;
        if (!flag) {
            LogText(2, QStringLiteral("C_RJBehavior::ProcessCommand() CMD_UPDATE = NO UPDATE"));
            m_gui->ShowAtStart();
        } else {
            LogText(2, QStringLiteral("C_RJBehavior::ProcessCommand() CMD_UPDATE = UPDATE > must install"));
            SendId(CMD_UPDATE);
            m_updatePending = true;
        }
        break;
    case CMD_PEER_READY:
        if (command->GetCount() == 1 && command->GetBool(0, flag) && flag) {
            SendId(CMD_INIT);
            if (!m_updatePending)
                m_gui->ShowAtStart();
        }
        break;
    case CMD_CORE_CLOSING:
        m_gui->Quit();
        break;
    case CMD_PING:
        m_lastPingAnswer = plat::Now();
        break;
    case CMD_REPORT_REQUEST:
        SendId(CMD_SEND_LOG);
        break;
    default:
        break;
    }
}

void C_RJBehavior::pingtimer_timeout()
{
    SendId(CMD_PING);
}
