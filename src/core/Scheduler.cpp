/*
 * Takes commands from the GUI and from the core, decides whether they may run, and sends commands
 * back over the link. Received bytes are parsed and posted as an event to this object's thread,
 * where ExecCommand applies the rules, stops conflicting actions and hands the command to the
 * dispatcher. A started action stays in m_running with its command until ActionFinished removes
 * it, which may start an owed backup and the follow-ups. m_runningMutex guards that list; m_mutex
 * is held while sending. After Shut has begun, no command is executed.
 */
#include "core/SchedulerImpl.h"

#include "base/AccountKeys.h"
#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "core/CoreSettings.h"
#include "core/CoreState.h"
#include "core/Dispatch.h"
#include "core/InitGate.h"
#include "core/ProxyText.h"
#include "core/StartWorker.h"
#include "link/CommandEvent.h"
#include "net/BackNet.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

C_RJScheduler* g_instance = nullptr;
// Set by Shut and never cleared, so Instance gives null from then on, even while the object still
// exists.
std::atomic<bool> g_shutdown{false};

constexpr quint32 kDefaultGetConfigSeconds = 10800;
constexpr int kInstallerWaitRounds = 20;
constexpr int kInstallerWaitMs = 100;
constexpr int kShutSliceMs = 100;       // clock time between two looks at the threads
constexpr int kShutRealSliceMs = 20;    // wall time given to the threads at each look
constexpr quint32 kBusyBackup = 15;
constexpr quint32 kBusyRestore = 19;
constexpr quint32 kBusyDelete = 17;

} // namespace

C_RJScheduler* C_RJScheduler::Instance()
{
    if (g_shutdown)
        return nullptr;
    if (!g_instance) {
        g_instance = new C_RJScheduler;
        SetScheduler(g_instance);
    }
    return g_instance;
}

C_RJScheduler::C_RJScheduler() = default;

