/*
 * Answers questions about the application from anywhere through one global centre pointer. Each
 * getter hands a member function pointer to Ask, which calls it on the registered centre or
 * returns an empty string.
 */
#include "base/Shortcuts.h"

#include "base/IAppCenter.h"

#include <atomic>

namespace {
std::atomic<I_RJAppCenter*> g_center{nullptr};

template <typename Getter>
QString Ask(Getter getter)
{
    // Loaded once, so the test and the call use the same pointer even if another thread changes it
    // in between. The centre must stay alive until the call returns.
    I_RJAppCenter* center = GetAppCenter();
    return center ? (center->*getter)() : QString();
}
} // namespace

// The release store pairs with the acquire load below: a thread that sees the pointer also sees
// the centre as it was built before registration.
void SetAppCenter(I_RJAppCenter* center) { g_center.store(center, std::memory_order_release); }
I_RJAppCenter* GetAppCenter() { return g_center.load(std::memory_order_acquire); }

QString GetUserDataPath() { return Ask(&I_RJAppCenter::GetUserDataPath); }
QString GetInstallPath() { return Ask(&I_RJAppCenter::GetInstallPath); }
QString GetInstallerPath() { return Ask(&I_RJAppCenter::GetInstallerPath); }
QString GetTmpPath() { return Ask(&I_RJAppCenter::GetTmpPath); }
QString GetBackupPath() { return Ask(&I_RJAppCenter::GetBackupPath); }
QString GetPqtPath() { return Ask(&I_RJAppCenter::GetPqtPath); }
QString GetLogsPath() { return Ask(&I_RJAppCenter::GetLogsPath); }
QString GetAppName() { return Ask(&I_RJAppCenter::GetAppName); }
QString GetExeName() { return Ask(&I_RJAppCenter::GetExeName); }
QString GetServiceExeName() { return Ask(&I_RJAppCenter::GetServiceExeName); }
QString GetCompanyName() { return Ask(&I_RJAppCenter::GetCompanyName); }
QString GetVersion() { return Ask(&I_RJAppCenter::GetVersion); }
QString GetUpdateUrl() { return Ask(&I_RJAppCenter::GetUpdateUrl); }
QString GetReleaseId() { return Ask(&I_RJAppCenter::GetReleaseId); }
QString GetAltName1() { return Ask(&I_RJAppCenter::GetAltName1); }
QString GetAltName2() { return Ask(&I_RJAppCenter::GetAltName2); }
