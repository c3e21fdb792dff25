#include "net/Installer.h"

#include "base/IAppCenter.h"
#include "base/InstallHandoff.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "platform/AtomicFile.h"
#include "platform/Launcher.h"

C_RJInstall::C_RJInstall()
{
    if (I_RJAppCenter* center = GetAppCenter())
        m_installMode = center->GetInstallMode();
}

QString C_RJInstall::Line() const
{
    // The installer knows one mode: the program runs as the user's own service.
    const QString mode = m_installMode == 0 ? QStringLiteral("service") : QString::number(m_installMode);
    return "v1|" + mode + "|" + m_appName + "|" + m_serviceExeName + "|" + m_exeName + "|" + m_guiAppName;
}

bool C_RJInstall::Install()
{
    const QString line = Line();
    LogText(2, "C_RJInstall::Install() > create installer.cfg file = " + line);
    const QString folder = GetAppCenter()->GetInstallerPath();
    if (!DirExists(folder)
        || !plat::WriteFileAtomically(folder + QStringLiteral("installer.cfg"), line.toLatin1())) {
        DiscardInstallFiles(folder);
        return false;
    }
    if (!plat::Launcher::StartDetached(folder + QStringLiteral("RJInstaller"), {}, folder)) {
        LogText(1, QStringLiteral("-Error-C_RJInstall::Install() > Can't launch installer"));
        // Nothing installs these files now; the next check fetches the update again.
        DiscardInstallFiles(folder);
        return false;
    }
    return true;
}
