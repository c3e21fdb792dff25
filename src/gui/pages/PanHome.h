#pragma once

#include "gui/kit/Panel.h"

class C_Panel_Content_PanHome_HtmlPan_QUELTA;
class C_Panel_Content_PanHome_MenuPan_QUELTA;

// The home page: the home menu on the left, the web pane on the right.
class C_Panel_Content_PanHome : public C_RJPanel {
public:
    // Fills the storage figures from the core's settings; false when they
    // hold no numbers.
    virtual bool Refresh() = 0;
};

class C_Panel_Content_PanHome_QUELTA : public C_Panel_Content_PanHome {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    bool Refresh() override;

    C_Panel_Content_PanHome_MenuPan_QUELTA* MenuPan() const { return m_menuPan; }
    C_Panel_Content_PanHome_HtmlPan_QUELTA* HtmlPan() const { return m_htmlPan; }

private:
    C_Panel_Content_PanHome_MenuPan_QUELTA* m_menuPan = nullptr;
    C_Panel_Content_PanHome_HtmlPan_QUELTA* m_htmlPan = nullptr;
};

// The GUI module's home page; null while the look has not built it.
C_Panel_Content_PanHome_QUELTA* GetHomePage();
