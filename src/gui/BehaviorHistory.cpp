#include "gui/BehaviorHistory.h"

#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/Systray.h"

void C_Behavior_History::DisplayLog(QTreeWidgetItem*, QTreeWidgetItem*)
{
    LogText(2, QStringLiteral("C_Behavior_History::DisplayLog()"));
    C_RJSystray* tray = GetBackGUI()->GetTray();
    if (!tray)
        return;
    tray->SetState(C_RJSystray::STATE_READING_JOURNAL);
    tray->SetState(C_RJSystray::STATE_IDLE);
}
