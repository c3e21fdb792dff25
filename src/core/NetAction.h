#pragma once

#include "core/Action.h"
#include "net/BackNet.h"

// An action that talks to the service through a client of its own; a cancel
// also ends the client's running request.
class C_RJNetAction : public C_RJAction {
public:
    void Cancel(qint32 code) override;
    void ResetCancel() override;

protected:
    C_RJBackNet& Net() { return m_net; }

private:
    C_RJBackNet m_net;
};
