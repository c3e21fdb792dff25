/*
 * Builds the action buttons of the save page and switches between two sets of them. The base pane
 * creates four hidden buttons, and the derived pane adds a hint and two more buttons and sets the
 * final places of save and cancel. SetSelectionChanged then decides which set is visible, so it
 * can be called only after Init has created the buttons and before Shut deletes them.
 */
#include "gui/pages/PanSaveAction.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"

bool C_Panel_Content_PanSave_MenuPan_Action::Init()
{
    SetTitle(RJT::tr("Selection par types de fichier"));
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    m_save = new C_RJButton(this);
    m_cancel = new C_RJButton(this);
    m_saveNow = new C_RJButton(this);
    m_savePlanned = new C_RJButton(this);
    m_saveNow->setGeometry(22, 103, 120, 21);
    m_savePlanned->setGeometry(22, 130, 120, 21);
    m_saveNow->setToolTip(RJT::tr("Cliquez ici pour sauvegarder votre selection maintenant"));
    m_savePlanned->setToolTip(RJT::tr("Cliquez ici pour planifier vos horaires de sauvegardes automatiques"));
    // The qualified name avoids virtual dispatch: when the derived Init calls this one, its
    // Translate would run here and use m_hint, which is still null.
    C_Panel_Content_PanSave_MenuPan_Action::Translate();
    show();
    for (C_RJButton* button : {m_save, m_cancel, m_saveNow, m_savePlanned})
        button->hide();
    return true;
}

bool C_Panel_Content_PanSave_MenuPan_Action::Shut()
{
    for (C_RJButton** button : {&m_cancel, &m_save, &m_saveNow, &m_savePlanned}) {
        delete *button;
        *button = nullptr;
    }
    return true;
}

void C_Panel_Content_PanSave_MenuPan_Action::Translate()
{
    SetTitle(RJT::tr("Selection par types de fichier"));
    m_save->setText(RJT::tr("Enregistrer"));
    m_cancel->setText(RJT::tr("Annuler"));
    m_saveNow->setText(RJT::tr("Depot immediat"));
    m_savePlanned->setText(RJT::tr("Depot plannifie"));
}

bool C_Panel_Content_PanSave_MenuPan_Action_QUELTA::Init()
{
    // The base Init comes first because it creates the save and cancel buttons that are placed
    // further down.
    C_Panel_Content_PanSave_MenuPan_Action::Init();
    GetBackGUI()->GetLook()->SetSkinBackground(this, SKIN_PANEL_SMALL);
    SetGeometry(0, 212, 238, 179);
    m_hint = new C_RJLabel(GetBackGUI()->GetTextStyle(0), this);
    m_hint->setWordWrap(true);
    m_advanced = new C_RJButton(this);
    m_refresh = new C_RJButton(this);
    m_hint->setGeometry(9, 25, 216, 40);
    m_advanced->setGeometry(22, 75, 120, 21);
    // Same rectangle as the planned backup button. They can share it because SetSelectionChanged
    // shows one and hides the other; save (y 106) and immediate backup (y 103) overlap in the same
    // way.
    m_refresh->setGeometry(22, 130, 120, 21);
    SaveButton()->setGeometry(22, 106, 120, 21);
    CancelButton()->setGeometry(22, 154, 120, 21);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanSave_MenuPan_Action_QUELTA::Shut()
{
    C_Panel_Content_PanSave_MenuPan_Action::Shut();
    delete m_hint;
    m_hint = nullptr;
    delete m_advanced;
    m_advanced = nullptr;
    delete m_refresh;
    m_refresh = nullptr;
    return true;
}

void C_Panel_Content_PanSave_MenuPan_Action_QUELTA::Translate()
{
    C_Panel_Content_PanSave_MenuPan_Action::Translate();
    m_hint->setText(RJT::tr("Sauvegardez vos fichiers ou qu'ils soient : (sauf pieces jointes de messagerie)"));
    m_advanced->setText(RJT::tr("Selection avancee..."));
    m_refresh->setText(RJT::tr("Actualiser"));
}

void C_Panel_Content_PanSave_MenuPan_Action_QUELTA::SetSelectionChanged(bool on)
{
    SaveNowButton()->setVisible(on);
    SavePlannedButton()->setVisible(on);
    SaveButton()->setVisible(!on);
    RefreshButton()->setVisible(!on);
    AdvancedButton()->setVisible(!on);
}