C_RJScheduler::~C_RJScheduler()
{
    // Another scheduler may have been registered since; only this one's own registration is
    // withdrawn.
    if (GetScheduler() == this)
        SetScheduler(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
}

// Rules add up over calls: new ids are appended to those already listed for the command.
void C_RJScheduler::AddBlockers(quint32 id, const std::vector<quint32>& blockers)
{
    auto& list = m_rules[id].blockers;
    list.insert(list.end(), blockers.begin(), blockers.end());
}

void C_RJScheduler::AddStops(quint32 id, const std::vector<quint32>& stops)
{
    auto& list = m_rules[id].stops;
    list.insert(list.end(), stops.begin(), stops.end());
}

void C_RJScheduler::AddStop(quint32 id, quint32 stop) { m_rules[id].stops.push_back(stop); }

void C_RJScheduler::AddFollowUp(quint32 id, quint32 followUp) { m_rules[id].followUps.push_back(followUp); }

void C_RJScheduler::SetStartNet(std::unique_ptr<I_RJStartNet> net)
{
    // Without this call there is no worker: Start does nothing, and a greeting ends before the
    // peer step.
    m_worker = std::make_unique<C_RJStartWorker>(std::move(net));
}

bool C_RJScheduler::Init(I_RJConnect* link, I_RJDispatch* dispatch)
{
    m_link = link;
    m_dispatch = dispatch;
    return link && dispatch;
}

// Runs on whatever thread the link reports on, so it only parses and posts; the command is
// executed later, from event(). Bytes that do not parse are dropped without an answer.
void C_RJScheduler::ConnectionReceive(const quint8* buffer, quint32 size)
{
    QMutexLocker lock(&m_mutex);
    auto command = std::make_unique<C_RJCommand>();
    if (!command->Parse(buffer, size))
        return;
    // Must be on the heap: postEvent takes ownership of the event.
    auto* event = new C_RJCommandEvent;
    event->SetCommand(command.release());
    QCoreApplication::postEvent(this, event);
}

bool C_RJScheduler::event(QEvent* event)
{
    if (event->type() != RJ_COMMAND_EVENT_TYPE)
        return QObject::event(event);
    auto* commandEvent = dynamic_cast<C_RJCommandEvent*>(event);
    I_RJCommand* carried = commandEvent ? commandEvent->GetCommand() : nullptr;
    if (!carried)
        return false;
    // ExecCommand needs a command of its own, since a started action keeps it in m_running beyond
    // the life of this event. It is therefore built again from the carried bytes.
    auto command = std::make_unique<C_RJCommand>();
    if (command->Parse(carried->GetBuffer(), carried->GetSize()))
        ExecCommand(std::move(command));
    return true;
}

void C_RJScheduler::ExecNew(quint32 id) { ExecCommand(std::make_unique<C_RJCommand>(id)); }

void C_RJScheduler::ExecCommand(std::unique_ptr<C_RJCommand> command)
{
    if (g_shutdown)
        return;
    const quint32 id = command->GetId();
    // The setting holds minutes and the command carries seconds: 180 gives 10800, the same as the
    // default. A result of 0 takes the default.
    if (id == CMD_GET_CONFIG) {
        // Minutes, in 32 bits as the service's value always was.
        const quint32 seconds = quint32(quint64(StringToInt64(CoreSetting(QStringLiteral("cron_getconfig"))))) * 60u;
        command->AddUInt32(seconds ? seconds : kDefaultGetConfigSeconds);
    }
    // Handled here in full: it never reaches the rules or the dispatcher and is not recorded as
    // running.
    if (id == CMD_PROXY) {
        ApplyProxyText(*command);
        return;
    }
    if (command->IsAnswer()) {
        // The GUI asks to cancel what the same command started.
        if (const quint32 actionId = FindEqual(*command))
            m_dispatch->CancelAction(actionId, command->GetCode());
        return;
    }
    // A command does not run twice at once, except CMD_CHECK_OK. A refused command is dropped, not
    // queued; only the temporary folder request gets an answer, because the page waits for one.
    if ((id != CMD_CHECK_OK && FirstRunning(id)) || IsBlocked(id)) {
        if (id == CMD_TEMP_PATH)
            AnswerTmpPath(false);
        return;
    }
    // Hold receives the owning pointer by reference, so it can keep the command. It is asked
    // before StopFor: a backup that is held back cancels nothing.
    if (id == CMD_BACKUP && C_RJInitGate::Instance().Hold(command))
        return;
    // Only now is the command sure not to be refused by the rules, so only now may it cancel
    // others.
    StopFor(id);
    if (id == CMD_UPDATE) {
        RunInstallerWithGui();
        return;
    }
    if (id == CMD_TEMP_PATH) {
        ApplyTmpPath(*command);
        return;
    }
    if (!m_dispatch)
        return;
    // The dispatcher borrows the command; ownership moves to the running list afterwards. 0 means
    // that no action was started, so there is nothing to record.
    const quint32 actionId = m_dispatch->Dispatch(command.get());
    if (!actionId)
        return;
    RecordAction(actionId, std::move(command));
    // Uses the saved id, since the command has been moved away by now.
    if (id == CMD_BACKUP) {
        if (I_RJCoreState* core = GetCoreState())
            core->BackupStarted();
    }
}

void C_RJScheduler::ApplyProxyText(const C_RJCommand& command)
{
    QString text;
    if (!SingleText(command, text))
        return;
    QStringList values;
    if (!ReadProxyText(text, values))
        return;
    const char* const keys[] = {"use_http_proxy", "proxyhost", "proxyport", "proxyuser", "proxypass"};
    // Values and keys are paired by position, so the order of this array must follow that of
    // ReadProxyText, which may give no more than five values.
    for (int i = 0; i < values.size(); ++i)
        SetCoreSetting(QLatin1String(keys[i]), values[i]);
    SaveCoreSettings();
    ApplyNetworkSettings(true);
}

void C_RJScheduler::ApplyTmpPath(const C_RJCommand& command)
{
    QString text;
    I_RJAppCenter* center = GetAppCenter();
    if (!center || !SingleText(command, text))
        return;
    // The centre refuses unsafe folders and cleans only its own content of
    // the folder it leaves.
    const QString before = center->GetTmpPath();
    // Its outcome is read from the path before and after, see below.
    if (!text.isEmpty())
        center->SetTmpPath(text);
    const QString after = center->GetTmpPath();
    QString asked = text;
    EnsureTrailingSlash(asked);
    // Refused when the folder did not change although another one was asked for. With "/a/" in
    // use, asking for "/b" and still finding "/a/" is a refusal; asking for "/a" becomes "/a/",
    // equals the present folder and is saved as usual.
    if (text.isEmpty() || (after == before && asked != before)) {
        LogText(1, QStringLiteral("-Error-C_RJScheduler::ExecCommand() > temporary folder refused: ") + text);
        AnswerTmpPath(false);
        return;
    }
    plat::MakePrivateFolder(after + QStringLiteral("Backup/"));
    plat::MakePrivateFolder(after + QStringLiteral("pqt/"));
    SetCoreSetting(QStringLiteral("tmp_path"), after);
    const bool saved = SaveCoreSettings();
    // The configuration page shows the folder from the GUI's copy of the
    // settings, which may have been read before this save. Sent as it is: as
    // an answer (SendCommand) it would count the service's minutes to the
    // next backup again from now and put that backup off.
    C_RJCommand reload(CMD_GET_CONFIG);
    {
        // Sent before the answer, so that the GUI is told to reload before it hears "saved".
        QMutexLocker lock(&m_mutex);
        SendTo(&reload);
    }
    AnswerTmpPath(saved);
}

// The configuration page tells "saved" only from this answer.
void C_RJScheduler::AnswerTmpPath(bool saved)
{
    C_RJCommand answer(CMD_TEMP_PATH);
    answer.AddBool(saved);
    QMutexLocker lock(&m_mutex);
    SendTo(&answer);
}

// Gives the GUI at most 20 rounds of 100 ms, about two seconds, to leave the link, then starts the
// installer whether or not it has gone.
void C_RJScheduler::RunInstallerWithGui()
{
    I_RJCoreState* core = GetCoreState();
    if (m_link) {
        if (core && core->IsInProcess())
            m_link->Disconnect();
        for (int i = 0; i < kInstallerWaitRounds && m_link->GetState() == RJConnectTCPState_Connected; ++i) {
            plat::Sleep(kInstallerWaitMs);
            // Lets queued events of this thread run, as this loop would otherwise hold them back
            // while it waits.
            QCoreApplication::processEvents();
        }
    }
    if (core)
        core->RunUpdateInstaller(true);
}

bool C_RJScheduler::IsBlocked(quint32 id)
{
    // find rather than operator[], which would add an empty rule for an unknown id.
    auto rules = m_rules.find(id);
    if (rules == m_rules.end())
        return false;
    for (quint32 blocker : rules->second.blockers) {
        if (FirstRunning(blocker))
            return true;
    }
    return false;
}

void C_RJScheduler::StopFor(quint32 id)
{
    auto rules = m_rules.find(id);
    if (rules == m_rules.end() || !m_dispatch)
        return;
    for (quint32 stop : rules->second.stops) {
        // Victims are copied under the lock and cancelled after it is released, so that an action
        // ending meanwhile can still be taken off the list.
        std::vector<std::pair<quint32, qint32>> victims;
        {
            QMutexLocker lock(&m_runningMutex);
            for (const S_Running& r : m_running) {
                if (r.command->GetId() == stop)
                    victims.emplace_back(r.actionId, r.command->GetCode());
            }
        }
        for (const auto& [actionId, code] : victims)
            m_dispatch->CancelAction(actionId, code);
    }
}

quint32 C_RJScheduler::FindEqual(const C_RJCommand& command)
{
    QMutexLocker lock(&m_runningMutex);
    for (const S_Running& r : m_running) {
        if (r.command->Equals(&command))
            return r.actionId;
    }
    return 0;
}

// Matches on the command's id alone, whatever its contents, unlike FindEqual. The oldest match
// wins, because actions are appended as they start.
quint32 C_RJScheduler::FirstRunning(quint32 id)
{
    QMutexLocker lock(&m_runningMutex);
    for (const S_Running& r : m_running) {
        if (r.command->GetId() == id)
            return r.actionId;
    }
    return 0;
}

bool C_RJScheduler::IsRunning(quint32 id) { return FirstRunning(id) != 0; }

void C_RJScheduler::RecordAction(quint32 actionId, std::unique_ptr<C_RJCommand> command)
{
    QMutexLocker lock(&m_runningMutex);
    m_running.push_back({actionId, std::move(command)});
}

// Returns the id of the command that started the action, which ActionFinished needs to find its
// rules, or 0 when the action was not recorded.
quint32 C_RJScheduler::RemoveAction(quint32 actionId)
{
    QMutexLocker lock(&m_runningMutex);
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (it->actionId == actionId) {
            const quint32 id = it->command->GetId();
            m_running.erase(it);
            return id;
        }
    }
    return 0;
}

