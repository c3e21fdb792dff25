#include "core/ActionsConfig.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "core/CoreSettings.h"
#include "core/CoreState.h"
#include "net/FormValue.h"

namespace {

const QString kGetConfig = QStringLiteral("GET_CONFIG");

} // namespace

int C_RJActionSendConfig::Action()
{
    // The GUI's pairs go on as they are: the GUI encodes its values.
    QString pairs;
    bool ok = false;
    if (SingleText(*GetStartCommand(), pairs) && Net().go(QStringLiteral("SEND_CONFIG") + pairs, QString()) == 1) {
        Net().go(kGetConfig, QString());
        SendAnswer(CMD_GET_CONFIG);
        // The settings the service sent back are kept only when the store is written.
        ok = SaveCoreSettings();
    }
    SendAnswerBool(CMD_SEND_CONFIG, ok);
    return 0;
}

int C_RJActionGetConfig::Action()
{
    quint32 seconds = 0;
    const I_RJCommand& start = *GetStartCommand();
    if (start.GetCount() != 1 || !start.GetUInt32(0, seconds))
        return 0;
    while (WaitSeconds(seconds)) {
        Net().go(kGetConfig, QString());
        ComputeNextBackup();
        SendAnswer(CMD_GET_CONFIG);
    }
    return 0;
}

int C_RJActionAskConfig::Action()
{
    Net().go(kGetConfig, QString());
    SetCoreSetting(QStringLiteral("login"), CoreSetting(QStringLiteral("serial")));
    ComputeNextBackup();
    SendAnswer(CMD_GET_CONFIG);
    return 0;
}

int C_RJActionSetEmail::Action()
{
    QString address;
    bool ok = false;
    // Encoded, so that '+', '&' or '%' in an address reach the service as typed.
    if (SingleText(*GetStartCommand(), address)
        && Net().go(QStringLiteral("SET_EMAIL&email=") + FormValue(address), QString()) == 1) {
        SetCoreSetting(QStringLiteral("email"), address);
        ok = SaveCoreSettings();
    }
    SendAnswerBool(CMD_SET_EMAIL, ok);
    return 0;
}
