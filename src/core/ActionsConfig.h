#pragma once

#include "core/NetAction.h"

// Command 9: sends the settings the user changed, then fetches the
// configuration again; answers 8 and 9 (Bool) with the outcome.
class C_RJActionSendConfig : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionSendConfig; }

protected:
    int Action() override;
};

// Command 8 (UInt32 seconds): fetches the configuration at that interval
// until cancelled, answering 8 each time.
class C_RJActionGetConfig : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionGetConfig; }

protected:
    int Action() override;
};

// Command 21: fetches the configuration once.
class C_RJActionAskConfig : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionAskConfig; }

protected:
    int Action() override;
};

// Command 26: stores the user's e-mail address at the service, and here once
// the service took it; answers 26 (Bool).
class C_RJActionSetEmail : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionSetEmail; }

protected:
    int Action() override;
};
