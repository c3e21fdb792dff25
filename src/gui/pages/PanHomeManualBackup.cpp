/*
 * Builds the box that starts or stops a backup by hand, in two layers: the base class makes the
 * description and the two buttons, and the derived class adds a check box. Clicks are not handled
 * here; other code reaches the widgets through the accessors.
 */
#include "gui/pages/PanHomeManualBackup.h"

#include "gui/BackGUI.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"

#include <QCheckBox>

bool C_Panel_Content_PanHome_MenuPan_ManualBackup::Init()
{
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    m_description = new C_RJLabel(GetBackGUI()->GetTextStyle(0), this);
    m_description->setWordWrap(true);
    m_description->setGeometry(10, 27, 230, 40);
    m_start = new C_RJButton(this);
    m_start->setGeometry(45, 80, 150, 21);
    m_stop = new C_RJButton(this);
    m_stop->setGeometry(45, 80, 150, 21);
    // The qualified name bypasses virtual dispatch: this sets the base texts, and the check box
    // gets its caption when the derived Translate is called.
    C_Panel_Content_PanHome_MenuPan_ManualBackup::Translate();
    // Both buttons fill the same rectangle, so one of them has to be hidden.
    m_stop->hide();
    show();
    return true;
}

bool C_Panel_Content_PanHome_MenuPan_ManualBackup::Shut()
{
    delete m_stop;
    m_stop = nullptr;
    delete m_start;
    m_start = nullptr;
    delete m_description;
    m_description = nullptr;
    return true;
}

void C_Panel_Content_PanHome_MenuPan_ManualBackup::Translate()
{
    SetTitle(RJT::tr("Sauvegarde manuelle"));
    m_description->setText(RJT::tr("Si vous desirez sauvegarder immediatement des documents sans attendre la "
                                   "sauvegarde automatique, cliquez ci-dessous."));
    m_start->setText(RJT::tr("Lancer une sauvegarde"));
    m_stop->setText(RJT::tr("Arreter la sauvegarde"));
}

bool C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA::Init()
{
    // Made before the base Init, which ends by showing the panel: a child added to a visible Qt
    // widget stays hidden until it is shown itself.
    m_switchOff = new QCheckBox(this);
    m_switchOff->setGeometry(17, 119, 200, 30);
    m_switchOff->setChecked(false);
    return C_Panel_Content_PanHome_MenuPan_ManualBackup::Init();
}

bool C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA::Shut()
{
    delete m_switchOff;
    m_switchOff = nullptr;
    return C_Panel_Content_PanHome_MenuPan_ManualBackup::Shut();
}

void C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA::Translate()
{
    C_Panel_Content_PanHome_MenuPan_ManualBackup::Translate();
    m_switchOff->setText(RJT::tr("Eteindre mon ordinateur\napres la sauvegarde."));
}
