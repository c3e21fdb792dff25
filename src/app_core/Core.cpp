/*
 * Builds, runs and takes down the core half of the program. The constructor sets up the
 * application centre, ModuleInit loads the settings and builds scheduler, dispatcher, update
 * action and link, ModuleRun wires them together and starts the scheduler, and ModuleShut stops
 * them before the destructor frees them. The calls have to come in that order, as each uses what
 * an earlier one created. Commands arrive through the link and are matched to prototype actions
 * registered by id.
 */
#include "app_core/Core.h"

#include "app/AppCenter.h"
#include "app/CoreConfig.h"
#include "app/FrontUrl.h"
#include "base/AccountKeys.h"
#include "base/Command.h"
#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "core/CoreParts.h"
#include "core/Dispatch.h"
#include "core/Scheduler.h"
#include "data/StagedFiles.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"
#include "link/ConnectTCP.h"
#include "net/UnsentJournals.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"

#include <QCoreApplication>

#include <solvanta_build_settings.h>

#include <cstdlib>

namespace {

// Not owned. BuildLink points it at m_linkConfig, and whatever stands here when ModuleRun is
// called goes to the link's Init.
I_RJConnectConfig* g_connectConfig = nullptr;

// The release the update service knows this build by.
const char kReleaseId[] = "KTPR7HV4_0_0";

// One prototype action per command id, in the order the dispatcher gets them.
constexpr quint32 kPrototypeIds[] = {
    CMD_BACKUP,    CMD_REQUEST_RESTORE, CMD_RESTORE_LIST, CMD_REQUEST_DELETE, CMD_DELETE, CMD_CHECK_OK,
    CMD_AUTO_WAIT, CMD_ASK_CONFIG,      CMD_GET_CONFIG,   CMD_SEND_CONFIG,    CMD_INIT,   CMD_CALCULATE,
    CMD_SET_EMAIL, CMD_PREVIEW,         CMD_NET_STATE,    CMD_CHECK_OK_RETRY, CMD_PING,   CMD_GET_HOME_PAGE,
    CMD_TRANSLATE, CMD_SEND_LOG,        CMD_INIT_RETRY};

constexpr int kUpdateCheckMinutes = 180;
// 100 rounds of 30 ms: RunUpdateInstaller waits about 3 seconds, plus the time the events
// themselves take.
constexpr int kInstallerEventRounds = 100;
constexpr int kInstallerEventWaitMs = 30;

S_RJAppCenterSetup CoreCentreSetup()
{
    const QString front = FrontUrl();
    S_RJAppCenterSetup setup;
    setup.options = S_RJAppCenterSetup::kCrashHandler | S_RJAppCenterSetup::kLogger;
    setup.componentType = 2;
    setup.appName = QStringLiteral("Solvanta");
    setup.companyName = QStringLiteral("Solvanta");
    setup.exeName = QStringLiteral("Solvanta");
    setup.version = QStringLiteral(SOLVANTA_VERSION_TEXT);
    // Reports carry the user name, the log and the dump: sent over verified TLS.
    setup.logUrl = front + QStringLiteral("debug.php");
    setup.crashUrl = front + QStringLiteral("debug.php");
    setup.updateUrl = front + QStringLiteral("current_c.cgi");
    setup.releaseId = QLatin1String(kReleaseId);
    setup.logFileName = QStringLiteral("Core.log");
    setup.installMode = 0;
    return setup;
}

} // namespace

C_RJCore::C_RJCore(QCoreApplication*, std::unique_ptr<I_RJCoreParts> parts)
    : m_config(std::make_unique<C_RJConfigFile>()),
      m_userFolders(std::make_unique<C_RJConfigFile>()),
      m_parts(std::move(parts)),
      m_center(std::make_unique<C_RJAppCenter>())
{
    SetAppCenter(m_center.get());
    m_center->Init(CoreCentreSetup());
    // Comes last, so whoever finds this object through GetCoreState has an initialised centre;
    // scheduler, link and update action stay null until ModuleInit.
    SetCoreState(this);
}

