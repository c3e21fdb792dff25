#pragma once

#include "gui/PageController.h"

// The configuration page's controller. On each "Valider" it reads the form's
// widgets, checks them, keeps what is the GUI's in the GUI store (display
// options, start at logon, the page's password as a salted hash) and sends
// what is the core's. Proxy settings go out only after a connection test that
// runs on a client of its own, so the running program's network settings stay
// as they are.
class C_Behavior_Config : public C_RJPageController {
    Q_OBJECT
public:
    using C_RJPageController::C_RJPageController;

    // Applies the stored start-at-logon choice, then connects the twelve
    // buttons; true when every connection holds.
    bool Init() override;
    bool Shut() override;

public slots:
    void onAdvancedValidationClicked();
    void planifClicked();
    void versionClicked();
    void generalClicked();
    void newPassClicked();
    void delPassClicked();
    void updPassClicked();
    void inputPassClicked();
    void tmpDirClicked();
    void repportClicked();
    void emailClicked();
    // One request for the service's test page with the proxy typed in the
    // advanced form; true when it answered the test word. A failure is
    // always shown, a success only when asked.
    bool testConnectClicked(bool showSuccess);
    void testConnectClicked();
};
