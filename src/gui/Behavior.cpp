/*
 * Links the GUI to the core: it turns the core's commands into changes on screen and the user's
 * actions into commands. A received frame is parsed, posted as an event to this object, and taken
 * up by event() on the GUI thread, which hands it to m_held; that holds commands back while a
 * message box is open and otherwise passes them to ProcessCommand. ProcessCommand deals with the
 * start, the closing and the ping, and leaves other commands to m_reactions. Changes of the link's
 * state pass through the same event queue, so they keep their place among the frames. Questions to
 * the user go through RunBox, which allows one open box at a time. Init creates the controllers,
 * shortcuts and timers, and Shut undoes this.
 */
#include "gui/Behavior.h"

#include "app/FrontUrl.h"
#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Shortcuts.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/PanelHeader.h"
#include "gui/PanelMain.h"
#include "gui/ReportDialog.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/Translator.h"
#include "gui/kit/IMessageBox.h"
#include "gui/kit/Label.h"
#include "gui/kit/MessageBox.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeInfo.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "link/CommandEvent.h"
#include "platform/Clock.h"
#include "platform/Shell.h"

#include <QCoreApplication>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <solvanta_build_settings.h>

namespace {

// When this file was compiled, as the maintenance texts show it.
const char kBuildDate[] = __DATE__ " " __TIME__;

constexpr int kMarkMaxDots = 6;
constexpr int kBoxButtonWidth = 40;
constexpr int kBoxCountdownSeconds = 30;
constexpr int kBoxNoCountdownSeconds = 60;
// Where the help label sits at rest, in the header.
const QRect kHelpLabelRest(674, 6, 36, 12);
// How far the build mark widens the help label on each side.
constexpr int kBuildMarkWidening = 70;

// The controllers that Shut shuts and deletes, in that order. The data page's
// controller goes with the behaviour.
constexpr E_RJPageController kShutOrder[] = {CONTROLLER_ADVANCED_SELECTION, CONTROLLER_SAVE, CONTROLLER_HOME,
                                             CONTROLLER_TAB_BAR, CONTROLLER_HISTORY, CONTROLLER_RESTORE,
                                             CONTROLLER_DELETE, CONTROLLER_CONFIG};

// Shared by all behaviours and read in Init, so a replacement has to be set before that.
PageControllerFactory g_controllerFactory = &NewPageController;

} // namespace

// Works from the text alone: an empty mark gives one dot, five dots give six, and six start again
// at one.
QString NextCalculationMark(const QString& mark)
{
    return mark.size() < kMarkMaxDots ? mark + QLatin1Char('.') : QStringLiteral(".");
}

// The first callback runs a command and the second tells m_held whether to keep it back for now.
// Both use this object, so m_held must not outlive it, which being a member ensures.
C_RJBehavior::C_RJBehavior(C_RJBackGUI* gui)
    : QObject(gui), m_gui(gui),
      m_held([this](I_RJCommand* command) { ProcessCommand(command); }, [this] { return m_boxOpen; }),
      m_reactions(gui, this)
{
}

C_RJBehavior::~C_RJBehavior() = default;

// The header once the look has built it; null in a GUI without a look.
const C_Panel_Header_QUELTA* C_RJBehavior::Header() const
{
    const C_RJBackLook* look = m_gui->GetLook();
    return look && look->MainPanel() ? look->MainPanel()->Header() : nullptr;
}

