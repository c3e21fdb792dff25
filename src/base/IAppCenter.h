#pragma once

#include <QString>

#include <cstdint>

class C_RJConfigFile;
class I_RJReportManager;

// What the creator of the application centre tells it at start.
struct S_RJAppCenterSetup {
    enum : std::uint64_t { kCrashHandler = 1, kLogger = 2 };

    std::uint64_t options = kCrashHandler | kLogger;
    std::uint8_t componentType = 2;
    QString appName;
    QString companyName;
    QString exeName;
    QString version;
    QString logUrl;          // problem reports
    QString crashUrl;        // reports after a crash or a bad program folder
    QString updateUrl;
    QString extraInfo;
    QString releaseId;
    QString logFileName;
    int installMode = 0;
    QString userDataPath;    // "" for the default per-user data folder
    QString installPath;     // "" keeps the program folder
};

// The one place that knows who the program is and where it works: names,
// version, report and update addresses, folders, logger and core settings.
// Folder texts use '/' and end with '/'. Getters return copies and may be
// called from any thread.
class I_RJAppCenter {
public:
    virtual ~I_RJAppCenter() = default;
    virtual void Init(const S_RJAppCenterSetup& setup) = 0;
    virtual void SetAltNames(const QString& exeName, const QString& altName2, const QString& altName1) = 0;
    virtual void SetInstallPath(const QString& folder) = 0;
    virtual void SetUserDataPath(const QString& folder) = 0;
    // Refuses an unsafe folder (logged; the previous one stays): read
    // GetTmpPath() back to know which folder is in force.
    virtual void SetTmpPath(const QString& folder) = 0;
    virtual QString GetInstallPath() = 0;
    virtual QString GetUserDataPath() = 0;
    virtual QString GetTmpPath() = 0;
    virtual QString GetLogPath() = 0;
    virtual QString GetLogsPath() = 0;
    virtual QString GetDownloadPath() = 0;
    virtual QString GetBackupPath() = 0;
    virtual QString GetPqtPath() = 0;
    virtual QString GetInstallerPath() = 0;
    virtual QString GetDataPrefix() = 0;
    virtual QString GetAppName() = 0;
    virtual QString GetCompanyName() = 0;
    virtual QString GetExeName() = 0;
    virtual QString GetServiceExeName() = 0;
    virtual QString GetAltName1() = 0;
    virtual QString GetAltName2() = 0;
    virtual QString GetVersion() = 0;
    virtual QString BuildInfo() = 0;
    virtual std::uint32_t GetFrameHeader() = 0;
    virtual int GetInstallMode() = 0;
    virtual I_RJReportManager* GetReportManager() = 0;
    virtual C_RJConfigFile* GetConfig() = 0;
    virtual void SetConfig(C_RJConfigFile* config) = 0;
    virtual void SetExtraInfo(const QString& text) = 0;
    virtual void SetUpdateUrl(const QString& url) = 0;
    virtual void SetReleaseId(const QString& id) = 0;
    virtual QString GetExtraInfo() = 0;
    virtual QString GetLogUrl() = 0;
    virtual QString GetCrashUrl() = 0;
    virtual QString GetUpdateUrl() = 0;
    virtual QString GetReleaseId() = 0;
};

// The process-wide centre, registered by its creator (not owned); null detaches.
void SetAppCenter(I_RJAppCenter* center);
I_RJAppCenter* GetAppCenter();