// A copy, so that Shut can cancel the actions without holding the lock.
std::vector<std::pair<quint32, qint32>> C_RJScheduler::RunningCodes()
{
    QMutexLocker lock(&m_runningMutex);
    std::vector<std::pair<quint32, qint32>> codes;
    for (const S_Running& r : m_running)
        codes.emplace_back(r.actionId, r.command->GetCode());
    return codes;
}

void C_RJScheduler::ActionFinished(quint32 actionId)
{
    QMutexLocker lock(&m_mutex);
    // Removed first: while still listed, the ended action would block the backup or follow-ups
    // started below. During a shutdown the removal is all that happens.
    const quint32 id = RemoveAction(actionId);
    if (g_shutdown)
        return;
    ServeOwedBackup(id);
    StartFollowUps(id);
}

// The planned backup's time may have come while this action held backups
// back (it blocks them, or it stopped the wait). Once its scheduled minute has
// passed it is caught up at once, before the follow-ups, which the backup then
// holds back in turn; before that the wait comes back and starts it.
void C_RJScheduler::ServeOwedBackup(quint32 endedId)
{
    auto rules = m_rules.find(CMD_BACKUP);
    I_RJCoreState* core = GetCoreState();
    if (rules == m_rules.end() || !core)
        return;
    const S_Rules& backup = rules->second;
    const auto names = [endedId](const std::vector<quint32>& ids) {
        return std::find(ids.begin(), ids.end(), endedId) != ids.end();
    };
    // Only a command that blocks a backup, or that a backup stops, can have held it back; the end
    // of any other changes nothing here.
    if (!(names(backup.blockers) || names(backup.stops)) || !core->IsBackupOwed())
        return;
    // Owed but not yet missed: the wait is started again and will launch the backup at its time.
    if (!core->IsBackupMissed()) {
        ExecNew(CMD_AUTO_WAIT);
        return;
    }
    LogText(2,
            QStringLiteral("C_RJScheduler::ActionFinished() > Sauvegarde planifiee passee pendant la commande %1 "
                           ": rattrapage")
                .arg(endedId));
    auto catchUp = std::make_unique<C_RJCommand>(CMD_BACKUP);
    catchUp->AddString("23");
    // Goes through the usual checks, so another blocker that is still running can refuse it; the
    // end of that one then leads here again.
    ExecCommand(std::move(catchUp));
}

