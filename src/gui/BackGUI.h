#pragma once

#include "app/Module.h"
#include "base/ConfigFile.h"
#include "base/DisplayLabels.h"
#include "gui/ProgramSkin.h"

#include <QMainWindow>

#include <array>
#include <functional>

class C_RJBehavior;
class C_RJStyleCrypt;
class I_RJConnect;
class I_RJConnectConfig;
class QApplication;
class QSplashScreen;

namespace plat {
class WindowMessages;
}

// The GUI half of the program: the main window and the GUI module. It pins
// the first user's folders in "bdat.lhc", keeps its own enciphered settings,
// and shows itself or quits on the window messages of a later start.
class C_RJBackGUI : public QMainWindow, public I_RJModule {
public:
    static constexpr int kTextStyleCount = kProgramTextStyleCount;
    // Shows the start-up failure box: (caption, text).
    using FatalBoxHook = std::function<void(const QString&, const QString&)>;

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
    // The box that asks to reinstall when a part of the GUI did not load; the
    // start goes on after it.
    void FatalLoadError();
    // Replaces the box (tests count its calls); null restores the message box.
    static void SetFatalBoxHook(FatalBoxHook hook);

    // Where the skin pictures are read: the program's resources, or a folder
    // on disk that a test set (ending with '/'; "" restores the resources).
    static QString SkinFolder();
    static void SetSkinFolderForTests(const QString& folder);

    bool IsReady() const { return m_initialised; }
    bool IsShownAtStart() const { return m_shownAtStart; }
    C_RJBehavior* GetBehavior() const { return m_behavior; }
    I_RJConnect* GetLink() const { return m_link; }
    C_RJConfigFile& GetCoreStore() { return m_coreStore; }
    C_RJConfigFile& GetGuiStore() { return m_guiStore; }
    C_RJDisplayLabels& GetDisplayLabels() { return m_labels; }
    const TextStyle& GetTextStyle(int index) const { return m_textStyles.at(size_t(index)); }
    const TextStyle* GetTextStyles() const { return m_textStyles.data(); }
    C_RJStyleCrypt* GetStyle() const { return m_style; }
    QSplashScreen* GetSplash() const { return m_splash; }

private:
    void PinUserFolders();
    void ShowSplash();
    bool InstallStyle();
    bool LoadWindowIcon();
    void OnWindowMessage(int code);

    C_RJTextStyles m_textStyles;
    C_RJStyleCrypt* m_style = nullptr;   // owned by the application once set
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
    QSplashScreen* m_splash = nullptr;
    plat::WindowMessages* m_windowMessages;
};

C_RJBackGUI* GetBackGUI();
