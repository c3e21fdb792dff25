/*
 * Builds the left column of the save page: the instruction pane, the selection size pane and, in
 * the derived column, the action pane. Each pane creates its own labels and buttons, while the
 * column places the first two panes and gives them their titles. Setup runs from the base column
 * to the derived one, and translation follows the same path. Shut sets the pointers back to null,
 * so Init has to run again before another Translate.
 */
#include "gui/pages/PanSaveMenu.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanSaveAction.h"

namespace {

// The parent is the pane under construction; the pane still deletes its labels itself in Shut.
C_RJLabel* NewWrappedLabel(QWidget* parent)
{
    auto* label = new C_RJLabel(GetBackGUI()->GetTextStyle(0), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

bool C_Panel_Content_PanSave_MenuPan_Info::Init()
{
    m_step1 = NewWrappedLabel(this);
    m_step1->setGeometry(9, 25, 216, 30);
    m_step2 = NewWrappedLabel(this);
    m_step2->setGeometry(9, 55, 216, 25);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanSave_MenuPan_Info::Shut()
{
    delete m_step1;
    m_step1 = nullptr;
    delete m_step2;
    m_step2 = nullptr;
    return true;
}

void C_Panel_Content_PanSave_MenuPan_Info::Translate()
{
    m_step1->setText(RJT::tr("1 - Veuillez selectionner les donnees qui doivent etre sauvegardees."));
    m_step2->setText(RJT::tr("2 - Puis cliquez sur le bouton \"Enregistrer\""));
}

// The summary shows a placeholder until the look writes the stored figures.
bool C_Panel_Content_PanSave_MenuPan_Selection::Init()
{
    const TextStyle& style = GetBackGUI()->GetTextStyle(0);
    m_summary = new C_RJLabel(style, this);
    m_dots = new C_RJLabel(style, this);
    m_calculate = new C_RJButton(this);
    // Rich text is needed for the <br> tags to break lines. With untranslated words the three
    // lines read "Date : ##/##/## a##:##", "Fichiers : #, emails : #" and "Taille : #o".
    m_summary->setTextFormat(Qt::RichText);
    m_summary->setText(RJT::tr("Date") + QStringLiteral(" : ##/##/## ") + RJT::tr("a") + QStringLiteral("##:##<br>")
                       + RJT::tr("Fichiers") + QStringLiteral(" : #, ") + RJT::tr("emails")
                       + QStringLiteral(" : #<br>") + RJT::tr("Taille") + QStringLiteral(" : #") + RJT::tr("o"));
    m_summary->setGeometry(9, 20, 216, 52);
    m_dots->setGeometry(14, 68, 30, 15);
    m_calculate->setGeometry(60, 85, 120, 21);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanSave_MenuPan_Selection::Shut()
{
    delete m_summary;
    m_summary = nullptr;
    delete m_dots;
    m_dots = nullptr;
    delete m_calculate;
    m_calculate = nullptr;
    return true;
}

// Only at start (the language never switches while the program runs), so no
// running calculation's caption is lost.
void C_Panel_Content_PanSave_MenuPan_Selection::Translate()
{
    m_calculate->setText(RJT::tr("Calculer"));
}

bool C_Panel_Content_PanSave_MenuPan::Init()
{
    SetTitle(QString());
    m_info = new C_Panel_Content_PanSave_MenuPan_Info;
    m_selection = new C_Panel_Content_PanSave_MenuPan_Selection;
    AddChild(m_info);
    AddChild(m_selection);
    const C_RJBackLook* look = GetBackGUI()->GetLook();
    look->SetSkinBackground(m_info, SKIN_PANEL_SMALL);
    look->SetSkinBackground(m_selection, SKIN_PANEL_SMALL);
    m_info->SetGeometry(0, 0, 238, 83);
    // The column stacks downwards: the first pane ends at 83, this one runs from 95 to 95 + 109 =
    // 204, and the action pane places itself at 212. A change of height here means moving the
    // panes below it.
    m_selection->SetGeometry(0, 95, 238, 109);
    SetTitles();
    const TextStyle& titleStyle = GetBackGUI()->GetTextStyle(11);
    m_info->SetTitleStyle(titleStyle);
    m_selection->SetTitleStyle(titleStyle);
    m_info->Init();
    m_selection->Init();
    show();
    return true;
}

bool C_Panel_Content_PanSave_MenuPan::Shut()
{
    m_info->Shut();
    m_selection->Shut();
    // Comes before the deletes, so the panes still exist while the column lets go of its children.
    RemoveChild(nullptr);
    delete m_info;
    m_info = nullptr;
    delete m_selection;
    m_selection = nullptr;
    return true;
}

void C_Panel_Content_PanSave_MenuPan::Translate()
{
    m_info->Translate();
    m_selection->Translate();
    // The titles belong to the column: the Translate methods of the two panes set only their own
    // texts.
    SetTitles();
}

void C_Panel_Content_PanSave_MenuPan::SetTitles()
{
    m_info->SetTitleColor(RJT::tr("Sauvegarde"), Qt::white);
    m_selection->SetTitleColor(RJT::tr("Taille de la selection"), Qt::white);
}

bool C_Panel_Content_PanSave_MenuPan_QUELTA::Init()
{
    C_Panel_Content_PanSave_MenuPan::Init();
    SetTitle(QString());
    m_action = new C_Panel_Content_PanSave_MenuPan_Action_QUELTA;
    AddChild(m_action);
    m_action->Init();
    show();
    return true;
}

bool C_Panel_Content_PanSave_MenuPan_QUELTA::Shut()
{
    m_action->Shut();
    // The base Shut runs RemoveChild(nullptr), so the action pane is deleted only after it.
    C_Panel_Content_PanSave_MenuPan::Shut();
    delete m_action;
    m_action = nullptr;
    return true;
}

void C_Panel_Content_PanSave_MenuPan_QUELTA::Translate()
{
    C_Panel_Content_PanSave_MenuPan::Translate();
    m_action->Translate();
}
