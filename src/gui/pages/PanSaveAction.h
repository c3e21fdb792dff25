#pragma once

#include "gui/kit/Panel.h"

class C_RJButton;
class C_RJLabel;

// The save page's base actions: save or cancel the selection, back up now or
// on a schedule. All four start hidden.
class C_Panel_Content_PanSave_MenuPan_Action : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJButton* SaveButton() const { return m_save; }
    C_RJButton* CancelButton() const { return m_cancel; }
    C_RJButton* SaveNowButton() const { return m_saveNow; }
    C_RJButton* SavePlannedButton() const { return m_savePlanned; }

private:
    C_RJButton* m_save = nullptr;
    C_RJButton* m_cancel = nullptr;
    C_RJButton* m_saveNow = nullptr;
    C_RJButton* m_savePlanned = nullptr;
};

// The action pane with the hint, the advanced selection and the refresh.
class C_Panel_Content_PanSave_MenuPan_Action_QUELTA : public C_Panel_Content_PanSave_MenuPan_Action {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    // True: the immediate and planned backup buttons instead of the save,
    // refresh and advanced selection buttons; false: the reverse. The cancel
    // button and the hint are left alone.
    void SetSelectionChanged(bool on);

    C_RJLabel* HintLabel() const { return m_hint; }
    C_RJButton* AdvancedButton() const { return m_advanced; }
    C_RJButton* RefreshButton() const { return m_refresh; }

private:
    C_RJLabel* m_hint = nullptr;
    C_RJButton* m_advanced = nullptr;
    C_RJButton* m_refresh = nullptr;
};
