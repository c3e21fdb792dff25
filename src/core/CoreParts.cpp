#include "core/CoreParts.h"

#include "app/IAppCenter.h"
#include "net/Installer.h"

// The scheduler, the dispatcher, the actions, the update checker and the
// installer hand-off join here as they are built.

I_RJUpdateAction* C_RJCoreParts::NewUpdateAction() { return nullptr; }

I_RJScheduler* C_RJCoreParts::Scheduler() { return nullptr; }

I_RJDispatch* C_RJCoreParts::NewDispatch() { return nullptr; }

void C_RJCoreParts::FillRunTables(I_RJScheduler*) {}

I_RJAction* C_RJCoreParts::NewPrototype(quint32) { return nullptr; }

bool C_RJCoreParts::InstallUpdate(const QString& guiExe, const QString& guiName)
{
    I_RJAppCenter* center = GetAppCenter();
    if (!center)
        return false;
    C_RJInstall install;
    install.SetExeName(guiExe);
    install.SetGuiAppName(guiName);
    install.SetAppName(center->GetAppName());
    install.SetServiceExeName(center->GetServiceExeName());
    return install.Install();
}
