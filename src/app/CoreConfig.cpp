#include "app/CoreConfig.h"

#include "app/ConfigFile.h"
#include "app/Header.h"
#include "app/IAppCenter.h"
#include "app/Log.h"
#include "app/PathAliases.h"
#include "app/Registry.h"
#include "app/TmpFolder.h"
#include "app/Utils.h"
#include "net/BackNet.h"
#include "platform/SharedLibrary.h"

#include <solvanta_build_settings.h>

const S_RJCoreDefault kCoreDefaults[] = {
    {"auto_start", "1", false},
    {"url_homenews", "", true},
    {"url_cgi_gonogo", "", true},
    {"url_cgi_webservices", "", true},
    {"use_webservices", "0", true},
    {"url_stats", "", true},
    {"url_listevault", "", true},
    {"cron_config", "", true},
    {"last_backup", "", true},
    {"next_backup", "", true},
    {"certif_pass", SOLVANTA_CERTIF_PASS_DEFAULT, true},
    {"cron_display", "", true},
    {"clef1", "", true},
    {"clef2", "", true},
    {"email", "", true},
    {"serial", "", true},
    {"use_http_proxy", "0", false},
    {"proxyhost", "", false},
    {"proxyport", "", false},
    {"proxyuser", "", false},
    {"proxypass", "", false},
    {"debug", "0", true},
    {"cron_getconfig", "180", true},
    {"lang", "", true},
    {"allowed_drive", "", true},
    {"maxsize", "", true},
    {"usedsize", "", true},
    {"allowed_mailers", "", true},
    {"novault", "0", true},
    {"home_infos_v2", "0", true},
    {"CONF_NAV_VERSIONNING", "1", true},
    {"CONF_NAV_CRON", "1", true},
    {"CONF_NAV_PASSWORD", "1", true},
    {"CONF_NAV_EMAIL", "1", true},
    {"CONF_NAV_SEL", "0", true},
    {"CONF_NAV_TMP", "1", true},
    {"selection_par_jour", "0", true},
    {"CONF_RAPPORT", "1", true},
    {"CONF_CRON_EXT_RETRY", "1", true},
    {"max_upload_bandwidth", "-1", true},
    {"maileur_origine", "0", true},
    {"allowed_floppy", "0", true},
    {"cron_schedule", "", true},
    {"cron_shutdown", "", true},
    {"cron_retry", "1,1,1,1,1,1,1", true},
    {"rapport", "", true},
    {"numversions", "3", true},
    {"versioning", "0", true},
    {"send_log", "", true},
    {"message1", "", true},
    {"message2", "", true},
    {"message3", "", true},
    {"system_date", "", true},
    {"tmp_path", nullptr, false},
};
const std::size_t kCoreDefaultCount = sizeof kCoreDefaults / sizeof kCoreDefaults[0];