bool C_RJBehavior::Init()
{
    // The controllers are created in one pass and initialised in a second, so that one can already
    // reach another during its Init. The factory may return null for a page, and the slot then
    // stays empty.
    for (int which = 0; which < PAGE_CONTROLLER_COUNT; ++which)
        m_controllers[std::size_t(which)] = g_controllerFactory(E_RJPageController(which), this);
    for (C_RJPageController* controller : m_controllers) {
        if (controller)
            controller->Init();
    }

    // The shortcuts belong to the main window, not to this object, so Shut has to delete them
    // itself.
    m_infoShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), m_gui);
    m_reportShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8), m_gui);

    const C_Panel_Header_QUELTA* header = Header();
    // Without a header no message box is set either, and RunBox then answers that nothing was
    // shown.
    if (header) {
        C_RJLabel* help = header->HelpLabel();
        connect(help, &C_RJLabel::clicked, this, &C_RJBehavior::helping);
        connect(help, &C_RJLabel::cheat_clicked, this, &C_RJBehavior::cheatclick);
        connect(help, &C_RJLabel::right_clicked, this, &C_RJBehavior::cheatunclick);
        connect(help, &C_RJLabel::mouse_moved, this, &C_RJBehavior::refresh_lastseen);
        SetHelpLabel(help);
        SetMessageBox(m_gui->GetLook()->MessageBox());
    }

    m_pingTimer = new QTimer(this);
    m_pingTimer->setInterval(PING_INTERVAL_MS);
    connect(m_pingTimer, &QTimer::timeout, this, &C_RJBehavior::pingtimer_timeout);
    // Counts the start as an answer, so that the time is meaningful before the core has replied to
    // a first ping.
    m_lastPingAnswer = plat::Now();
    m_pingTimer->start();

    // Runs only while a size calculation reports.
    m_tickTimer = new QTimer(this);
    m_tickTimer->setInterval(TICK_INTERVAL_MS);
    connect(m_tickTimer, &QTimer::timeout, this, &C_RJBehavior::tickMarckTimer_timeout);

    m_reconnectTimer = new QTimer(this);
    // Fires once for each time it is started, and HandleConnectionState starts it when the core
    // goes away.
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->setInterval(RECONNECT_DELAY_MS);
    connect(m_reconnectTimer, &QTimer::timeout, this, &C_RJBehavior::Reconnect);

    const bool info = bool(connect(m_infoShortcut, &QShortcut::activated, this, &C_RJBehavior::displayInfos));
    const bool report = bool(connect(m_reportShortcut, &QShortcut::activated, this, &C_RJBehavior::reportShortcut));
    // No header counts as success here, so a GUI without a look can still initialise.
    const bool close = !header
                       || bool(
                           connect(header->CloseLabel(), &C_RJLabel::clicked, this, &C_RJBehavior::minimizing));
    return info && report && close;
}

bool C_RJBehavior::Shut()
{
    // The controllers are shut in one pass before the next pass deletes them, so a controller's
    // Shut does not meet another that is already gone.
    for (E_RJPageController which : kShutOrder) {
        if (m_controllers[which])
            m_controllers[which]->Shut();
    }
    for (E_RJPageController which : kShutOrder) {
        delete m_controllers[which];
        m_controllers[which] = nullptr;
    }
    // The timers are children of this object and are deleted with it; stopping them is enough.
    // They are null if Init did not run.
    for (QTimer* timer : {m_pingTimer, m_tickTimer, m_reconnectTimer}) {
        if (timer)
            timer->stop();
    }
    delete m_infoShortcut;
    m_infoShortcut = nullptr;
    delete m_reportShortcut;
    m_reportShortcut = nullptr;
    // The commands still held would act on controllers that no longer exist, so they are discarded
    // instead of delivered.
    const int dropped = m_held.Clear();
    if (dropped > 0 && LogEnabled(2))
        LogText(2, QStringLiteral("C_RJBehavior::Shut() > %1 held commands dropped").arg(dropped));
    return true;
}

I_RJConnect* C_RJBehavior::Link() const
{
    // Asked from the GUI at each use and not kept, so a link that is not there yet shows up as
    // null and callers must check for it.
    return m_gui ? m_gui->GetLink() : nullptr;
}

// The command stays the caller's, as SendId and the others pass one from their own stack. False
// means a null command, no link, or a link that did not accept it.
bool C_RJBehavior::Send(I_RJCommand* command)
{
    if (!command) {
        LogText(1, QStringLiteral("-Error-C_RJBehavior::Send() > Command NULL !"));
        return false;
    }
    if (LogEnabled(2))
        LogText(2, QStringLiteral("C_RJBehavior::Send() > ID : ") + QString::number(command->GetId()));
    I_RJConnect* link = Link();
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
    const C_RJDisplayLabels labels = TranslatedDisplayLabels();
    // The strings carry no names: their order in this list is all that tells them apart, so it is
    // part of the message to the core.
    for (const QString* label :
         {&labels.byteUnit, &labels.kiloUnit, &labels.megaUnit, &labels.gigaUnit, &labels.localDisk,
          &labels.removableDrive, &labels.networkDrive, &labels.localFolders})
        command.AddQString(*label);
    Send(&command);
}

