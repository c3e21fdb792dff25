#include "gui/GuiMigration.h"

#include "app/AutoStart.h"
#include "app/PreviousVersion.h"
#include "base/ConfigFile.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Registry.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "gui/GuiPassword.h"
#include "platform/Folders.h"

#include <QDir>

namespace {

const QString kLogPrefix = QStringLiteral("C_RJBackGUI::ModuleInit() > ");

// The logon entries of the previous versions, under whatever name they shipped.
const char* const kOldRunValues[] = {"Rjback", "Quelta Backup", "Quorvalis", "Quorvalis Backup", "Varkome"};

void MoveOldDataFolder()
{
    const QString old = GetUserBasePath() + QStringLiteral("Rojanvel/Rjback/");
    if (!DirExists(old))
        return;
    const QString data = GetUserDataPath();
    const QString oldResolved = plat::ResolvedFolder(old);
    const QString dataResolved = plat::ResolvedFolder(data);
    // A copy into its own source, or of a folder into one below it, never ends.
    if (oldResolved.startsWith(dataResolved) || dataResolved.startsWith(oldResolved)) {
        LogText(1, QStringLiteral("-Error-") + kLogPrefix + QStringLiteral("old data folder not moved: ") + old
                       + QStringLiteral(" and ") + data + QStringLiteral(" lie one inside the other"));
        return;
    }
    CopyTree(old, data, true, true);
    // A file that could not be copied stays, and with it its folders.
    QDir().rmdir(old);
}

// The old display options and password; true when the old version started at logon.
bool TakeOldSettings(C_RJConfigFile& store)
{
    const C_RJCryptString cryptString(GetInstallPath());
    C_RJOldSettings old;
    if (!old.IsOpen())
        return false;
    QByteArray value;
    if (old.Read("Hidden", value) && !value.isEmpty())
        store.Set(QStringLiteral("tree_view_hidden"), QString::fromLocal8Bit(value));
    if (old.Read("Details", value) && !value.isEmpty())
        store.Set(QStringLiteral("tree_view_file"), QString::fromLocal8Bit(value));
    const bool startedAtLogon = old.Read("Startup", value) && value == "-1";
    if (old.Read("password", value) && !value.isEmpty()) {
        if (!cryptString.IsAvailable()) {
            LogText(2, kLogPrefix
                           + QStringLiteral("password not migrated: libRJDCrypt.so or its export cryptstring is missing"));
        } else {
            // Only the hash is kept: the clear text is neither stored nor logged.
            const QString clear = QString::fromLocal8Bit(cryptString.Clear(value));
            if (!clear.isEmpty())
                store.Set(QStringLiteral("password"), C_RJGuiPassword::Hash(clear));
        }
    }
    return startedAtLogon;
}

void DeleteOldRunValues()
{
    Registry registry;
    for (const char* name : kOldRunValues)
        registry.DeleteValue(QStringLiteral("HKEY_CURRENT_USER"), QLatin1String(kAutoStartRunKey),
                             QLatin1String(name));
}

} // namespace

void MigratePreviousVersion(C_RJConfigFile& guiStore)
{
    MoveOldDataFolder();
    const bool startedAtLogon = TakeOldSettings(guiStore);
    DeleteOldRunValues();
    // The old entry started the program without delay: so does its successor.
    if (startedAtLogon)
        AutoStart(true, false);
    guiStore.Save(true);
}
