#pragma once

#include "app/Module.h"
#include "base/ConfigFile.h"
#include "base/DisplayLabels.h"

#include <QMainWindow>

class C_RJBehavior;
class I_RJConnect;
class I_RJConnectConfig;
class QApplication;

namespace plat {
class WindowMessages;
}

// The GUI half of the program: the main window and the GUI module. It pins
// the first user's folders in "bdat.lhc", keeps its own enciphered settings,
// and shows itself or quits on the window messages of a later start.
class C_RJBackGUI : public QMainWindow, public I_RJModule {
public:
    explicit C_RJBackGUI(QApplication* app);
    ~C_RJBackGUI() override;

    bool ModuleInit(C_RJLaunchEvent* event) override;
    int ModuleRun() override;
    bool ModuleShut() override;

    // The GUI's current link configuration; the entry point swaps it with the core's.
    static I_RJConnectConfig* GetConnectConfig();
    static void SetConnectConfig(I_RJConnectConfig* config);

    // Once the core has answered at start: "hidden_gui" = "1" keeps the window
    // hidden, anything else shows it in front.
    void ShowAtStart();
    // Ends the event loop with 0.
    void Quit();

    bool IsReady() const { return m_initialised; }
    bool IsShownAtStart() const { return m_shownAtStart; }
    C_RJBehavior* GetBehavior() const { return m_behavior; }
    I_RJConnect* GetLink() const { return m_link; }
    C_RJConfigFile& GetCoreStore() { return m_coreStore; }
    C_RJConfigFile& GetGuiStore() { return m_guiStore; }
    C_RJDisplayLabels& GetDisplayLabels() { return m_labels; }

private:
    void PinUserFolders();
    void OnWindowMessage(int code);

    C_RJBehavior* m_behavior = nullptr;
    I_RJConnectConfig* m_linkConfig = nullptr;
    I_RJConnect* m_link = nullptr;
    C_RJConfigFile m_coreStore;   // read for display only, never saved here
    C_RJConfigFile m_guiStore;
    bool m_initialised = false;
    C_RJDisplayLabels m_labels;
    bool m_shownAtStart = false;
    QApplication* m_app;
    C_RJLaunchEvent* m_launchEvent = nullptr;   // not owned
    plat::WindowMessages* m_windowMessages;
};

C_RJBackGUI* GetBackGUI();
