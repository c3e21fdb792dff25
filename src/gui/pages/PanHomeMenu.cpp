/*
 * Stacks the support box and the manual-backup box in one column. Each box is attached, given its
 * skin and placed before its Init runs, and Shut and Translate go through both.
 */
#include "gui/pages/PanHomeMenu.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/pages/PanHomeInfo.h"
#include "gui/pages/PanHomeManualBackup.h"

bool C_Panel_Content_PanHome_MenuPan_QUELTA::Init()
{
    SetTitle(QString());
    m_info = new C_Panel_Content_PanHome_MenuPan_Info_QUELTA;
    m_manualBackup = new C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA;
    AddChild(m_info);
    AddChild(m_manualBackup);
    const C_RJBackLook* look = GetBackGUI()->GetLook();
    look->SetSkinBackground(m_info, SKIN_PANEL_SMALL);
    m_info->SetGeometry(0, 0, 240, 210);
    m_info->Init();
    // Over the last rows of the support box.
    look->SetSkinBackground(m_manualBackup, SKIN_PANEL_SMALL);
    // The support box covers rows 0 to 209 and this one starts at 200, so they share ten rows;
    // changing one height or position means checking the other.
    m_manualBackup->SetGeometry(0, 200, 240, 180);
    m_manualBackup->Init();
    show();
    return true;
}

bool C_Panel_Content_PanHome_MenuPan_QUELTA::Shut()
{
    // Each box deletes its own widgets before it is detached and deleted itself.
    m_info->Shut();
    m_manualBackup->Shut();
    RemoveChild(nullptr);
    delete m_info;
    m_info = nullptr;
    delete m_manualBackup;
    m_manualBackup = nullptr;
    return true;
}

void C_Panel_Content_PanHome_MenuPan_QUELTA::Translate()
{
    m_info->Translate();
    m_manualBackup->Translate();
}