void C_RJBehavior::ConnectionReceive(const quint8* buffer, quint32 size)
{
    // May be called on one of the link's threads, so it touches no widget. The lock covers parsing
    // and posting together: two frames arriving at once are queued one after the other, in the
    // order they took the lock.
    QMutexLocker lock(&m_receiveMutex);
    auto* command = new C_RJCommand;
    // A frame that does not parse is dropped without an answer.
    if (!command->Parse(buffer, size)) {
        delete command;
        return;
    }
    PostCommand(command);
}

void C_RJBehavior::PostCommand(I_RJCommand* command)
{
    // Made with new because postEvent takes the event over and Qt deletes it after delivery.
    // Posting is allowed from any thread.
    auto* event = new C_RJCommandEvent;
    event->SetCommand(command);
    QCoreApplication::postEvent(this, event);
}

void C_RJBehavior::ConnectionEvent(E_RJConnectState state)
{
    // Handled from the GUI thread's event loop, whoever reports it: the TCP
    // link reports from its own threads, and the state joins the same queue
    // as the frames received before it. In process the core's end connects
    // before the GUI's end is set up, so the labels can leave only once both
    // modules run.
    QMetaObject::invokeMethod(this, [this, state] { HandleConnectionState(state); }, Qt::QueuedConnection);
}

