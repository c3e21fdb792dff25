#pragma once

#include <QString>

// Copies of what the application centre holds; "" while no centre is registered.
QString GetUserDataPath();
QString GetInstallPath();
QString GetInstallerPath();
QString GetTmpPath();
QString GetBackupPath();
QString GetPqtPath();
QString GetLogsPath();
QString GetAppName();
QString GetExeName();
QString GetServiceExeName();
QString GetCompanyName();
QString GetVersion();
QString GetUpdateUrl();
QString GetReleaseId();
QString GetAltName1();
QString GetAltName2();
