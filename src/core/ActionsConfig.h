#pragma once

#include "core/NetAction.h"

// CMD_SEND_CONFIG: sends the settings the user changed, then fetches the
// configuration again; answers CMD_GET_CONFIG and CMD_SEND_CONFIG (Bool) with
// the outcome.
class C_RJActionSendConfig : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionSendConfig; }

protected:
    int Action() override;
};

// CMD_GET_CONFIG (UInt32 seconds): fetches the configuration at that interval
// until cancelled, answering CMD_GET_CONFIG each time.
class C_RJActionGetConfig : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionGetConfig; }

protected:
    int Action() override;
};

// CMD_ASK_CONFIG: fetches the configuration once.
class C_RJActionAskConfig : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionAskConfig; }

protected:
    int Action() override;
};

// CMD_SET_EMAIL: stores the user's e-mail address at the service, and here once
// the service took it; answers CMD_SET_EMAIL (Bool).
class C_RJActionSetEmail : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionSetEmail; }

protected:
    int Action() override;
};