C_RJCore::~C_RJCore()
{
    if (GetCoreState() == this)
        SetCoreState(nullptr);
    // SetConnectConfig may have put another configuration here, which must stay; our own is about
    // to be deleted and must not be left behind.
    if (g_connectConfig == m_linkConfig)
        g_connectConfig = nullptr;
    // Released rather than reset, since the members' own destructors would otherwise free them
    // after this body; the early return also leaves the raw pointers undeleted.
    if (m_threadsLeft) {
        // The process is ending: an action thread still uses these.
        m_config.release();
        m_userFolders.release();
        m_parts.release();
        m_center.release();
        return;
    }
    // The link goes before the configuration it was initialised with, and that before the
    // scheduler it was built on.
    delete m_link;
    delete m_linkConfig;
    delete m_scheduler;
    delete m_dispatch;
    delete m_updateAction;
    // Left to the members' own destruction, in reverse order of declaration, the centre would go
    // before the parts; these resets turn that round.
    m_parts.reset();
    m_center.reset();
}

bool C_RJCore::ModuleInit(C_RJLaunchEvent* event)
{
    // Without an event the core counts as a separate process and BuildLink sets up TCP.
    m_inProcess = event && event->GetCode() == C_RJLaunchEvent::IN_PROCESS;
    LoadCoreConfig(*m_config, *m_userFolders);
    C_RJStagedFiles::Start(m_center->GetInstallPath());
    C_RJUnsentJournals::Repair();

    m_updateAction = m_parts->NewUpdateAction();
    if (m_updateAction) {
        m_updateAction->InitChecker();
        m_updateAction->SetAutoUpdate(true, kUpdateCheckMinutes);
    }
    m_scheduler = m_parts->Scheduler();
    m_dispatch = m_parts->NewDispatch();
    if (m_scheduler)
        m_parts->FillRunTables(m_scheduler);
    RegisterActions();
    BuildLink();

    if (LogEnabled(2))
        LogText(2, QStringLiteral("Starting RJBack version ") + m_center->GetVersion());
    return true;
}

void C_RJCore::RegisterActions()
{
    if (!m_dispatch)
        return;
    // An id for which the parts return no prototype is skipped without a message, so a new command
    // needs both an entry in the table and a prototype.
    for (quint32 id : kPrototypeIds) {
        if (I_RJAction* prototype = m_parts->NewPrototype(id))
            m_dispatch->RegisterAction(id, prototype);
    }
}

void C_RJCore::BuildLink()
{
    if (m_inProcess) {
        m_linkConfig = new C_RJConnectConfigEmpty(m_scheduler);
        m_link = new C_RJConnectEmpty;
    } else {
        // The core is the server end on the loopback address, so a GUI in another process has to
        // run on the same machine.
        m_linkConfig = new C_RJConnectConfigTCP(m_scheduler, C_RJConnectConfigTCP::MODE_SERVER,
                                                QStringLiteral("127.0.0.1"), C_RJConnectConfigTCP::DEFAULT_PORT);
        m_link = new C_RJConnectTCP;
    }
    g_connectConfig = m_linkConfig;
}

int C_RJCore::ModuleRun()
{
    if (m_dispatch)
        m_dispatch->SetOwner(m_scheduler);
    if (m_scheduler)
        m_scheduler->Init(m_link, m_dispatch);
    if (m_link) {
        // Reads the shared pointer and not m_linkConfig, so a swap made after ModuleInit takes
        // effect. Only the in-process link is connected here.
        m_link->Init(g_connectConfig);
        if (m_inProcess)
            m_link->Connect();
    }
    // Started last, when the dispatcher has its owner and the link its configuration.
    if (m_scheduler)
        m_scheduler->Start();
    return 0;
}

