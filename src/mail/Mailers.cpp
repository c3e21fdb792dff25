/*
 * Builds the list of installed mail clients from the registry store, then adds Thunderbird if its
 * profile file exists. A key that cannot be opened just leaves the first part empty.
 */
#include "mail/Mailers.h"

#include "base/Registry.h"
#include "base/Utils.h"
#include "platform/SpecialFolders.h"

QStringList C_RJMailers::GetInstalledMailers()
{
    static const QString kThunderbird = QStringLiteral("Mozilla Thunderbird");
    QStringList mailers;
    Registry registry;
    RegKey key;
    if (registry.OpenKeyRead(Registry::HiveKey(QStringLiteral("HKEY_LOCAL_MACHINE")),
                             QStringLiteral("Software\\Clients\\Mail"), key)) {
        for (const QString& name : registry.EnumSubKeys(key)) {
            if (name != QLatin1String("Mozilla") && name != QLatin1String("Hotmail")
                && name != QLatin1String("MSN Explorer"))
                mailers.append(name);
        }
        registry.CloseKey(key);
    }
    const QString folder = plat::ThunderbirdFolder();
    // The first test avoids a second entry; the empty-folder test keeps "profiles.ini" from being
    // looked up in the current directory.
    if (!mailers.contains(kThunderbird) && !folder.isEmpty()
        && FileExists(folder + QStringLiteral("profiles.ini")))
        mailers.append(kThunderbird);
    return mailers;
}
