/*
 * Builds the pages of the content band into an array indexed by E_RJPage and owns them until Shut.
 * The pages lie on top of each other, each filling the whole 760 by 465 band, so only one can
 * usefully be visible at a time.
 */
#include "gui/PanelContent.h"

#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanData.h"
#include "gui/pages/PanDelete.h"
#include "gui/pages/PanHistory.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanRestore.h"

bool C_Panel_Content::Init()
{
    resize(760, 465);
    GetBackGUI()->GetLook()->SetSkinBackground(this, SKIN_PANEL_CONTENT);
    SetTitle(QString());

    // Slots are named by the enum, so this order is free; the loop below initialises in enum
    // order, history before configuration.
    m_pages[PAGE_HOME] = new C_Panel_Content_PanHome_QUELTA;
    m_pages[PAGE_CONFIG] = new C_Panel_Content_PanConfig;
    m_pages[PAGE_HISTORY] = new C_Panel_Content_PanHistory;
    m_pages[PAGE_SAVE] = new C_Panel_Content_PanSave;
    m_pages[PAGE_RESTORE] = new C_Panel_Content_PanRestore;
    m_pages[PAGE_DELETE] = new C_Panel_Content_PanDelete;
    m_pages[PAGE_DATA] = new C_Panel_Content_PanData;

    for (int index = 0; index < PAGE_COUNT; ++index) {
        C_RJPanel* page = m_pages[std::size_t(index)];
        LetEventsRun();
        AddChild(page);
        page->Init();
        page->SetGeometry(0, 0, 760, 465);
        LogText(2, QStringLiteral("C_Panel_Content::Init() Content -%1- Init Ok.").arg(index));
        page->move(0, 0);
        page->hide();
    }
    show();
    return true;
}

bool C_Panel_Content::Shut()
{
    for (C_RJPanel* page : m_pages)
        page->Shut();
    RemoveChild(nullptr);
    // By reference, so the array slots themselves become null.
    for (C_RJPanel*& page : m_pages) {
        delete page;
        page = nullptr;
    }
    return true;
}

void C_Panel_Content::Translate()
{
    // Needs the pages to exist: the slots are null before Init and after Shut.
    for (C_RJPanel* page : m_pages)
        page->Translate();
}