namespace {

const char kOldSettingsKey[] = "SOFTWARE\\Rojanvel\\rjback\\";
using CryptString = const char* (*)(int, const char*);

// The previous version's settings, from its registry key. Its proxy password
// is deciphered by the outside library when that is present.
void MigrateOldSettings(C_RJConfigFile& core, const QString& installPath)
{
    plat::SharedLibrary library;
    CryptString cryptString = nullptr;
    if (library.Load(installPath + QStringLiteral("libRJDCrypt.so")))
        cryptString = reinterpret_cast<CryptString>(library.Symbol("cryptstring"));

    Registry registry;
    RegKey key;
    if (!registry.OpenKeyRead(Registry::HiveKey(QStringLiteral("HKEY_CURRENT_USER")),
                              QLatin1String(kOldSettingsKey), key))
        return;
    auto read = [&](const char* name, QByteArray& value) {
        bool ok = false;
        std::unique_ptr<char[]> data = registry.ReadValue(key, QLatin1String(name), ok);
        if (ok)
            value = QByteArray(data.get());
        return ok;
    };
    QByteArray value;
    for (const char* name : {"proxyhost", "proxyport", "proxyuser"}) {
        if (read(name, value))
            core.Set(QLatin1String(name), QString::fromLocal8Bit(value));
    }
    if (read("proxypass", value)) {
        if (cryptString) {
            const char* clear = cryptString(0, value.constData());
            core.Set(QStringLiteral("proxypass"), clear ? QString::fromLocal8Bit(clear) : QString());
        } else if (LogEnabled(2)) {
            LogText(2, QStringLiteral("LoadCoreConfig() > proxypass not migrated: ") + installPath
                           + QStringLiteral("libRJDCrypt.so or its export cryptstring is missing"));
        }
    }
    if (read("use_http_proxy", value))
        core.Set(QStringLiteral("use_http_proxy"), QString::fromLocal8Bit(value));
    if (read("TempPath", value))
        core.Set(QStringLiteral("tmp_path"),
                 QString::fromLocal8Bit(value).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("Tmp/"));
    registry.CloseKey(key);
}

void WriteUninstallFile(I_RJAppCenter& center, const QString& installPath)
{
    const QString path = installPath + QStringLiteral("uninstall.cfg");
    if (FileExists(path))
        return;
    C_RJConfigFile uninstall(path);
    uninstall.Set(QStringLiteral("ExeName"), center.GetExeName());
    uninstall.Set(QStringLiteral("USER_PATH"), center.GetUserDataPath());
    uninstall.Set(QStringLiteral("RunRegistry"), center.GetAppName());
    uninstall.Save(true);
}

void TakeUserFolders(I_RJAppCenter& center, C_RJConfigFile& userFolders, const QString& installPath)
{
    if (userFolders.Load(true)) {
        center.SetUserDataPath(userFolders.Get(QStringLiteral("UP")));
        SetMyDocumentsPath(userFolders.Get(QStringLiteral("MDP")));
        SetDesktopPath(userFolders.Get(QStringLiteral("DKP")));
        SetFavoritesPath(userFolders.Get(QStringLiteral("FVP")));
        SetCookiesPath(userFolders.Get(QStringLiteral("CKP")));
        return;
    }
    // Without the file the user's folders are unknown: absent, never aliased to
    // another folder.
    center.SetUserDataPath(installPath);
    for (auto set : {SetMyDocumentsPath, SetDesktopPath, SetFavoritesPath, SetCookiesPath})
        set(QString());
}

} // namespace

bool IsServiceSettableKey(const QString& key)
{
    for (std::size_t i = 0; i < kCoreDefaultCount; ++i) {
        if (key == QLatin1String(kCoreDefaults[i].key))
            return kCoreDefaults[i].serviceSettable;
    }
    return true;
}

void LoadCoreConfig(C_RJConfigFile& core, C_RJConfigFile& userFolders)
{
    I_RJAppCenter& center = *GetAppCenter();
    const QString installPath = center.GetInstallPath();
    const QString configPath = installPath + QStringLiteral("config.cfg");
    core.SetFileName(configPath);
    userFolders.SetFileName(installPath + QStringLiteral("bdat.lhc"));

    TakeUserFolders(center, userFolders, installPath);
    WriteUninstallFile(center, installPath);

    for (std::size_t i = 0; i < kCoreDefaultCount; ++i) {
        const S_RJCoreDefault& row = kCoreDefaults[i];
        core.Set(QLatin1String(row.key), row.value ? QString::fromUtf8(row.value) : center.GetTmpPath());
    }
    if (!FileExists(configPath)) {
        MigrateOldSettings(core, installPath);
        core.Save(true);
    }
    core.Load(true);   // a file that does not decipher is kept aside and logged
    core.Set(QStringLiteral("login"), core.Get(QStringLiteral("serial")));
    core.Set(QStringLiteral("url_update"), center.GetUpdateUrl());
    core.Save(true);

    // The default folder is emptied of the program's own content at every start;
    // a chosen folder is left as it is.
    CleanTmpFolder(center.GetTmpPath());
    const QString wanted = core.Get(QStringLiteral("tmp_path"));
    center.SetTmpPath(wanted);
    if (center.GetTmpPath() != wanted) {
        core.Set(QStringLiteral("tmp_path"), center.GetTmpPath());
        core.Save(true);
    }

    for (const QString& folder : {center.GetUserDataPath(), center.GetTmpPath(), center.GetLogsPath(),
                                  center.GetBackupPath()})
        MkPath(folder);
    SetFrameHeader(2, 0);

    // The network set-up reads the settings through the centre.
    center.SetConfig(&core);
    ApplyNetworkSettings(true);
}
