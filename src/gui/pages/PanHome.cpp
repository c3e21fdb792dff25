/*
 * Builds the home page from two panes and forwards the page's calls to them. Init creates,
 * attaches, frames and places both before it runs their own Init. The other methods use the pane
 * pointers unchecked, so they belong between Init and Shut.
 */
#include "gui/pages/PanHome.h"

#include "gui/BackGUI.h"
#include "gui/pages/PanHomeHtml.h"
#include "gui/pages/PanHomeMenu.h"

bool C_Panel_Content_PanHome_QUELTA::Init()
{
    SetTitle(QString());
    m_menuPan = new C_Panel_Content_PanHome_MenuPan_QUELTA;
    m_htmlPan = new C_Panel_Content_PanHome_HtmlPan_QUELTA;
    AddChild(m_menuPan);
    AddChild(m_htmlPan);
    m_menuPan->SetBorder(false, 1, Qt::black);
    m_htmlPan->SetBorder(true, 3, QColor(160, 160, 164));
    m_menuPan->SetGeometry(12, 7, 240, 452);
    // The left pane ends at x = 252 (12 + 240), which leaves a gap of 8 pixels.
    m_htmlPan->SetGeometry(260, 7, 480, 452);
    m_menuPan->Init();
    m_htmlPan->Init();
    show();
    return true;
}

bool C_Panel_Content_PanHome_QUELTA::Shut()
{
    m_menuPan->Shut();
    m_htmlPan->Shut();
    RemoveChild(nullptr);
    delete m_menuPan;
    m_menuPan = nullptr;
    delete m_htmlPan;
    m_htmlPan = nullptr;
    return true;
}

void C_Panel_Content_PanHome_QUELTA::Translate()
{
    m_menuPan->Translate();
    m_htmlPan->Translate();
}

bool C_Panel_Content_PanHome_QUELTA::Refresh()
{
    return m_htmlPan->Refresh();
}

C_Panel_Content_PanHome_QUELTA* GetHomePage()
{
    C_RJBackGUI* gui = GetBackGUI();
    // The cast also gives null for a panel of another class.
    return gui ? dynamic_cast<C_Panel_Content_PanHome_QUELTA*>(gui->GetPanel(PANEL_HOME)) : nullptr;
}