void C_RJScheduler::StartFollowUps(quint32 id)
{
    auto rules = m_rules.find(id);
    if (rules == m_rules.end())
        return;
    // Started in the order they were added, each through the full checks, so an earlier follow-up
    // can block a later one.
    for (quint32 followUp : rules->second.followUps)
        ExecNew(followUp);
}

bool C_RJScheduler::SendCommand(I_RJCommand* command)
{
    const quint32 id = command->GetId();
    QDateTime next;
    if (id == CMD_GET_CONFIG) {
        // The next-backup mutex is taken and released here, never under the
        // scheduler mutex.
        ComputeNextBackup();
        if (I_RJCoreState* core = GetCoreState())
            next = core->NextBackupTime();
    }
    QMutexLocker lock(&m_mutex);
    if (id == CMD_GET_CONFIG) {
        // One minute is added and the format drops the seconds: 14:29:30 is stored as 14:30.
        // Without a valid next time the setting is emptied.
        SetCoreSetting(QStringLiteral("next_backup"),
                       next.isValid() ? next.addSecs(60).toString(QStringLiteral("dd/MM/yy HH:mm")) : QString());
        SaveCoreSettings();
    }
    // With no GUI connected there is nobody to send the result to. If the update is ready the core
    // starts the installer itself; otherwise the result is dropped.
    if (id == CMD_UPDATE_RESULT && (!m_link || m_link->GetState() != RJConnectTCPState_Connected)) {
        bool ready = false;
        if (command->GetCount() == 1 && command->GetBool(0, ready) && ready) {
            LogText(2, QStringLiteral("C_RJScheduler::SendCommand() > Update : GUI Closed"));
            // The hand-off runs the main thread's events and quits the
            // application: it belongs on the main thread.
            QMetaObject::invokeMethod(this, [] {
                if (I_RJCoreState* core = GetCoreState())
                    core->RunUpdateInstaller(false);
            }, Qt::QueuedConnection);
        }
        return true;
    }
    SendTo(command);
    return true;
}

