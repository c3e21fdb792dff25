#pragma once

#include <QObject>

class C_RJBehavior;

// The controllers of the pages, in the order the behaviour creates and
// connects them. Each is a Qt object without a window, a child of the behaviour.
enum E_RJPageController {
    CONTROLLER_HISTORY,
    CONTROLLER_TAB_BAR,
    CONTROLLER_HOME,
    CONTROLLER_SAVE,
    CONTROLLER_ADVANCED_SELECTION,
    CONTROLLER_RESTORE,
    CONTROLLER_DELETE,
    CONTROLLER_DATA,
    CONTROLLER_CONFIG,
    PAGE_CONTROLLER_COUNT
};

// Base of the page controllers. A controller keeps no copy of any setting: it
// reads the GUI module's stores, shows boxes and sends commands through the
// behaviour.
class C_RJPageController : public QObject {
public:
    explicit C_RJPageController(C_RJBehavior* behavior);

    // Connects the page's widgets to the controller's slots once the look
    // and the behaviour exist; true when every connection holds.
    virtual bool Init();
    // Undoes what Init did before the behaviour deletes the controller.
    virtual bool Shut();

protected:
    C_RJBehavior* Behavior() const { return m_behavior; }

private:
    C_RJBehavior* m_behavior;
};

// Makes the controller of one page, or null while that page has none.
using PageControllerFactory = C_RJPageController* (*)(E_RJPageController which, C_RJBehavior* behavior);
C_RJPageController* NewPageController(E_RJPageController which, C_RJBehavior* behavior);
