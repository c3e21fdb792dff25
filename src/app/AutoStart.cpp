/*
 * Switches the program's start at logon on or off in two places: a value in the registry's Run key
 * and the desktop's autostart entry. Both branches touch both places, so the two stay in step.
 */
#include "app/AutoStart.h"

#include "base/Log.h"
#include "base/Registry.h"
#include "base/Shortcuts.h"
#include "platform/AutostartEntry.h"

namespace {
const char kHive[] = "HKEY_CURRENT_USER";
} // namespace

const char kAutoStartRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void AutoStart(bool on, bool delayed)
{
    if (LogEnabled(2))
        LogText(2, QStringLiteral("AutoStart()"));
    const QString program = GetInstallPath() + GetExeName();
    Registry registry;
    registry.SetReportErrors(true);
    if (!on) {
        registry.DeleteValue(QLatin1String(kHive), QLatin1String(kAutoStartRunKey), GetAppName());
        plat::RemoveAutostartEntry();
        return;
    }
    // The file-backed registry starts without the Run key: create it when missing.
    RegKey key;
    if (registry.CreateKey(QLatin1String(kHive), QLatin1String(kAutoStartRunKey), key)) {
        // Quotes keep a path with spaces in one piece: /opt/my app/prog with a delay becomes
        // "/opt/my app/prog" /delayed.
        const QByteArray data =
            (QLatin1Char('"') + program + (delayed ? QStringLiteral("\" /delayed") : QStringLiteral("\""))).toLatin1();
        registry.WriteValue(key, GetAppName(), QStringLiteral("REG_SZ"), data.constData());
        registry.CloseKey(key);
    }
    plat::WriteAutostartEntry(program, delayed);
}
