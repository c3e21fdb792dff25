/*
 * Turns state numbers into changes of the main window's widgets. Init caches the panels and pages,
 * and the other methods that touch widgets rely on it having run. SetState is the central path: it
 * writes out the footer's pending record, runs the action for on or off, and records the flag
 * last. Page states go through ClearPageFlags and SwitchPage, so at most one of the seven page
 * flags is set, while the busy modes lock the tabs and change the animation and the tray icon.
 */
#include "gui/StateManager.h"

#include "base/Log.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/BehaviorSave.h"
#include "gui/PanelContent.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/Systray.h"
#include "gui/kit/AnimatedLabel.h"
#include "gui/kit/Button.h"
#include "gui/kit/SkinButtons.h"
#include "base/Shortcuts.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanDelete.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeFreeSpace.h"
#include "gui/pages/PanHomeHtml.h"
#include "gui/pages/PanHomeInfo.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "gui/pages/PanRestore.h"
#include "gui/trees/RestoreTree.h"

#include <QCheckBox>
#include <QLabel>

namespace {

constexpr int kBusyAnimation = 1;
constexpr int kStillAnimation = 0;

} // namespace

bool C_RJStateManager::Init()
{
    m_mainPanel = GetBackGUI()->GetLook()->MainPanel();
    m_header = m_mainPanel->Header();
    m_tabBar = m_mainPanel->TabBar();
    m_content = m_mainPanel->Content();
    m_footer = m_mainPanel->Footer();
    // The casts give null for a page of another type, and the later methods use these three
    // pointers unchecked, so the look must have built its pages before Init.
    m_home = dynamic_cast<C_Panel_Content_PanHome_QUELTA*>(m_content->Page(PAGE_HOME));
    m_restore = dynamic_cast<C_Panel_Content_PanRestore*>(m_content->Page(PAGE_RESTORE));
    m_delete = dynamic_cast<C_Panel_Content_PanDelete*>(m_content->Page(PAGE_DELETE));
    return true;
}

bool C_RJStateManager::IsOn(int state) const
{
    return state >= 0 && state < STATE_COUNT && m_flags[std::size_t(state)];
}

void C_RJStateManager::SwitchPage(int page, int tab)
{
    // Disabling the current tab keeps it from being clicked again. It is not checked here: the
    // home, delete and restore states do that themselves.
    m_tabBar->Tab(tab)->setEnabled(false);
    for (int index = 0; index < PAGE_COUNT; ++index) {
        if (index != page)
            m_content->Page(index)->hide();
    }
    for (int index = 0; index < TAB_COUNT; ++index) {
        if (index == tab)
            continue;
        // This enables the other tabs one by one, so a state that locks the tabs must do so after
        // switching the page.
        m_tabBar->Tab(index)->setEnabled(true);
        m_tabBar->Tab(index)->setChecked(false);
    }
    m_content->Page(page)->show();
}

// Covers just the states that stand for a page. The others keep their flags:
// STATE_DELETE_PASSWORD, once on, stays on through a page change until it is set off.
void C_RJStateManager::ClearPageFlags()
{
    for (int state :
         {STATE_HOME, STATE_HISTORY, STATE_SAVE, STATE_CONFIG, STATE_DELETE, STATE_RESTORE, STATE_DATA})
        m_flags[std::size_t(state)] = false;
}

void C_RJStateManager::ShowPage(int page, int tab)
{
    ClearPageFlags();
    SwitchPage(page, tab);
}

C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* C_RJStateManager::ManualBackupPane() const
{
    return m_home->MenuPan()->ManualBackupPan();
}

// The restore and stop buttons swap places: exactly one of them is made visible, the restore
// button when on is true.
void C_RJStateManager::SetRestoreControlsEnabled(bool on)
{
    C_Panel_Content_PanRestore_MenuPan* menu = m_restore->MenuPan();
    menu->RestoreButton()->setEnabled(on);
    menu->RestoreButton()->setVisible(on);
    menu->StopButton()->setVisible(!on);
    menu->OptionPan()->SetControlsEnabled(on);
    m_restore->TreePan()->Tree()->setEnabled(on);
}

void C_RJStateManager::SetTray(int state)
{
    // There may be no tray icon; the state is then simply not shown.
    if (C_RJSystray* tray = GetBackGUI()->GetTray())
        tray->SetState(state);
}

