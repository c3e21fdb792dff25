#pragma once

#include "gui/PageController.h"

// The tab bar's controller: a clicked tab switches the page.
class C_Behavior_TabBar : public C_RJPageController {
public:
    using C_RJPageController::C_RJPageController;

    // Called by the tab bar once its click is settled. Tabs 4 and 5 are
    // never shown and do nothing, as do numbers past the last tab.
    void OnButtonClicked(int tab);
};
