/*
 * Builds the window for editing personal filters: a left column of three stacked panes, a filter
 * tree to its right and a row of buttons below the tree. Each container creates its panes, places
 * them and then calls their Init; Shut runs the other way, inner panes first, and Translate passes
 * down the same tree. Init has to come before Translate, which uses the widget pointers without
 * testing them. No signal is connected here: other code reaches the fields and buttons through the
 * accessors.
 */
#include "gui/pages/PanAdvancedSelection.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Translator.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/trees/FilterTree.h"

#include <QLineEdit>

namespace {

// A pane of the left column and its title.
void StartPane(C_RJPanel* pane, const QString& title)
{
    // The position is given once here; the Translate methods later replace the title text alone.
    pane->SetTitle(title, QPoint(8, 1));
    pane->SetTitleStyle(GetBackGUI()->GetTextStyle(11));
}

C_RJLabel* NewLabel(int style, QWidget* parent)
{
    return new C_RJLabel(GetBackGUI()->GetTextStyle(style), parent);
}

} // namespace

// The labels and the button are created without text and stay blank until Translate runs. This is
// the one pane of the column that starts visible.
bool C_Panel_AdvancedSelection_MenuPan_AddSelectionPan::Init()
{
    StartPane(this, RJT::tr("Ajout d'une selection personnelle"));
    m_titleLabel = NewLabel(0, this);
    m_extensionLabel = NewLabel(0, this);
    m_titleField = new QLineEdit(this);
    m_extensionField = new QLineEdit(this);
    m_add = new C_RJButton(this);
    m_titleLabel->setGeometry(7, 30, 40, 20);
    m_extensionLabel->setGeometry(7, 60, 70, 20);
    m_titleField->setGeometry(50, 25, 170, 20);
    m_extensionField->setGeometry(80, 55, 140, 20);
    m_add->setGeometry(150, 85, 80, 20);
    show();
    return true;
}

bool C_Panel_AdvancedSelection_MenuPan_AddSelectionPan::Shut()
{
    // The widgets are deleted through their common base QWidget, whose destructor is virtual.
    // Deleting null does nothing, so a second Shut is harmless once the pointers are cleared.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_titleLabel, m_extensionLabel, m_titleField,
                                                            m_extensionField, m_add})
        delete widget;
    m_titleLabel = m_extensionLabel = nullptr;
    m_titleField = m_extensionField = nullptr;
    m_add = nullptr;
    return true;
}

void C_Panel_AdvancedSelection_MenuPan_AddSelectionPan::Translate()
{
    SetTitle(RJT::tr("Ajout d'une selection personnelle"));
    m_titleLabel->setText(RJT::tr("Titre :"));
    m_extensionLabel->setText(RJT::tr("Extension : *."));
    m_add->setText(RJT::tr("Ajouter"));
}

// The subject label gets its text neither here nor in Translate, because it names whichever filter
// is to be removed. The pane stays hidden until other code shows it.
bool C_Panel_AdvancedSelection_MenuPan_DelSelectionPan::Init()
{
    StartPane(this, RJT::tr("Suppression d'une selection personnelle"));
    m_subject = NewLabel(12, this);
    m_del = new C_RJButton(RJT::tr("Supprimer"), this);
    m_subject->setGeometry(10, 30, 218, 20);
    m_del->setGeometry(150, 50, 80, 20);
    hide();
    return true;
}

bool C_Panel_AdvancedSelection_MenuPan_DelSelectionPan::Shut()
{
    delete m_subject;
    m_subject = nullptr;
    delete m_del;
    m_del = nullptr;
    return true;
}

void C_Panel_AdvancedSelection_MenuPan_DelSelectionPan::Translate()
{
    SetTitle(RJT::tr("Suppression d'une selection personnelle"));
    m_del->setText(RJT::tr("Supprimer"));
}

// Starts hidden like the removal pane; the title label and the button receive their text in
// Translate.
bool C_Panel_AdvancedSelection_MenuPan_UpdSelectionPan::Init()
{
    StartPane(this, RJT::tr("Modification d'une selection personnelle"));
    m_titleLabel = NewLabel(12, this);
    m_titleField = new QLineEdit(this);
    m_upd = new C_RJButton(this);
    m_titleLabel->setGeometry(7, 30, 40, 20);
    m_titleField->setGeometry(50, 25, 170, 20);
    m_upd->setGeometry(150, 60, 80, 20);
    hide();
    return true;
}

bool C_Panel_AdvancedSelection_MenuPan_UpdSelectionPan::Shut()
{
    delete m_titleLabel;
    m_titleLabel = nullptr;
    delete m_titleField;
    m_titleField = nullptr;
    delete m_upd;
    m_upd = nullptr;
    return true;
}