// The busy animation starts only when it is not already running, so that
// it does not jump back to its first frame.
void C_RJStateManager::PlayBusy(bool on)
{
    C_RJAnimatedLabel* animation = m_footer->BusyAnimation();
    if (!on)
        animation->Play(kStillAnimation);
    else if (animation->CurrentAnimation() != kBusyAnimation)
        animation->Play(kBusyAnimation);
}

QString C_RJStateManager::RestoreSummary(qint64 size, qint64 files)
{
    return RJT::tr("L'espace distant contient ") + QLatin1Char(' ')
           + FormatByteSize(size, GetBackGUI()->GetDisplayLabels()) + QStringLiteral(" (") + QString::number(files)
           + QLatin1Char(' ') + RJT::tr("fichiers") + QLatin1Char(')');
}

void C_RJStateManager::SetState(int state, bool on)
{
    if (state < 0 || state >= STATE_COUNT) {
        LogText(1, QStringLiteral("-Error-C_RJStateManager::SetState() > no state %1").arg(state));
        return;
    }
    LogText(2, QStringLiteral("C_RJStateManager::SetState(%1, %2)").arg(state).arg(on ? 1 : 0));
    C_RJBackLook* look = GetBackGUI()->GetLook();
    // The states read and write the footer's widgets: its pending record first.
    look->FlushFooter();

    // Switching off undoes the widgets for three states; for the rest it clears the flag and
    // leaves the window as it is. The page flags are not touched, so the page in view stays.
    if (!on) {
        switch (state) {
        case STATE_RESTORING:
            // A restore that has ended is no longer asked for either, even if the request's flag
            // was set again meanwhile.
            m_flags[STATE_RESTORE_ASKED] = false;
            look->ShowFooterProgress(false);
            SetRestoreControlsEnabled(true);
            m_tabBar->SetTabsEnabled(true);
            PlayBusy(false);
            SetTray(C_RJSystray::STATE_IDLE);
            break;
        case STATE_BACKING_UP: {
            C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* pane = ManualBackupPane();
            pane->StopButton()->hide();
            // Also undoes STATE_MANUAL_BACKUP, whose own switching off clears nothing but its
            // flag: the box, the start button and the tabs it disabled are enabled again here.
            pane->SwitchOffBox()->setEnabled(true);
            pane->StartButton()->setEnabled(true);
            pane->StartButton()->show();
            // Switching the state on does not show the progress display, but it is hidden here in
            // case it was shown during the backup.
            look->ShowFooterProgress(false);
            m_tabBar->SetTabsEnabled(true);
            PlayBusy(false);
            SetTray(C_RJSystray::STATE_IDLE);
            break;
        }
        case STATE_FOOTER_BUSY:
            PlayBusy(false);
            break;
        default:
            break;
        }
        m_flags[std::size_t(state)] = false;
        return;
    }

    switch (state) {
    case STATE_HOME:
        m_tabBar->Tab(TAB_HOME)->setChecked(true);
        // The home flag is cleared here with the others and set again at the end of SetState.
        ClearPageFlags();
        m_tabBar->ShowPageTabs();
        m_home->MenuPan()->InfoPan()->show();
        m_home->MenuPan()->ManualBackupPan()->show();
        m_home->HtmlPan()->FreeSpacePan()->show();
        SwitchPage(PAGE_HOME, TAB_HOME);
        break;
    case STATE_HISTORY:
        ShowPage(PAGE_HISTORY, TAB_HISTORY);
        break;
    case STATE_SAVE:
        ClearPageFlags();
        // Written out instead of calling ShowPage, so that the running calculation is stopped
        // before the save page appears.
        if (C_RJBehavior* behavior = GetBackGUI()->GetBehavior())
            StopRunningCalculation(behavior);
        SwitchPage(PAGE_SAVE, TAB_SAVE);
        break;
    case STATE_CONFIG:
        // With a stored password the page is switched to its password input before it is shown,
        // not after.
        if (!GetBackGUI()->GetGuiStore().Get(QStringLiteral("password")).isEmpty()) {
            if (auto* config = dynamic_cast<C_Panel_Content_PanConfig*>(m_content->Page(PAGE_CONFIG)))
                config->ShowPasswordInput();
        }
        ShowPage(PAGE_CONFIG, TAB_CONFIG);
        break;
    case STATE_DELETE:
    case STATE_RESTORE: {
        const bool restore = state == STATE_RESTORE;
        const E_RJTab tab = restore ? TAB_RESTORE : TAB_DELETE;
        // Takes back the code input that STATE_DELETE_PASSWORD may have left open on the same
        // page.
        if (!restore)
            m_delete->MenuPan()->ShowDeleteCode(false);
        ShowPage(restore ? PAGE_RESTORE : PAGE_DELETE, tab);
        // The tree is filled right here on the GUI thread, so the tabs stay locked and the tray
        // shows work until populate returns. The lock has to follow ShowPage, which enables the
        // other tabs.
        m_tabBar->SetTabsEnabled(false);
        SetTray(C_RJSystray::STATE_WORKING);
        m_footer->StatusLine1()->clear();
        m_footer->StatusLine2()->clear();
        const QString listing = GetUserDataPath() + QStringLiteral("listvault");
        if (restore) {
            QLabel* summary = m_restore->TreePan()->InfoLabel();
            // Cleared first so that the totals of an earlier listing do not stand beside a tree
            // being filled. The new totals are read from the tree and are valid only after
            // populate.
            summary->clear();
            C_RJRestoreTree* tree = m_restore->TreePan()->Tree();
            tree->populate(listing);
            summary->setText(RestoreSummary(tree->totalSize, tree->entryCount));
            m_restore->TreePan()->ShowUnreadable(tree->unreadableCount);
        } else {
            m_delete->TreePan()->Tree()->populate(listing);
        }
        m_tabBar->SetTabsEnabled(true);
        m_tabBar->Tab(tab)->setChecked(true);
        // Repeats what SwitchPage did, because the tabs have been enabled as a whole since then.
        m_tabBar->Tab(tab)->setEnabled(false);
        SetTray(C_RJSystray::STATE_IDLE);
        break;
    }
    case STATE_DELETE_PASSWORD:
        m_delete->MenuPan()->ShowDeleteCode(true);
        ShowPage(PAGE_DELETE, TAB_DELETE);
        break;
    case STATE_DATA:
        ShowPage(PAGE_DATA, TAB_DATA);
        break;
    case STATE_DELETE_ASKED:
        ShowPage(PAGE_DELETE, TAB_DELETE);
        // Switching this state off clears just the flag; the tray icon goes on showing work until
        // another state's action changes it.
        SetTray(C_RJSystray::STATE_WORKING);
        break;
    case STATE_RESTORING:
        // The request has become a running restore, so the two flags are not both on from here.
        m_flags[STATE_RESTORE_ASKED] = false;
        SetRestoreControlsEnabled(false);
        look->ShowFooterProgress(true);
        m_tabBar->SetTabsEnabled(false);
        PlayBusy(true);
        SetTray(C_RJSystray::STATE_WORKING);
        break;
    case STATE_RESTORE_ASKED:
        ShowPage(PAGE_RESTORE, TAB_RESTORE);
        SetTray(C_RJSystray::STATE_WORKING);
        break;
    case STATE_BACKING_UP:
        // Must come first: it brings up the page with the backup pane and enables the other tabs,
        // which would work against the lock below. Afterwards both STATE_HOME and STATE_BACKING_UP
        // are on.
        SetState(STATE_HOME, true);
        ManualBackupPane()->StartButton()->hide();
        ManualBackupPane()->StopButton()->show();
        m_tabBar->SetTabsEnabled(false);
        PlayBusy(true);
        SetTray(C_RJSystray::STATE_MANUAL_BACKUP);
        break;
    case STATE_MANUAL_BACKUP:
        ManualBackupPane()->SwitchOffBox()->setEnabled(false);
        ManualBackupPane()->StartButton()->setEnabled(false);
        m_tabBar->SetTabsEnabled(false);
        SetTray(C_RJSystray::STATE_MANUAL_BACKUP);
        break;
    case STATE_ADVANCED_SHOWN:
        look->AdvancedSelection()->show();
        // The main panel is blocked while the selection is open. Only STATE_ADVANCED_CLOSED
        // switched on releases it here; switching STATE_ADVANCED_SHOWN off changes no widget.
        m_mainPanel->setEnabled(false);
        break;
    case STATE_ADVANCED_CLOSED:
        look->AdvancedSelection()->hide();
        m_mainPanel->setEnabled(true);
        break;
    case STATE_FOOTER_BUSY:
        PlayBusy(true);
        break;
    // STATE_DELETING and the numbers 14, 15 and 19, which have no name, have no action and are
    // just recorded.
    default:
        break;
    }
    // Must stay after the switch: the page states clear all page flags on their way, which would
    // wipe out a flag set earlier.
    m_flags[std::size_t(state)] = true;
}
