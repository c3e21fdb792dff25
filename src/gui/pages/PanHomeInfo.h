#pragma once

#include "gui/kit/Panel.h"

class C_RJLabel;

// The support box: how to reach the support, with the operator's address and
// telephone number (build settings).
class C_Panel_Content_PanHome_MenuPan_Info : public C_RJPanel {
public:
    virtual bool Refresh() = 0;
};

class C_Panel_Content_PanHome_MenuPan_Info_QUELTA : public C_Panel_Content_PanHome_MenuPan_Info {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    bool Refresh() override { return true; }

    C_RJLabel* TextLabel() const { return m_text; }

private:
    C_RJLabel* m_text = nullptr;
};

// The support text with the operator's address and telephone number.
QString SupportText();
