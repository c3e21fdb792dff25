#include "core/CoreSettings.h"

#include "app/ConfigFile.h"
#include "app/Core.h"
#include "core/Command.h"

QString CoreSetting(const QString& key)
{
    C_RJCore* core = GetCore();
    return core ? core->GetConfig().Get(key) : QString();
}

void SetCoreSetting(const QString& key, const QString& value)
{
    if (C_RJCore* core = GetCore())
        core->GetConfig().Set(key, value);
}

void SaveCoreSettings()
{
    if (C_RJCore* core = GetCore())
        core->GetConfig().Save(true);
}

bool SingleText(const I_RJCommand& command, QString& text)
{
    return command.GetCount() == 1 && command.GetQString(0, text);
}
