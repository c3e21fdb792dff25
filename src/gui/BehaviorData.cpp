/*
 * Connects the data page's two tab buttons and turns their clicks into requests to the core. A
 * restore click sends its request at once. A delete click does so only when no password is stored;
 * otherwise it sets STATE_DELETE_PASSWORD and leaves the request to
 * C_Behavior_Delete::DeleteCodeClicked.
 */
#include "gui/BehaviorData.h"

#include "base/CommandIds.h"
#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/Behavior.h"
#include "gui/StateManager.h"
#include "gui/kit/Button.h"
#include "gui/pages/PanData.h"

bool C_Behavior_Data::Init()
{
    auto* page = dynamic_cast<C_Panel_Content_PanData*>(GetBackGUI()->GetPanel(PANEL_DATA));
    if (!page)
        return false;
    const bool restore = bool(connect(page->MenuPan()->RestoreTabButton(), &QPushButton::clicked, this,
                                      &C_Behavior_Data::onTabRestoreClicked));
    // Both connections are made before their results are joined, so a failure of the first does
    // not leave the second unmade.
    const bool remove = bool(
        connect(page->MenuPan()->DeleteTabButton(), &QPushButton::clicked, this, &C_Behavior_Data::onTabDeleteClicked));
    return restore && remove;
}

void C_Behavior_Data::onTabRestoreClicked()
{
    LogText(2, QStringLiteral("C_Behavior_Data::onTabRestoreClicked()"));
    Behavior()->SendId(CMD_REQUEST_RESTORE);
}

// The stored password is a hash: empty still means none is set.
void C_Behavior_Data::onTabDeleteClicked()
{
    LogText(2, QStringLiteral("C_Behavior_Data::onTabDeleteClicked()"));
    C_RJBackGUI* gui = GetBackGUI();
    if (gui->GetGuiStore().Get(QStringLiteral("password")).isEmpty())
        Behavior()->SendId(CMD_REQUEST_DELETE);
    else
        gui->GetStateManager()->SetState(C_RJStateManager::STATE_DELETE_PASSWORD, true);
}
