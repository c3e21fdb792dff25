/*
 * Switches pages by setting one state per tab, after emptying the restore and delete trees. The
 * clearing runs for every tab number, even one the switch ignores. History and configuration also
 * refresh what they show: history after its state change, configuration before it.
 */
#include "gui/BehaviorTabBar.h"

#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/PanelTabBar.h"
#include "gui/StateManager.h"
#include "gui/pages/PanDelete.h"
#include "gui/pages/PanHistory.h"
#include "gui/pages/PanRestore.h"
#include "gui/trees/LogsTree.h"
#include "gui/trees/RestoreTree.h"

void C_Behavior_TabBar::OnButtonClicked(int tab)
{
    LogText(2, QStringLiteral("C_Behavior_TabBar::OnButtonClicked() : %1").arg(tab));
    C_RJBackGUI* gui = GetBackGUI();
    C_RJStateManager* states = gui->GetStateManager();
    // The stored-data trees are built again from the listing each time their page opens.
    if (auto* restore = dynamic_cast<C_Panel_Content_PanRestore*>(gui->GetPanel(PANEL_RESTORE)))
        restore->TreePan()->Tree()->Clear();
    // A panel that is absent or of another type gives a null cast and is passed over.
    if (auto* remove = dynamic_cast<C_Panel_Content_PanDelete*>(gui->GetPanel(PANEL_DELETE)))
        remove->TreePan()->Tree()->Clear();
    switch (tab) {
    case TAB_HOME:
        states->SetState(C_RJStateManager::STATE_HOME, true);
        break;
    case TAB_HISTORY:
        states->SetState(C_RJStateManager::STATE_HISTORY, true);
        // The page may be null even after the state change; then there is no list to refresh.
        if (C_Panel_Content_PanHistory* page = GetHistoryPage())
            page->WestPan()->OperationsList()->Refresh();
        break;
    case TAB_SAVE:
        states->SetState(C_RJStateManager::STATE_SAVE, true);
        break;
    case TAB_DATA:
        states->SetState(C_RJStateManager::STATE_DATA, true);
        break;
    case TAB_CONFIG:
        // Until the GUI is ready the page still opens, but its summary and settings are not
        // refreshed.
        if (gui->IsReady()) {
            gui->GetLook()->ShowSelectionSummary();
            gui->GetLook()->RefreshSettings();
        }
        states->SetState(C_RJStateManager::STATE_CONFIG, true);
        break;
    default:
        break;
    }
}
