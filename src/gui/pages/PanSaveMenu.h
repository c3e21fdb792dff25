#pragma once

#include "gui/kit/Panel.h"

class C_Panel_Content_PanSave_MenuPan_Action_QUELTA;
class C_RJButton;
class C_RJLabel;

// The two steps of a selection.
class C_Panel_Content_PanSave_MenuPan_Info : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* Step1Label() const { return m_step1; }
    C_RJLabel* Step2Label() const { return m_step2; }

private:
    C_RJLabel* m_step1 = nullptr;
    C_RJLabel* m_step2 = nullptr;
};

// The size of the selection: the last calculation's summary, the busy dots
// while one runs and the button that starts or stops it.
class C_Panel_Content_PanSave_MenuPan_Selection : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* SummaryLabel() const { return m_summary; }
    C_RJLabel* DotsLabel() const { return m_dots; }
    C_RJButton* CalculateButton() const { return m_calculate; }

private:
    C_RJLabel* m_summary = nullptr;
    C_RJLabel* m_dots = nullptr;
    C_RJButton* m_calculate = nullptr;
};

// The save page's left column: the steps and the size panes.
class C_Panel_Content_PanSave_MenuPan : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanSave_MenuPan_Info* InfoPan() const { return m_info; }
    C_Panel_Content_PanSave_MenuPan_Selection* SelectionPan() const { return m_selection; }

private:
    void SetTitles();

    C_Panel_Content_PanSave_MenuPan_Info* m_info = nullptr;
    C_Panel_Content_PanSave_MenuPan_Selection* m_selection = nullptr;
};

// The column with the action pane below.
class C_Panel_Content_PanSave_MenuPan_QUELTA : public C_Panel_Content_PanSave_MenuPan {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_Panel_Content_PanSave_MenuPan_Action_QUELTA* ActionPan() const { return m_action; }

private:
    C_Panel_Content_PanSave_MenuPan_Action_QUELTA* m_action = nullptr;
};
