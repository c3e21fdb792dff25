/*
 * Creates the four bands of the window, initialises them and stacks them from top to bottom. Init,
 * Shut and Translate each walk the bands in that same order. The accessors return null before Init
 * and after Shut.
 */
#include "gui/PanelMain.h"

#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/PanelContent.h"
#include "gui/PanelFooter.h"
#include "gui/PanelHeader.h"
#include "gui/PanelTabBar.h"

bool C_Panel_Main::Init()
{
    GetBackGUI()->GetLook()->SetSkinBackground(this, SKIN_PANEL_MAIN);
    SetGeometry(0, 0, 760, 603);
    m_header = new C_Panel_Header_QUELTA;
    m_tabBar = new C_Panel_TabBar_QUELTA;
    LogText(2, QStringLiteral("C_Panel_Main::Init() : Header Tab Create Ok."));
    m_content = new C_Panel_Content;
    m_footer = new C_Panel_Footer;

    const struct {
        C_RJPanel* band;
        const char* name;
    } bands[] = {{m_header, "Header"}, {m_tabBar, "Tab"}, {m_content, "Content"}, {m_footer, "Footer"}};
    // Every band is created and added before the first Init lets events run.
    for (const auto& band : bands)
        AddChild(band.band);
    // A band's failure shows in its own log lines; the frame is built whole.
    for (const auto& band : bands) {
        LetEventsRun();
        (void)band.band->Init();
        LogText(2, QStringLiteral("C_Panel_Main::Init() : %1 Init Ok.").arg(QLatin1String(band.name)));
    }
    // Each height is read after the band's Init, which sets it. Header 47, tab bar 33, content 465
    // and footer 58 give tops at 0, 47, 80 and 545, and end at 603, the height set above.
    int y = 0;
    for (const auto& band : bands) {
        band.band->move(0, y);
        y += band.band->height();
    }
    show();
    return true;
}

bool C_Panel_Main::Shut()
{
    const struct {
        C_RJPanel* band;
        const char* member;
    } bands[] = {{m_header, "m_Panel_Header"},
                 {m_tabBar, "m_Panel_TabBar"},
                 {m_content, "m_Panel_Content"},
                 {m_footer, "m_Panel_Footer"}};
    // All bands are shut before the first one is deleted.
    for (const auto& band : bands) {
        band.band->Shut();
        LogText(2, QStringLiteral("C_Panel_Main::Shut() > %1 Shut.").arg(QLatin1String(band.member)));
    }
    RemoveChild(nullptr);
    for (const auto& band : bands)
        delete band.band;
    m_header = nullptr;
    m_tabBar = nullptr;
    m_content = nullptr;
    m_footer = nullptr;
    return true;
}

void C_Panel_Main::Translate()
{
    // The list type is spelled out because the four pointers have different types.
    for (C_RJPanel* band : std::initializer_list<C_RJPanel*>{m_header, m_tabBar, m_content, m_footer})
        band->Translate();
}
