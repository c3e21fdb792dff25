/*
 * Forwards each settings call to the registered core module, looked up anew every time, so no
 * pointer to it is kept here.
 */
#include "core/CoreSettings.h"

#include "base/Command.h"
#include "base/ConfigFile.h"
#include "core/CoreState.h"

QString CoreSetting(const QString& key)
{
    I_RJCoreState* core = GetCoreState();
    return core ? core->GetConfig().Get(key) : QString();
}

void SetCoreSetting(const QString& key, const QString& value)
{
    if (I_RJCoreState* core = GetCoreState())
        core->GetConfig().Set(key, value);
}

bool SaveCoreSettings()
{
    I_RJCoreState* core = GetCoreState();
    return core && core->GetConfig().Save(true);
}

bool SingleText(const I_RJCommand& command, QString& text)
{
    // The count is tested first, so a command with more or fewer fields leaves text untouched.
    return command.GetCount() == 1 && command.GetQString(0, text);
}