// The caller holds m_mutex, so that commands from several threads go out one at a time. Without a
// link the command is dropped.
void C_RJScheduler::SendTo(I_RJCommand* command)
{
    if (m_link)
        m_link->Send(command->GetBuffer(), command->GetSize());
}

void C_RJScheduler::ConnectionEvent(E_RJConnectState state)
{
    // Calls itself again through the event queue of the scheduler's thread, so the link is
    // reconnected and the greeting built on that thread only.
    if (QThread::currentThread() != thread()) {
        // TCP links report on their own threads.
        QMetaObject::invokeMethod(this, [this, state] { ConnectionEvent(state); }, Qt::QueuedConnection);
        return;
    }
    switch (state) {
    case RJConnectTCPState_Connected:
        SendGreeting();
        break;
    case RJConnectEvent_Disconnected:
        LogText(2, QStringLiteral("C_RJScheduler::ConnectionEvent() > GUI Disconnected"));
        // The old connection is closed before a new one is begun, which leaves the core ready for
        // the next GUI.
        m_link->Disconnect();
        m_link->Connect();
        break;
    case RJConnectEvent_ConnectionFailed:
        LogText(1, QStringLiteral("-Error-C_RJScheduler::ConnectionEvent() > ConnectionFailed"));
        m_link->Disconnect();
        m_link->Connect();
        break;
    case RJConnectTCPState_Initialised:
        m_link->Connect();
        break;
    default:
        break;
    }
}

void C_RJScheduler::SendGreeting()
{
    // Carries one code for each kind of long action in progress, and none when idle. It is sent
    // even then, as the first command a new GUI gets.
    C_RJCommand running(CMD_RUNNING);
    const std::pair<quint32, quint32> busy[] = {
        {CMD_BACKUP, kBusyBackup}, {CMD_RESTORE_LIST, kBusyRestore}, {CMD_DELETE, kBusyDelete}};
    for (const auto& [id, code] : busy) {
        if (const quint32 actionId = FirstRunning(id)) {
            running.AddUInt32(code);
            // Asks the backup or restore in progress to show its state again, since this GUI saw
            // none of its earlier steps.
            if (id != CMD_DELETE && m_dispatch)
                m_dispatch->Refresh(actionId);
        }
    }
    SendCommand(&running);
    TellSettingsReset();
    if (!m_worker)
        return;
    // Posted because the greeting may wait on the network. CMD_PEER_READY follows only once it has
    // returned and the settings are saved.
    m_worker->Post([this] {
        m_worker->Net().Greet();
        SaveCoreSettings();
        C_RJCommand ready(CMD_PEER_READY);
        ready.AddBool(true);
        SendCommand(&ready);
    });
}

