#include "app/CoreConfig.h"

#include "app/PreviousVersion.h"
#include "app/TmpFolder.h"
#include "base/AccountKeys.h"
#include "base/ConfigFile.h"
#include "base/CoreDefaults.h"
#include "base/Header.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Utils.h"
#include "net/BackNet.h"
#include "platform/AtomicFile.h"

namespace {

// The previous version's settings, from its registry key. Its proxy password
// is deciphered by the outside library when that is present.
void MigrateOldSettings(C_RJConfigFile& core, const QString& installPath)
{
    const C_RJCryptString cryptString(installPath);
    C_RJOldSettings old;
    if (!old.IsOpen())
        return;
    QByteArray value;
    for (const char* name : {"proxyhost", "proxyport", "proxyuser"}) {
        if (old.Read(name, value))
            core.Set(QLatin1String(name), QString::fromLocal8Bit(value));
    }
    if (old.Read("proxypass", value)) {
        if (cryptString.IsAvailable()) {
            core.Set(QStringLiteral("proxypass"), QString::fromLocal8Bit(cryptString.Clear(value)));
        } else if (LogEnabled(2)) {
            LogText(2, QStringLiteral("LoadCoreConfig() > proxypass not migrated: ") + installPath
                           + QStringLiteral("libRJDCrypt.so or its export cryptstring is missing"));
        }
    }
    if (old.Read("use_http_proxy", value))
        core.Set(QStringLiteral("use_http_proxy"), QString::fromLocal8Bit(value));
    if (old.Read("TempPath", value))
        core.Set(QStringLiteral("tmp_path"),
                 QString::fromLocal8Bit(value).replace(QLatin1Char('\\'), QLatin1Char('/')) + QStringLiteral("Tmp/"));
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
    // A file that cannot be read is kept aside and logged. One that fails its
    // check still names the account where its lines can be trusted: the keys
    // of every stored file are not lost with the other settings.
    if (!core.Load(true) && !core.KeptAside().isEmpty() && C_RJAccountKeys::Salvage(core, core.UncheckedEntries()))
        LogText(1, QStringLiteral("LoadCoreConfig() > account kept from ") + core.KeptAside());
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
        plat::MakePrivateFolder(folder);
    SetFrameHeader(2, 0);

    // The network set-up reads the settings through the centre.
    center.SetConfig(&core);
    ApplyNetworkSettings(true);
}
