/*
 * Links the history page's operations list to its journal view: a change of the current row has
 * the journal shown again, between two changes of the tray icon's state.
 */
#include "gui/BehaviorHistory.h"

#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/Systray.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanHistory.h"
#include "gui/trees/LogTree.h"
#include "gui/trees/LogsTree.h"

bool C_Behavior_History::Init()
{
    C_Panel_Content_PanHistory* page = GetHistoryPage();
    if (!page)
        return false;
    return bool(connect(page->WestPan()->OperationsList(), &QTreeWidget::currentItemChanged, this,
                        &C_Behavior_History::DisplayLog));
}

void C_Behavior_History::DisplayLog(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    LogText(2, QStringLiteral("C_Behavior_History::DisplayLog()"));
    C_RJBackGUI* gui = GetBackGUI();
    C_RJSystray* tray = gui->GetTray();
    if (tray)
        tray->SetState(C_RJSystray::STATE_READING_JOURNAL);
    if (C_Panel_Content_PanHistory* page = GetHistoryPage()) {
        const C_RJDisplayLabels labels = gui->GetDisplayLabels();
        ShowJournal(current, page->OperationDescPan()->SummaryLabel(), page->CenterPan()->EntriesList(), labels);
    }
    // Reached with or without a page, so a missing page does not leave the icon in the reading
    // state.
    if (tray)
        tray->SetState(C_RJSystray::STATE_IDLE);
}