void C_RJBehavior::HandleConnectionState(E_RJConnectState state)
{
    if (m_stateHook)
        m_stateHook(state);
    I_RJConnect* link = Link();
    switch (state) {
    case RJConnectTCPState_Connected:
        LogText(2, QStringLiteral("C_RJBehavior::ConnectionEvent() : RJConnectEvent_Connected"));
        // The labels leave before the settings are reloaded.
        SendTrad();
        // Posted to this object, not sent to the core: it is handled as though the core had sent
        // it, once the event loop gets to it.
        PostCommand(new C_RJCommand(CMD_GET_CONFIG));
        break;
    case RJConnectEvent_Disconnected:
        LogText(2, QStringLiteral("C_RJBehavior::ConnectionEvent() > Core Disconnected"));
        // Closes the GUI's own end first. The timer then leaves a pause before Reconnect, which
        // connects only if the link is back in its initialised state.
        if (link)
            link->Disconnect();
        if (m_reconnectTimer)
            m_reconnectTimer->start();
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

// Once the core went away: connects again unless the module is stopping or
// the link has moved on meanwhile.
void C_RJBehavior::Reconnect()
{
    I_RJConnect* link = Link();
    if (link && m_gui->IsReady() && link->GetState() == RJConnectTCPState_Initialised)
        link->Connect();
}

bool C_RJBehavior::event(QEvent* event)
{
    // The launch event shares the type: only command events are taken here.
    auto* commandEvent = event->type() == RJ_COMMAND_EVENT_TYPE ? dynamic_cast<C_RJCommandEvent*>(event) : nullptr;
    // A command that arrives before the GUI is ready, or once it is stopping, goes to the base
    // class and is not processed.
    if (!commandEvent || !m_gui || !m_gui->IsReady())
        return QObject::event(event);
    if (!commandEvent->GetCommand()) {
        LogText(1, QStringLiteral("-Error-C_RJBehavior::event() > CommandEvent with NULL command !!"));
        return false;
    }
    I_RJCommand* command = commandEvent->GetCommand();
    // Has to look at the command on arrival, before Deliver: with the box open the command would
    // be held until the box closes, and the box would wait for an answer about a run that is over.
    // Dismiss ends the box, and the command is handled after the box's caller has returned.
    if (m_boxOpen && m_boxRunEnd && m_boxRunEnd(*command) && m_messageBox) {
        LogText(2,
                QStringLiteral("C_RJBehavior::event() > the run the open box asks about has ended: box closed"));
        m_messageBox->Dismiss();
    }
    m_held.Deliver(command);
    return true;
}

void C_RJBehavior::ProcessCommand(I_RJCommand* command)
{
    if (m_commandHook)
        m_commandHook(command);
    const quint32 id = command->GetId();
    if (LogEnabled(4))
        LogText(4, QStringLiteral("C_RJBehavior::ProcessCommand() > cmdID = %1 Start").arg(id));
    bool flag = false;
    switch (id) {
    case CMD_UPDATE_RESULT:
        LogText(2, QStringLiteral("C_RJBehavior::ProcessCommand() CMD_UPDATE"));
        // A reply with another count of values, or whose value is not a bool, is taken as no
        // update, so the window still gets shown.
        if (command->GetCount() != 1 || !command->GetBool(0, flag))
            flag = false;
        if (!flag) {
            LogText(2, QStringLiteral("C_RJBehavior::ProcessCommand() CMD_UPDATE = NO UPDATE"));
            m_gui->ShowAtStart();
        } else {
            LogText(2, QStringLiteral("C_RJBehavior::ProcessCommand() CMD_UPDATE = UPDATE > must install"));
            SendId(CMD_UPDATE);
            // Remembered so that CMD_PEER_READY does not bring up the window when an update is
            // about to be installed.
            m_updatePending = true;
        }
        break;
    case CMD_PEER_READY:
        if (command->GetCount() == 1 && command->GetBool(0, flag) && flag) {
            m_gui->GetStateManager()->SetState(C_RJStateManager::STATE_HOME, true);
            if (C_Panel_Content_PanHome_QUELTA* home = GetHomePage()) {
                home->MenuPan()->InfoPan()->show();
                home->MenuPan()->ManualBackupPan()->show();
            }
            SendId(CMD_INIT);
            // The update result without an update also calls ShowAtStart, so that method can be
            // reached from both cases in one start.
            if (!m_updatePending)
                m_gui->ShowAtStart();
            m_reactions.TellSettingsReset();
        }
        break;
    case CMD_CORE_CLOSING:
        m_gui->Quit();
        break;
    case CMD_PING:
        // Just notes the time; replying here would turn one ping into an exchange of pings.
        m_lastPingAnswer = plat::Now();
        break;
    default:
        m_reactions.Process(command);
        break;
    }
    if (LogEnabled(4))
        LogText(4, QStringLiteral("C_RJBehavior::ProcessCommand() > cmdID = %1 End").arg(id));
}

bool C_RJBehavior::Lock()
{
    // A plain flag for the GUI thread, not a mutex: it refuses and does not wait. It is needed
    // because an open box runs its own event loop, in which a timer, a shortcut or a command may
    // ask for a second box.
    if (m_boxOpen)
        return false;
    m_boxOpen = true;
    return true;
}

void C_RJBehavior::Unlock()
{
    m_boxOpen = false;
    // Not from inside the box's caller: the held commands come after it returns.
    QMetaObject::invokeMethod(this, [this] { m_held.Drain(); }, Qt::QueuedConnection);
}

// Shows the shared message box and returns what ended it. An empty result means the box was not
// shown, because there is none or another is open; a value is the button's number, counted from 0
// in the order given, or one of I_RJMessageBox's codes such as CLOSED or COUNTDOWN_ENDED.
std::optional<int> C_RJBehavior::RunBox(const char* operation, bool countdown, int seconds,
                                        std::initializer_list<S_BoxButton> buttons, int picture,
                                        const QString& text, RunEnd ended)
{
    const QString name = QStringLiteral("C_RJBehavior::") + QLatin1String(operation) + QStringLiteral("()");
    LogText(2, name);
    if (!m_messageBox) {
        LogText(1, QStringLiteral("-Error-") + name + QStringLiteral(" > no message box"));
        return std::nullopt;
    }
    if (!Lock()) {
        LogText(2, name + QStringLiteral(" > refused: a box is already open"));
        return std::nullopt;
    }
    // The end of the run may already be waiting among the held commands, for instance when the
    // previous box has closed and its queued Drain has not run yet. Asking would then be
    // pointless, so the caller gets CLOSED, as if the user had shut the box. Unlock is still due,
    // since Lock succeeded.
    if (ended && m_held.Holds(ended)) {
        LogText(2, name + QStringLiteral(" > not asked: the run has ended"));
        Unlock();
        return I_RJMessageBox::CLOSED;
    }
    // Set just for the time of exec and cleared before Unlock, so that a run's end cannot dismiss
    // a later box that asks about something else.
    m_boxRunEnd = std::move(ended);
    m_messageBox->SetCountdown(countdown, countdown ? RJT::tr("Fermeture dans") + QLatin1Char(' ') : QString(),
                               seconds);
    // Callers mark the captions with QT_TRANSLATE_NOOP, which leaves them in the source language;
    // they are translated here, in the language in use when the box opens.
    for (const S_BoxButton& button : buttons)
        m_messageBox->AddButton(RJT::tr(button.caption), button.width);
    m_messageBox->SetText(text, picture);
    // Blocks the caller but not the program: events are still delivered meanwhile, which is how
    // event() can dismiss the box.
    const int result = m_messageBox->exec();
    m_boxRunEnd = nullptr;
    Unlock();
    return result;
}

void C_RJBehavior::PopupOk(const QString& text)
{
    const std::optional<int> shown = RunBox("PopupOk", true, kBoxCountdownSeconds,
                                            {{QT_TRANSLATE_NOOP("RJT", "Ok"), kBoxButtonWidth}},
                                            I_RJMessageBox::INFORMATION, text);
    // A refused box leaves everything as it was.
    if (shown && m_gui->GetTray())
        m_gui->GetTray()->SetState(0);
}

bool C_RJBehavior::PopupYesNo(const QString& text)
{
    const std::optional<int> answer = RunBox(
        "PopupYesNo", false, kBoxNoCountdownSeconds,
        {{QT_TRANSLATE_NOOP("RJT", "Oui"), kBoxButtonWidth}, {QT_TRANSLATE_NOOP("RJT", "Non"), kBoxButtonWidth}},
        I_RJMessageBox::QUESTION, text);
    // "Oui" is button 0. A refused box holds no value and compares unequal to 0, so it gives false
    // just like "Non" or a closed box.
    return answer == 0;
}

bool C_RJBehavior::PopupYesNoAuto(const QString& text)
{
    const std::optional<int> answer = RunBox(
        "PopupYesNoAuto", true, kBoxCountdownSeconds,
        {{QT_TRANSLATE_NOOP("RJT", "Oui"), kBoxButtonWidth}, {QT_TRANSLATE_NOOP("RJT", "Non"), kBoxButtonWidth}},
        I_RJMessageBox::QUESTION, text);
    // Silence means yes: after 30 seconds without a click the result is true. A box that could not
    // be shown still gives false.
    return answer == 0 || answer == I_RJMessageBox::COUNTDOWN_ENDED;
}

std::optional<int> C_RJBehavior::AskQuestion(const char* operation, std::initializer_list<S_BoxButton> buttons,
                                             const QString& text, int picture)
{
    // Returns the raw result, so the caller can tell a box that was refused from one that was
    // closed or answered.
    return RunBox(operation, false, 0, buttons, picture, text);
}

std::optional<int> C_RJBehavior::AskDuringRun(const char* operation, std::initializer_list<S_BoxButton> buttons,
                                              const QString& text, RunEnd ended)
{
    return RunBox(operation, false, 0, buttons, I_RJMessageBox::QUESTION, text, std::move(ended));
}

C_RJBehavior::RunEnd C_RJBehavior::RunningEnds(quint32 code)
{
    // The code is captured by value, as the test is called long after this method has returned.
    // RunningEnds(3) matches a CMD_RUNNING whose first value is 3; one with 4, with no value or
    // with a value of another type does not match.
    return [code](const I_RJCommand& command) {
        quint32 running = 0;
        return command.GetId() == CMD_RUNNING && command.GetCount() >= 1 && command.GetUInt32(0, running)
               && running == code;
    };
}

void C_RJBehavior::displayInfos()
{
    LogText(2, QStringLiteral("C_RJBehavior::displayInfos()"));
    PopupOk(RJT::tr("Version:") + QLatin1Char(' ') + QStringLiteral(SOLVANTA_VERSION_TEXT) + QLatin1Char('\n')
            + RJT::tr("Date de compilation:") + QLatin1Char(' ') + QLatin1String(kBuildDate) + QLatin1Char('\n'));
}

void C_RJBehavior::reportShortcut()
{
    for (int i = 0; i < 9; ++i)
        LogText(2, QStringLiteral("C_RJBehavior::reportShortcut() >> USER REQUESTED THE NINJA CRASH DIALOG !!!"));
    const QString text =
        RJT::tr("Ces options sont specifiquement dediees a la maintenance de l'application et permettent "
                "d'envoyer en toute confidentialite des informations a l'equipe")
        + QLatin1Char(' ') + GetAppName() + QStringLiteral(".\n")
        + RJT::tr("Ces informations seront uniquement utilisees pour corriger et ameliorer l'application");
    // The report carries the log folder's files: the log, the crash dump.
    auto* dialog = new C_RJReportDialog(text, QStringLiteral("Envoi du journal"), QStringLiteral("Test de crash"),
                                        RJT::tr("envoi le journal d'activite de l'application"),
                                        RJT::tr("provoque un crash de l'application et demande l'envoi d'un journal"),
                                        GetAppCenter()->GetLogPath(), m_gui);
    // The address comes from the application, like the log folder passed to the dialog above.
    dialog->SetUrl(GetAppCenter()->GetLogUrl());
}

// Without a notification area a hidden window could not be brought back, and
// nothing else in the window ends the program: the close button asks.
void C_RJBehavior::minimizing()
{
    if (C_RJBackGUI::IsTrayAvailable()) {
        m_gui->hide();
        return;
    }
    // Quits only on a clear yes. "Non", a closed box and a box refused because another is open all
    // lead to the minimised window, which the user can still reach from the desktop.
    if (PopupYesNo(RJT::tr("Voulez-vous quitter Solvanta ?\nLes sauvegardes planifiees ne seront plus lancees.")))
        m_gui->Quit();
    else
        m_gui->showMinimized();
}

void C_RJBehavior::helping()
{
    plat::GetShell().OpenUrl(QUrl(FrontUrl() + QStringLiteral("backup.php?action=help")));
}

void C_RJBehavior::cheatclick()
{
    LogText(2, QStringLiteral("C_RJBehavior::cheatclick()"));
    if (!m_helpLabel)
        return;
    const QRect rest = m_helpLabel->geometry();
    // Widens to both sides so the label keeps its centre: from x 674 and width 36 it goes to x 604
    // and width 176, with the centre at 692 in both cases.
    m_helpLabel->setGeometry(rest.x() - kBuildMarkWidening, rest.y(), rest.width() + 2 * kBuildMarkWidening,
                             rest.height());
    m_helpLabel->setText(QLatin1String(kBuildDate));
}

void C_RJBehavior::cheatunclick()
{
    if (!m_helpLabel)
        return;
    // Returns to the fixed place and does not subtract the widening, so one right click is enough
    // after several cheat clicks.
    m_helpLabel->setGeometry(kHelpLabelRest);
    m_helpLabel->setText(RJT::tr("Aide ?"));
}

void C_RJBehavior::refresh_lastseen()
{
    // Runs as the mouse moves over the label, so the tooltip follows the core's settings after a
    // reload without being told of it.
    if (m_helpLabel)
        m_helpLabel->setToolTip(LastSeenToolTip(m_gui->GetCoreStore()));
}

// The last access comes from the service: shown as text, never as markup.
QString LastSeenToolTip(const C_RJConfigFile& coreStore)
{
    // The conversion escapes characters such as < and turns the line feed into a line break;
    // WhiteSpaceNormal lets a long line wrap.
    return Qt::convertFromPlainText(GetAppName() + QLatin1Char(' ') + GetVersion() + QLatin1Char('\n')
                                        + RJT::tr("Dernier acces :") + QLatin1Char(' ')
                                        + coreStore.Get(QStringLiteral("last-seen")),
                                    Qt::WhiteSpaceNormal);
}

C_RJDisplayLabels TranslatedDisplayLabels()
{
    // Filled by position, so the order must follow the fields of C_RJDisplayLabels. The look and
    // SendTrad both take their words from here, which keeps the GUI and the core on the same ones.
    return {RJT::tr("o"),
            RJT::tr("Ko"),
            RJT::tr("Mo"),
            RJT::tr("Go"),
            RJT::tr("Disque local"),
            RJT::tr("Unite amovible"),
            RJT::tr("Lecteur reseau"),
            RJT::tr("Dossiers Locaux")};
}

void C_RJBehavior::pingtimer_timeout()
{
    // Sent whether or not the core is connected; without a link Send returns false and the result
    // is ignored.
    SendId(CMD_PING);
}

void C_RJBehavior::tickMarckTimer_timeout()
{
    if (m_markLabel)
        m_markLabel->setText(NextCalculationMark(m_markLabel->text()));
}

void C_RJBehavior::SetTimingsForTests(int pingMs, int tickMs, int reconnectMs)
{
    // Needs Init to have run, since it creates the timers. A timer already running starts over
    // with its new interval.
    m_pingTimer->setInterval(pingMs);
    m_tickTimer->setInterval(tickMs);
    m_reconnectTimer->setInterval(reconnectMs);
}

void C_RJBehavior::SetControllerFactoryForTests(PageControllerFactory factory)
{
    // Null brings back the real controllers. Controllers that already exist are not replaced.
    g_controllerFactory = factory ? factory : &NewPageController;
}
