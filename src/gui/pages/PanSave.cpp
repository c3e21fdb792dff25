/*
 * Assembles the save page from a menu column on the left and a bordered tree pane on the right,
 * and passes initialisation, shutdown and translation on to both. The page's Init must run before
 * its Translate or Shut, because both use the pane pointers without a null check. The tree pane
 * follows the same rule for the one selection tree it owns.
 */
#include "gui/pages/PanSave.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/MessageBox.h"
#include "gui/pages/PanSaveMenu.h"
#include "gui/trees/BackTree.h"

bool C_Panel_Content_PanSave::Init()
{
    SetTitle(QString());
    m_treePan = new C_Panel_Content_PanSave_TreePan;
    GetBackGUI()->GetLook()->SetSkinBackground(m_treePan, SKIN_EMPTY);
    m_treePan->SetGeometry(261, 7, 480, 452);
    m_menuPan = new C_Panel_Content_PanSave_MenuPan_QUELTA;
    m_menuPan->SetGeometry(12, 7, 240, 452);
    m_treePan->SetBorder(true, 3, QColor(160, 160, 160));
    AddChild(m_menuPan);
    AddChild(m_treePan);
    m_menuPan->Init();
    m_treePan->Init();
    show();
    return true;
}

bool C_Panel_Content_PanSave::Shut()
{
    m_menuPan->Shut();
    m_treePan->Shut();
    RemoveChild(nullptr);
    delete m_menuPan;
    m_menuPan = nullptr;
    delete m_treePan;
    m_treePan = nullptr;
    return true;
}

void C_Panel_Content_PanSave::Translate()
{
    m_menuPan->Translate();
    m_treePan->Translate();
}

// The save controller hands the behaviour's box bracket to the tree once
// the behaviour exists.
bool C_Panel_Content_PanSave_TreePan::Init()
{
    SetTitle(QString());
    C_RJBackGUI* gui = GetBackGUI();
    const C_RJBackLook* look = gui->GetLook();
    m_tree = new C_RJBackTree(this);
    // The size must be set before the tree's Init, which works out its first column from width().
    m_tree->setGeometry(2, 2, 476, 448);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->show();
    // The null argument is the box lock: until one is supplied, the tree asks its questions
    // without taking a lock.
    m_tree->Init(look->SelectionChecks().data(), look->IconCache(), look->MessageBox(), nullptr, gui,
                 gui->GetDisplayLabels());
    show();
    return true;
}

bool C_Panel_Content_PanSave_TreePan::Shut()
{
    m_tree->Clear();
    delete m_tree;
    m_tree = nullptr;
    return true;
}

void C_Panel_Content_PanSave_TreePan::Translate()
{
    m_tree->SetDisplayLabels(GetBackGUI()->GetDisplayLabels());
}

C_Panel_Content_PanSave* GetSavePage()
{
    C_RJBackGUI* gui = GetBackGUI();
    return gui ? dynamic_cast<C_Panel_Content_PanSave*>(gui->GetPanel(PANEL_SAVE)) : nullptr;
}
