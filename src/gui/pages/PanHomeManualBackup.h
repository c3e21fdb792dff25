#pragma once

#include "gui/kit/Panel.h"

class C_RJButton;
class C_RJLabel;
class QCheckBox;

// The manual-backup box: a description, the start and stop buttons in one
// place (the state manager shows one of them) and, in the program's look, the
// box that asks for the computer to be switched off after the backup.
class C_Panel_Content_PanHome_MenuPan_ManualBackup : public C_RJPanel {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    C_RJLabel* DescriptionLabel() const { return m_description; }
    C_RJButton* StartButton() const { return m_start; }
    C_RJButton* StopButton() const { return m_stop; }

private:
    C_RJLabel* m_description = nullptr;
    C_RJButton* m_start = nullptr;
    C_RJButton* m_stop = nullptr;
};

class C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA : public C_Panel_Content_PanHome_MenuPan_ManualBackup {
public:
    bool Init() override;
    bool Shut() override;
    void Translate() override;

    QCheckBox* SwitchOffBox() const { return m_switchOff; }

private:
    QCheckBox* m_switchOff = nullptr;
};
