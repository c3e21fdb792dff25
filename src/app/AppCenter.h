#pragma once

#include "base/IAppCenter.h"

#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <memory>

class C_RJReportFile;
class C_RJReportManager;

// '\' becomes '/', then '/' is appended unless the text ends with it.
void NormalizeDirPath(QString& path);

// The application centre. Its folder texts sit behind a read-write lock: the
// temporary folder can change (CMD_TEMP_PATH) while action threads read it.
class C_RJAppCenter : public I_RJAppCenter {
public:
    C_RJAppCenter();                           // program folder: plat::ProgramFolder()
    ~C_RJAppCenter() override;

    C_RJAppCenter(const C_RJAppCenter&) = delete;
    C_RJAppCenter& operator=(const C_RJAppCenter&) = delete;

    void Init(const S_RJAppCenterSetup& setup) override;
    void SetAltNames(const QString& exeName, const QString& altName2, const QString& altName1) override;
    void SetInstallPath(const QString& folder) override;
    void SetUserDataPath(const QString& folder) override;
    void SetTmpPath(const QString& folder) override;
    QString GetInstallPath() override;
    QString GetUserDataPath() override;
    QString GetTmpPath() override;
    QString GetLogPath() override;
    QString GetLogsPath() override;
    QString GetDownloadPath() override;
    QString GetBackupPath() override;
    QString GetPqtPath() override;
    QString GetInstallerPath() override;
    QString GetDataPrefix() override;
    QString GetAppName() override;
    QString GetCompanyName() override;
    QString GetExeName() override;
    QString GetServiceExeName() override;
    QString GetAltName1() override;
    QString GetAltName2() override;
    QString GetVersion() override;
    QString BuildInfo() override;
    std::uint32_t GetFrameHeader() override;
    int GetInstallMode() override;
    I_RJReportManager* GetReportManager() override;
    C_RJConfigFile* GetConfig() override;
    void SetConfig(C_RJConfigFile* config) override;
    void SetExtraInfo(const QString& text) override;
    void SetUpdateUrl(const QString& url) override;
    void SetReleaseId(const QString& id) override;
    QString GetExtraInfo() override;
    QString GetLogUrl() override;
    QString GetCrashUrl() override;
    QString GetUpdateUrl() override;
    QString GetReleaseId() override;

    // Creates, 0700, the data, temporary, backup, log, download, package and
    // logs folders, in that order; empty texts are skipped.
    void MakeDirs();
    // (Re)creates the logger with its file sink <log folder><name> and makes it
    // the process logger.
    void CreateReport(const QString& logFileName);

private:
    QString Text(const QString& field);
    bool IsBadInstallPath();
    void ReportPendingCrash();

    std::unique_ptr<C_RJReportManager> m_reportManager;
    std::unique_ptr<C_RJReportFile> m_reportFile;
    C_RJConfigFile* m_config = nullptr;

    QReadWriteLock m_lock;                     // guards every text below
    QString m_extraInfo;
    QString m_logUrl;
    QString m_crashUrl;
    QString m_updateUrl;
    QString m_releaseId;
    QString m_installPath;
    QString m_userDataPath;
    QString m_tmpPath;
    QString m_logPath;
    QString m_backupPath;
    QString m_pqtPath;
    QString m_installerPath;
    QString m_logsPath;
    QString m_downloadPath;
    QString m_dataPrefix;
    QString m_appName;
    QString m_exeName;
    QString m_serviceExeName;
    QString m_altName1;
    QString m_altName2;
    QString m_version;
    QString m_companyName;
    int m_installMode = 0;
};
