#pragma once

#include "core/Action.h"
#include "core/ActionRestore.h"

// CMD_PREVIEW: restores one entry of the listing into the temporary folder
// and opens it with the desktop's program for its type. The file is written
// without execute permission, so a stored program is never run.
class C_RJActionPreview : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionPreview; }
    void Cancel(qint32 code) override;

protected:
    int Action() override;

private:
    C_RJActionRestore m_restore;
};
