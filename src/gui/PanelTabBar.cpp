/*
 * Runs the tab buttons and turns a click into a page change. A click on a button reaches
 * OnTabBarClicked, which asks TakeClickedTab for the checked and enabled tab, lets the save
 * controller react and then passes the index to the tab bar controller. The base class owns the
 * buttons and this logic; the derived class gives them places, captions and visibility.
 */
#include "gui/PanelTabBar.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/BehaviorSave.h"
#include "gui/BehaviorTabBar.h"
#include "gui/Translator.h"
#include "gui/kit/SkinButtons.h"

#include <QEvent>

bool C_Panel_TabBar::Init()
{
    SetTitle(QString());
    for (C_RJTabButton*& tab : m_tabs) {
        tab = new C_RJTabButton(this);
        tab->setCheckable(true);
        // Qt toggles a checkable button before it emits clicked, so the slot already finds the new
        // check state.
        connect(tab, &QPushButton::clicked, this, &C_Panel_TabBar::OnTabBarClicked);
    }
    return true;
}

bool C_Panel_TabBar::Shut()
{
    for (C_RJTabButton*& tab : m_tabs) {
        delete tab;
        tab = nullptr;
    }
    return true;
}

void C_Panel_TabBar::SetTabsEnabled(bool on)
{
    // Making a checkable button checkable again keeps its check: clear it.
    for (C_RJTabButton* tab : m_tabs) {
        tab->setChecked(false);
        tab->setCheckable(on);
        tab->setEnabled(on);
    }
}

int C_Panel_TabBar::TakeClickedTab()
{
    for (int index = 0; index < TAB_COUNT; ++index) {
        C_RJTabButton* tab = m_tabs[std::size_t(index)];
        // isHidden looks at the button's own flag, so a tab counts as shown even while the bar
        // itself is not visible.
        if (tab->isHidden())
            continue;
        if (tab->isChecked() && tab->isEnabled())
            return index;
        tab->clearFocus();
    }
    return -1;
}

// The save page has its say before the page switches: a running size
// calculation stops and unsaved changes are kept or dropped.
void C_Panel_TabBar::OnTabBarClicked()
{
    const int tab = TakeClickedTab();
    // With no tab found, the behaviour is not even fetched, and the one null test below covers
    // both cases.
    const C_RJBehavior* behavior = tab >= 0 ? GetBackGUI()->GetBehavior() : nullptr;
    if (!behavior)
        return;
    if (auto* save = dynamic_cast<C_Behavior_Save*>(behavior->GetController(CONTROLLER_SAVE)))
        save->LeavingPage();
    if (auto* controller = dynamic_cast<C_Behavior_TabBar*>(behavior->GetController(CONTROLLER_TAB_BAR)))
        controller->OnButtonClicked(tab);
}

void C_Panel_TabBar::leaveEvent(QEvent* event)
{
    event->ignore();
    for (C_RJTabButton* tab : m_tabs) {
        // The same test as in TakeClickedTab, so a tab that is checked and enabled keeps its
        // focus.
        if (!tab->isHidden() && !(tab->isChecked() && tab->isEnabled()))
            tab->clearFocus();
    }
}

namespace {

struct S_TabPlace {
    E_RJTab tab;
    const char* caption;
    QRect geometry;
};

// Listed from left to right, not in enum order; each entry names its tab. Captions are only marked
// for translation here and looked up in Translate, so a change of language reaches them.
const S_TabPlace kTabPlaces[] = {
    {TAB_HOME, QT_TRANSLATE_NOOP("RJT", "ACCUEIL"), QRect(15, 12, 82, 21)},
    {TAB_HISTORY, QT_TRANSLATE_NOOP("RJT", "HISTORIQUE"), QRect(97, 12, 98, 21)},
    {TAB_SAVE, QT_TRANSLATE_NOOP("RJT", "SAUVEGARDE"), QRect(196, 12, 107, 21)},
    {TAB_DATA, QT_TRANSLATE_NOOP("RJT", "DONNEES"), QRect(304, 12, 83, 21)},
    {TAB_CONFIG, QT_TRANSLATE_NOOP("RJT", "CONFIGURATION"), QRect(388, 12, 123, 21)},
};

} // namespace

bool C_Panel_TabBar_QUELTA::Init()
{
    // Creates the buttons that the lines below place and name.
    C_Panel_TabBar::Init();
    resize(760, 33);
    GetBackGUI()->GetLook()->SetSkinBackground(this, SKIN_TAB);
    SetTitle(QString());
    for (const S_TabPlace& place : kTabPlaces)
        m_tabs[place.tab]->setGeometry(place.geometry);
    Translate();
    // These two have no entry in kTabPlaces; being hidden, they are also skipped by
    // TakeClickedTab.
    m_tabs[TAB_DELETE]->hide();
    m_tabs[TAB_RESTORE]->hide();
    return true;
}

void C_Panel_TabBar_QUELTA::Translate()
{
    for (const S_TabPlace& place : kTabPlaces)
        m_tabs[place.tab]->setText(RJT::tr(place.caption));
}

void C_Panel_TabBar_QUELTA::ShowPageTabs()
{
    for (E_RJTab tab : {TAB_HOME, TAB_SAVE, TAB_DATA, TAB_HISTORY, TAB_CONFIG})
        m_tabs[tab]->show();
}