// Settings that could not be read at start were put aside and began again
// from the defaults: the first GUI to connect hears where the file went, and
// whether the account went with them, once.
void C_RJScheduler::TellSettingsReset()
{
    I_RJCoreState* core = GetCoreState();
    if (m_settingsResetTold || !core)
        return;
    // Set even when no file was put aside, so the question is settled at the first greeting that
    // finds a core.
    m_settingsResetTold = true;
    const QString aside = core->GetConfig().KeptAside();
    if (aside.isEmpty())
        return;
    C_RJCommand reset(CMD_SETTINGS_RESET);
    reset.AddQString(aside);
    // True when the account is gone and has to be entered again.
    reset.AddBool(!C_RJAccountKeys::Present(core->GetConfig()));
    SendCommand(&reset);
}

void C_RJScheduler::Start()
{
    if (!m_worker)
        return;
    // The update check and the network set-up wait on the network: they run
    // on the worker, in order, and only then do CMD_INIT and CMD_NET_STATE start.
    auto applyNetwork = [] {
        I_RJCoreState* core = GetCoreState();
        ApplyNetworkSettings(core && core->IsUserInstalled());
    };
    m_worker->Post(applyNetwork);
    m_worker->Post([] {
        if (I_RJCoreState* core = GetCoreState())
            core->CheckUpdateNow();
    });
    m_worker->Post(applyNetwork);
    // Queued last, so it runs after the steps above, then returns to the scheduler's thread to
    // start the commands.
    m_worker->Post([this] {
        QMetaObject::invokeMethod(this, [this] {
            I_RJCoreState* core = GetCoreState();
            // A core running in process gets no CMD_INIT here; CMD_NET_STATE starts in both cases.
            if (core && !core->IsInProcess())
                ExecNew(CMD_INIT);
            ExecNew(CMD_NET_STATE);
        }, Qt::QueuedConnection);
    });
}

bool C_RJScheduler::Shut()
{
    // Comes before the cancels: from here on ExecCommand refuses commands, and an action that ends
    // starts no follow-up in its place.
    g_shutdown = true;
    SetScheduler(nullptr);
    if (m_worker)
        m_worker->RequestStop();
    if (m_dispatch) {
        for (const auto& [actionId, code] : RunningCodes())
            m_dispatch->CancelAction(actionId, code);
    }
    const qint64 deadline = plat::MonotonicMs() + SHUT_DEADLINE_MS;
    for (;;) {
        // Each round gives the actions up to 20 ms and then the worker up to 20 ms. The deadline
        // is looked at only afterwards, so threads that end quickly are noticed whatever the clock
        // says.
        const std::vector<quint32> left =
            m_dispatch ? m_dispatch->WaitForActions(kShutRealSliceMs) : std::vector<quint32>();
        const bool workerLeft = m_worker && !m_worker->wait(QDeadlineTimer(kShutRealSliceMs));
        if (left.empty() && !workerLeft)
            return true;
        // Nothing is forced to end: what is left is logged by action id, and false tells the
        // caller that threads are still running.
        if (plat::MonotonicMs() >= deadline) {
            for (quint32 actionId : left)
                LogText(1, QStringLiteral("-Error-C_RJScheduler::Shut() > action %1 still running").arg(actionId));
            if (workerLeft)
                LogText(1, QStringLiteral("-Error-C_RJScheduler::Shut() > start-up worker still running"));
            return false;
        }
        plat::Sleep(kShutSliceMs);
    }
}
