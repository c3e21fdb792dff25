/*
 * Declares a column pane that owns two boxes and hands them out by pointer, so that other code can
 * reach their widgets.
 */
#pragma once

#include "gui/kit/Panel.h"

class C_Panel_Content_PanHome_MenuPan_Info_QUELTA;
class C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA;

// The home page's left column: the support box over the manual-backup box.
class C_Panel_Content_PanHome_MenuPan : public C_RJPanel {
public:
    virtual bool Refresh() = 0;
};

class C_Panel_Content_PanHome_MenuPan_QUELTA : public C_Panel_Content_PanHome_MenuPan {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;
    // Neither box shows stored figures, so there is nothing to reload or to fail.
    bool Refresh() override { return true; }

    // Null before Init and after Shut; the pane keeps ownership.
    C_Panel_Content_PanHome_MenuPan_Info_QUELTA* InfoPan() const { return m_info; }
    C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* ManualBackupPan() const { return m_manualBackup; }

private:
    C_Panel_Content_PanHome_MenuPan_Info_QUELTA* m_info = nullptr;
    C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* m_manualBackup = nullptr;
};
