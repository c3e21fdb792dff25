#include "gui/BehaviorHistory.h"

#include "base/Log.h"
#include "gui/BackGUI.h"
#include "gui/Systray.h"

namespace {

constexpr int kTrayIdle = 0;
constexpr int kTrayReadingJournal = 5;

} // namespace

void C_Behavior_History::DisplayLog(QTreeWidgetItem*, QTreeWidgetItem*)
{
    LogText(2, QStringLiteral("C_Behavior_History::DisplayLog()"));
    C_RJSystray* tray = GetBackGUI()->GetTray();
    if (!tray)
        return;
    tray->SetState(kTrayReadingJournal);
    tray->SetState(kTrayIdle);
}