bool C_RJCore::ModuleShut()
{
    // No update may start while the scheduler goes down.
    if (m_updateAction)
        m_updateAction->SetAutoUpdate(false, 0);
    if (m_scheduler) {
        if (!m_inProcess) {
            C_RJCommand closing(CMD_CORE_CLOSING);
            m_scheduler->SendCommand(&closing);
        }
        m_threadsLeft = !m_scheduler->Shut();
    }
    if (m_dispatch)
        m_dispatch->Clear();
    if (m_link)
        m_link->Shut();
    return true;
}

I_RJConnectConfig* C_RJCore::GetConnectConfig() { return g_connectConfig; }

void C_RJCore::SetConnectConfig(I_RJConnectConfig* config) { g_connectConfig = config; }

void C_RJCore::CheckUpdateNow()
{
    if (m_updateAction)
        m_updateAction->CheckNow();
}

bool C_RJCore::IsUserInstalled() const
{
    // The settings alone are not enough: two files in the user's folder and three in the program's
    // have to exist too.
    const QString user = m_center->GetUserDataPath();
    const QString program = m_center->GetInstallPath();
    return C_RJAccountKeys::Present(*m_config) && FileExists(user + QStringLiteral("user_pub.pem"))
           && FileExists(user + QStringLiteral("user_priv.pem"))
           && FileExists(program + QStringLiteral("service_pub.pem"))
           && FileExists(program + QStringLiteral("service_priv.pem"))
           && FileExists(program + QStringLiteral("cacert.pem"));
}

QDateTime C_RJCore::NextBackupTime() const
{
    return m_plannedBackup.Time();
}

void C_RJCore::SetNextBackupTime(const QDateTime& time)
{
    m_plannedBackup.Set(time);
}

bool C_RJCore::ChangeNextBackup(const std::function<void(QDateTime& next)>& change)
{
    return m_plannedBackup.Change(change);
}

void C_RJCore::ComputeNextBackup()
{
    const QString setting = m_config->Get(QStringLiteral("cron_config"));
    const QDateTime now = plat::Now();
    // Stays an invalid date when there is no setting, and Plan is still called with it.
    QDateTime next;
    if (!setting.isEmpty()) {
        // Minutes from now, sign ignored; the absolute value is taken in 64
        // bits so that the lowest 32-bit number has one too.
        const qint32 low = qint32(quint32(quint64(StringToInt64(setting))));
        // A setting of -90 gives 90 minutes, so 5400 seconds; 4294967297 keeps only its low 32
        // bits and gives 1 minute.
        const qint64 minutes = std::llabs(qint64(low));
        next = now.addSecs(minutes * 60);
    }
    m_plannedBackup.Plan(next, now);
}

void C_RJCore::BackupStarted()
{
    m_plannedBackup.BackupStarted(plat::Now());
}

bool C_RJCore::IsBackupOwed() const
{
    return m_plannedBackup.IsOwed(plat::Now());
}

bool C_RJCore::IsBackupMissed() const
{
    return m_plannedBackup.IsMissed(plat::Now());
}

C_RJDisplayLabels C_RJCore::GetDisplayLabels() const
{
    QMutexLocker lock(&m_textMutex);
    return m_labels;
}

void C_RJCore::SetDisplayLabels(const C_RJDisplayLabels& labels)
{
    QMutexLocker lock(&m_textMutex);
    m_labels = labels;
}

void C_RJCore::RunUpdateInstaller(bool withGui)
{
    const QString guiExe = withGui ? m_center->GetExeName() : QStringLiteral(" ");
    const QString guiName = withGui ? m_center->GetAppName() : QString();
    // Let the GUI finish what it was doing before the installer replaces it.
    for (int i = 0; i < kInstallerEventRounds; ++i) {
        QCoreApplication::processEvents();
        plat::Sleep(kInstallerEventWaitMs);
    }
    // The exit is asked for only once the installer has started; on failure the program goes on
    // running and logs the error.
    if (m_parts->InstallUpdate(guiExe, guiName))
        plat::RequestAppExit(0);
    else
        LogText(1, QStringLiteral("-Error-RunUpdateInstaller() > installer not started"));
}
