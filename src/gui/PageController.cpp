#include "gui/PageController.h"

#include "gui/Behavior.h"

C_RJPageController::C_RJPageController(C_RJBehavior* behavior) : QObject(behavior), m_behavior(behavior) {}

bool C_RJPageController::Init()
{
    return true;
}

bool C_RJPageController::Shut()
{
    return true;
}

C_RJPageController* NewPageController(E_RJPageController, C_RJBehavior*)
{
    // No page has a controller of its own yet.
    return nullptr;
}
