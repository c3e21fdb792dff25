/*
 * Builds the concrete engine objects, so that the core can work through interfaces alone.
 * FillRunTables tells the scheduler which commands block, stop or follow one another, and
 * NewPrototype supplies the action behind a command id. The two are keyed by the same ids, so a
 * new command may need an entry in both.
 */
#include "core/CoreParts.h"

#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "core/ActionBackup.h"
#include "core/ActionCalculate.h"
#include "core/ActionDelete.h"
#include "core/ActionPreview.h"
#include "core/ActionRequestList.h"
#include "core/ActionRestoreList.h"
#include "core/ActionUpdate.h"
#include "core/ActionsConfig.h"
#include "core/ActionsService.h"
#include "core/ActionsTimed.h"
#include "core/Dispatch.h"
#include "core/SchedulerImpl.h"
#include "core/StartWorker.h"
#include "net/BackNet.h"
#include "net/Installer.h"

namespace {

const std::vector<quint32> kRunBlockers = {CMD_BACKUP, CMD_REQUEST_RESTORE, CMD_PREVIEW,
                                           CMD_RESTORE_LIST, CMD_REQUEST_DELETE, CMD_DELETE};
const std::vector<quint32> kWaitingWork = {CMD_CHECK_OK, CMD_AUTO_WAIT, CMD_GET_CONFIG};

// The scheduler's greeting through a service client of its own.
class C_RJServiceStartNet : public I_RJStartNet {
public:
    void Greet() override { m_net.go(QStringLiteral("INIT"), QString()); }
    void Cancel() override { m_net.Cancel(0); }

private:
    // Greet and Cancel share this one client, so a cancel addresses the client that made the
    // greeting.
    C_RJBackNet m_net;
};

} // namespace

I_RJUpdateAction* C_RJCoreParts::NewUpdateAction() { return new C_RJActionUpdate; }

I_RJScheduler* C_RJCoreParts::Scheduler()
{
    C_RJScheduler* scheduler = C_RJScheduler::Instance();
    // Each call that finds a scheduler hands it a new greeting client, which the scheduler takes
    // over.
    if (scheduler)
        scheduler->SetStartNet(std::make_unique<C_RJServiceStartNet>());
    return scheduler;
}

I_RJDispatch* C_RJCoreParts::NewDispatch() { return new C_RJDispatch; }

void C_RJCoreParts::FillRunTables(I_RJScheduler* scheduler)
{
    // A null pointer or another implementation of I_RJScheduler gives null here and is left
    // without run tables.
    auto* s = dynamic_cast<C_RJScheduler*>(scheduler);
    if (!s)
        return;
    // Runs that change the store stop the waiting work and restart it
    // through the service check when they end.
    for (quint32 id : {CMD_BACKUP, CMD_RESTORE_LIST, CMD_DELETE, CMD_PREVIEW}) {
        // These four ids are in kRunBlockers themselves, so a run is also entered as a blocker of
        // its own kind.
        s->AddBlockers(id, kRunBlockers);
        s->AddStops(id, kWaitingWork);
        s->AddFollowUp(id, CMD_CHECK_OK);
    }
    // These get blockers only: a restore or delete request, for example, does not stop the waiting
    // work as the runs above do.
    for (quint32 id : {CMD_REQUEST_RESTORE, CMD_REQUEST_DELETE, CMD_GET_CONFIG, CMD_AUTO_WAIT, CMD_ASK_CONFIG,
                       CMD_TEMP_PATH})
        s->AddBlockers(id, kRunBlockers);
    s->AddBlockers(CMD_CHECK_OK, kRunBlockers);
    // A new check replaces an earlier check but, unlike CMD_CHECK_OK_RETRY below, has no stop
    // entry for CMD_AUTO_WAIT or CMD_GET_CONFIG.
    s->AddStop(CMD_CHECK_OK, CMD_CHECK_OK);
    for (quint32 id : {CMD_CHECK_OK_RETRY, CMD_UPDATE}) {
        s->AddBlockers(id, kRunBlockers);
        s->AddStops(id, kWaitingWork);
    }
    for (quint32 id : {CMD_AUTO_WAIT, CMD_GET_CONFIG, CMD_GET_HOME_PAGE})
        s->AddFollowUp(CMD_INIT, id);
}

I_RJAction* C_RJCoreParts::NewPrototype(quint32 commandId)
{
    switch (commandId) {
    case CMD_BACKUP:
        return new C_RJActionBackup;
    case CMD_REQUEST_RESTORE:
        return new C_RJActionRequestRestore;
    case CMD_RESTORE_LIST:
        return new C_RJActionRestoreList;
    case CMD_REQUEST_DELETE:
        return new C_RJActionRequestDelete;
    case CMD_DELETE:
        return new C_RJActionDelete;
    case CMD_CALCULATE:
        return new C_RJActionCalculate;
    case CMD_PREVIEW:
        return new C_RJActionPreview;
    // Both ids use the same action class; what sets them apart in this file is their entries in
    // the run tables.
    case CMD_CHECK_OK:
    case CMD_CHECK_OK_RETRY:
        return new C_RJActionCheckOK;
    case CMD_AUTO_WAIT:
        return new C_RJActionAutoWait;
    case CMD_ASK_CONFIG:
        return new C_RJActionAskConfig;
    case CMD_GET_CONFIG:
        return new C_RJActionGetConfig;
    case CMD_SEND_CONFIG:
        return new C_RJActionSendConfig;
    case CMD_INIT:
        return new C_RJActionInit;
    case CMD_INIT_RETRY:
        return new C_RJActionInitRetry;
    case CMD_SET_EMAIL:
        return new C_RJActionSetEmail;
    case CMD_NET_STATE:
        return new C_RJActionNetCheck;
    case CMD_PING:
        return new C_RJActionPing;
    case CMD_GET_HOME_PAGE:
        return new C_RJActionGetHP;
    case CMD_TRANSLATE:
        return new C_RJActionUpdateTrad;
    case CMD_SEND_LOG:
        return new C_RJActionSendLog;
    default:
        // Also the answer for CMD_UPDATE and CMD_TEMP_PATH, which have run table entries but no
        // action here.
        return nullptr;
    }
}

bool C_RJCoreParts::InstallUpdate(const QString& guiExe, const QString& guiName)
{
    I_RJAppCenter* center = GetAppCenter();
    if (!center)
        return false;
    // The GUI names come from the caller, the program and service names from the app center. All
    // four are set before Install, whose result is passed on unchanged.
    C_RJInstall install;
    install.SetExeName(guiExe);
    install.SetGuiAppName(guiName);
    install.SetAppName(center->GetAppName());
    install.SetServiceExeName(center->GetServiceExeName());
    return install.Install();
}
