#pragma once

#include "gui/kit/Panel.h"

class C_Panel_Content;
class C_Panel_Footer;
class C_Panel_Header_QUELTA;
class C_Panel_TabBar_QUELTA;

// The main window's face: header, tab bar, content and footer stacked from
// top to bottom, each band where the one above it ends.
class C_Panel_Main : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Header_QUELTA* Header() const { return m_header; }
    C_Panel_TabBar_QUELTA* TabBar() const { return m_tabBar; }
    C_Panel_Content* Content() const { return m_content; }
    C_Panel_Footer* Footer() const { return m_footer; }

private:
    C_Panel_Header_QUELTA* m_header = nullptr;
    C_Panel_TabBar_QUELTA* m_tabBar = nullptr;
    C_Panel_Content* m_content = nullptr;
    C_Panel_Footer* m_footer = nullptr;
};
