/*
 * Supplies the common base of the page controllers and the factory that turns an enum value into a
 * concrete controller. The base's Init and Shut succeed without doing anything, so a page
 * overrides them only when it has something to connect or undo.
 */
#include "gui/PageController.h"

#include "gui/Behavior.h"
#include "gui/BehaviorAdvancedSelection.h"
#include "gui/BehaviorConfig.h"
#include "gui/BehaviorData.h"
#include "gui/BehaviorHistory.h"
#include "gui/BehaviorHome.h"
#include "gui/BehaviorRestore.h"
#include "gui/BehaviorSave.h"
#include "gui/BehaviorTabBar.h"

// As QObject parent, the behaviour also deletes a controller still alive when it is destroyed
// itself.
C_RJPageController::C_RJPageController(C_RJBehavior* behavior) : QObject(behavior), m_behavior(behavior) {}

bool C_RJPageController::Init()
{
    return true;
}

bool C_RJPageController::Shut()
{
    return true;
}

C_RJPageController* NewPageController(E_RJPageController which, C_RJBehavior* behavior)
{
    switch (which) {
    case CONTROLLER_HISTORY:
        return new C_Behavior_History(behavior);
    case CONTROLLER_TAB_BAR:
        return new C_Behavior_TabBar(behavior);
    case CONTROLLER_HOME:
        return new C_RJBehavior_Home(behavior);
    case CONTROLLER_SAVE:
        return new C_Behavior_Save(behavior);
    case CONTROLLER_ADVANCED_SELECTION:
        return new C_Behavior_AdvancedSelection(behavior);
    case CONTROLLER_RESTORE:
        return new C_Behavior_Restore(behavior);
    case CONTROLLER_DELETE:
        return new C_Behavior_Delete(behavior);
    case CONTROLLER_DATA:
        return new C_Behavior_Data(behavior);
    case CONTROLLER_CONFIG:
        return new C_Behavior_Config(behavior);
    // PAGE_CONTROLLER_COUNT and values outside the enum end here.
    default:
        return nullptr;
    }
}
