#pragma once

#include "gui/PageController.h"

// The data page's controller: its two tabs ask the core for the listing
// before the restore or delete page opens; the delete tab first asks for the
// GUI's password when one is set.
class C_Behavior_Data : public C_RJPageController {
    Q_OBJECT
public:
    using C_RJPageController::C_RJPageController;

    // Connects "RESTAURATION" and "NETTOYAGE".
    bool Init() override;

public slots:
    void onTabRestoreClicked();
    void onTabDeleteClicked();
};