void C_Panel_AdvancedSelection_MenuPan_UpdSelectionPan::Translate()
{
    SetTitle(RJT::tr("Modification d'une selection personnelle"));
    m_titleLabel->setText(RJT::tr("Titre :"));
    m_upd->setText(RJT::tr("Modifier"));
}

bool C_Panel_AdvancedSelection_MenuPan::Init()
{
    SetTitle(QString());
    m_add = new C_Panel_AdvancedSelection_MenuPan_AddSelectionPan;
    m_del = new C_Panel_AdvancedSelection_MenuPan_DelSelectionPan;
    m_upd = new C_Panel_AdvancedSelection_MenuPan_UpdSelectionPan;
    // Entry i belongs to panes[i] in the next array, so the two must keep the same order. The
    // panes do not overlap: the first ends at y = 30 + 125 = 155 and the second starts at 160 and
    // ends at 240, before the third at 255.
    const QRect geometries[] = {{2, 30, 238, 125}, {2, 160, 238, 80}, {2, 255, 238, 80}};
    C_RJPanel* panes[] = {m_add, m_del, m_upd};
    for (int i = 0; i < 3; ++i) {
        AddChild(panes[i]);
        GetBackGUI()->GetLook()->SetSkinBackground(panes[i], SKIN_PANEL_SMALL);
        panes[i]->SetGeometry(geometries[i]);
    }
    // Init runs in a second loop, once all three panes are attached, skinned and placed.
    for (C_RJPanel* pane : panes)
        pane->Init();
    show();
    return true;
}

bool C_Panel_AdvancedSelection_MenuPan::Shut()
{
    // Needs an earlier Init, as the pane pointers are not tested. The panes free their own widgets
    // first, and RemoveChild is called while the panes themselves still exist.
    m_add->Shut();
    m_del->Shut();
    m_upd->Shut();
    RemoveChild(nullptr);
    delete m_add;
    m_add = nullptr;
    delete m_del;
    m_del = nullptr;
    delete m_upd;
    m_upd = nullptr;
    return true;
}

void C_Panel_AdvancedSelection_MenuPan::Translate()
{
    m_add->Translate();
    m_del->Translate();
    m_upd->Translate();
}

bool C_Panel_AdvancedSelection_TreePan::Init()
{
    SetTitle(QString());
    C_RJBackLook* look = GetBackGUI()->GetLook();
    m_tree = new C_RJTreeFilter(this);
    // Leaves a margin of 5 pixels at the left, top and right of the 450 by 379 pixels that the
    // window gives this pane.
    m_tree->setGeometry(5, 5, 440, 370);
    m_tree->Init(look->FilterChecks().data(), look->IconCache());
    show();
    return true;
}

bool C_Panel_AdvancedSelection_TreePan::Shut()
{
    delete m_tree;
    m_tree = nullptr;
    return true;
}

bool C_Panel_AdvancedSelection::Init()
{
    SetTitle(QString(), QPoint(8, 1));
    m_menuPan = new C_Panel_AdvancedSelection_MenuPan;
    m_treePan = new C_Panel_AdvancedSelection_TreePan;
    m_allApps = new C_RJButton(RJT::tr("Ajouter les applications connues"), this);
    m_cancel = new C_RJButton(RJT::tr("Annuler"), this);
    m_save = new C_RJButton(RJT::tr("Valider"), this);
    AddChild(m_menuPan);
    AddChild(m_treePan);
    m_menuPan->SetGeometry(0, 0, 245, 450);
    m_treePan->SetGeometry(248, 32, 450, 379);
    // The tree pane ends at y = 32 + 379 = 411, so the buttons at 421 sit 10 pixels below it.
    m_allApps->setGeometry(255, 421, 185, 21);
    m_cancel->setGeometry(457, 421, 101, 21);
    m_save->setGeometry(575, 421, 101, 21);
    m_menuPan->Init();
    m_treePan->Init();
    // Hidden last, so the inner panes' own show() calls do not bring the window up.
    hide();
    return true;
}

bool C_Panel_AdvancedSelection::Shut()
{
    // The inner panes must be shut before they are deleted below; their pointers are used
    // untested, so Init must have run.
    m_menuPan->Shut();
    m_treePan->Shut();
    RemoveChild(nullptr);
    delete m_allApps;
    m_allApps = nullptr;
    delete m_cancel;
    m_cancel = nullptr;
    delete m_save;
    m_save = nullptr;
    delete m_treePan;
    m_treePan = nullptr;
    delete m_menuPan;
    m_menuPan = nullptr;
    return true;
}

void C_Panel_AdvancedSelection::Translate()
{
    m_menuPan->Translate();
    // The tree pane has no Translate of its own, so this call reaches the one of its base class.
    m_treePan->Translate();
    m_allApps->setText(RJT::tr("Ajouter les applications connues"));
    m_cancel->setText(RJT::tr("Annuler"));
    m_save->setText(RJT::tr("Valider"));
}
