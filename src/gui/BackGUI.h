#pragma once

#include "app/Module.h"
#include "base/ConfigFile.h"
#include "base/DisplayLabels.h"
#include "gui/ProgramSkin.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>

class C_RJBackLook;
class C_RJBehavior;
class C_RJPanel;
class C_RJStateManager;
class C_RJStyleCrypt;
class C_RJSystray;
class RJT;
class I_RJConnect;
class I_RJConnectConfig;
class QApplication;
class QSplashScreen;

namespace plat {
class EndSignals;
class WindowMessages;
}

// The panels other parts of the GUI reach directly, numbered from 1: the
// pages, the footer and the configuration page's forms in creation order.
enum E_RJPanelNumber {
    PANEL_HISTORY = 1,
    PANEL_HOME,
    PANEL_SAVE,
    PANEL_CONFIG,
    PANEL_DELETE,
    PANEL_RESTORE,
    PANEL_DATA,
    PANEL_FOOTER,
    PANEL_FORM_GENERAL,
    PANEL_FORM_VERSIONS,
    PANEL_FORM_PLANNING,
    PANEL_FORM_PASSWORD,
    PANEL_FORM_EMAIL,
    PANEL_FORM_REPORTS,
    PANEL_FORM_TMP_FOLDER,
    PANEL_FORM_ADVANCED,
    PANEL_FORM_PASSWORD_GATE,
    PANEL_COUNT = PANEL_FORM_PASSWORD_GATE
};

// The GUI half of the program: the main window and the GUI module. It pins
// the first user's folders in "bdat.lhc", keeps its own enciphered settings
// (taking over the previous version's at the first start), builds the
// behaviour and its link end to the core, and shows itself or quits on the
// window messages of a later start. Everything here runs on the GUI thread.
class C_RJBackGUI : public QMainWindow, public I_RJModule {
public:
    // The main window's size, and the least it may be.
    static constexpr int WINDOW_WIDTH = 760;
    static constexpr int WINDOW_HEIGHT = 603;
    static constexpr int kTextStyleCount = kProgramTextStyleCount;

    explicit C_RJBackGUI(QApplication* app);
    ~C_RJBackGUI() override;

    // Always true: a part that failed to load shows the fatal box and the
    // start goes on.
    bool ModuleInit(C_RJLaunchEvent* event) override;
    int ModuleRun() override;
    bool ModuleShut() override;

    // The GUI's current link configuration; the entry point swaps it with the core's.
    static I_RJConnectConfig* GetConnectConfig();
    static void SetConnectConfig(I_RJConnectConfig* config);

    // Once the core has answered at start: "hidden_gui" = "1" keeps the window
    // hidden (shown all the same when there is no notification area to bring
    // it back from), anything else shows it in front.
    void ShowAtStart();
    // Ends the event loop with 0, once a running backup was asked to stop
    // as its stop button would (keeping what was sent once the transfer
    // began). The tray's "Quitter", the close button's question, the quit
    // message and SIGTERM, SIGINT and SIGHUP all end here. Closing windows
    // never ends it.
    void Quit();
    // The box that tells the user a part of the program did not load.
    void FatalLoadError();

    bool IsReady() const { return m_initialised; }
    bool IsShownAtStart() const { return m_shownAtStart; }
    C_RJBackLook* GetLook() const { return m_look; }
    C_RJBehavior* GetBehavior() const { return m_behavior; }
    C_RJStateManager* GetStateManager() const { return m_stateManager; }
    I_RJConnect* GetLink() const { return m_link; }
    C_RJConfigFile& GetCoreStore() { return m_coreStore; }
    C_RJConfigFile& GetGuiStore() { return m_guiStore; }
    C_RJDisplayLabels& GetDisplayLabels() { return m_labels; }
    const TextStyle& GetTextStyle(int index) const { return m_textStyles.at(size_t(index)); }
    const TextStyle* GetTextStyles() const { return m_textStyles.data(); }
    C_RJStyleCrypt* GetStyle() const { return m_style; }
    C_RJSystray* GetTray() const { return m_tray; }
    RJT* GetTranslator() const { return m_translator; }
    QSplashScreen* GetSplash() const { return m_splash; }
    // A registered panel by its number (E_RJPanelNumber); null outside 1 to
    // PANEL_COUNT and while the look has not built it.
    C_RJPanel* GetPanel(int number) const;

    // Whether the desktop has a notification area to hide the window into.
    static bool IsTrayAvailable();

    // Test seams. The fatal box's stand-in gets its caption and text (an empty
    // function restores the real box); the notification area's presence
    // (nullopt asks the desktop again); the TCP link's port, for a launch
    // code other than in-process (0 restores the default).
    using FatalBoxHook = std::function<void(const QString& caption, const QString& text)>;
    static void SetFatalBoxHook(FatalBoxHook hook);
    static void SetTrayAvailableForTests(std::optional<bool> available);
    static void SetTcpPortForTests(quint16 port);

    // Where the skin pictures are read: the program's resources, or a folder
    // on disk that a test set (ending with '/'; "" restores the resources).
    static QString SkinFolder();
    static void SetSkinFolderForTests(const QString& folder);

private:
    void PinUserFolders();
    void LoadStores();
    void ShowSplash();
    bool InstallStyle();
    void InstallTranslator();
    bool CreateTray();
    bool LoadWindowIcon();
    void PlaceWindow();
    void BuildLink(bool inProcess);
    void FillPanelRegistry();
    void SetConfigMenuIcons();
    void PlaceConfigPage();
    void OnWindowMessage(int code);
    void OnEndSignal(int signal);

    C_RJTextStyles m_textStyles;
    C_RJStyleCrypt* m_style = nullptr;   // owned by the application once set
    C_RJBackLook* m_look = nullptr;
    C_RJBehavior* m_behavior = nullptr;
    RJT* m_translator = nullptr;
    I_RJConnectConfig* m_linkConfig = nullptr;
    I_RJConnect* m_link = nullptr;
    C_RJStateManager* m_stateManager = nullptr;
    C_RJConfigFile m_coreStore;   // read for display only, never saved here
    C_RJConfigFile m_guiStore;
    bool m_initialised = false;
    std::array<C_RJPanel*, PANEL_COUNT> m_panels{};   // not owned: the look's panel tree holds them
    C_RJSystray* m_tray = nullptr;
    C_RJDisplayLabels m_labels;
    bool m_shownAtStart = false;
    QApplication* m_app;
    C_RJLaunchEvent* m_launchEvent = nullptr;   // not owned
    QSplashScreen* m_splash = nullptr;
    plat::WindowMessages* m_windowMessages;
    plat::EndSignals* m_endSignals;
};

C_RJBackGUI* GetBackGUI();

// Runs what is already queued (the splash repaints) without taking the
// user's input: no click reaches a window still being built.
void LetEventsRun();
