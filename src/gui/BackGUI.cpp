#include "gui/BackGUI.h"

#include "app/RunProgram.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/BehaviorHome.h"
#include "gui/GuiMigration.h"
#include "gui/PanelContent.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/ProgramSkin.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/Translator.h"
#include "gui/kit/StyleCrypt.h"
#include "gui/pages/PanConfig.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"
#include "link/ConnectTCP.h"
#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "platform/EndSignals.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QScreen>
#include <QSplashScreen>
#include <QSystemTrayIcon>

namespace {

C_RJBackGUI* g_gui = nullptr;
I_RJConnectConfig* g_connectConfig = nullptr;
C_RJBackGUI::FatalBoxHook g_fatalBoxHook;
QString g_testSkinFolder;
std::optional<bool> g_trayAvailable;
quint16 g_tcpPort = C_RJConnectConfigTCP::DEFAULT_PORT;

const QString kHiddenGui = QStringLiteral("hidden_gui");
// The translator's keys.
constexpr int kProgramTranslation = 0;
constexpr int kQtTranslation = 1;
const QString kLogPrefix = QStringLiteral("C_RJBackGUI::ModuleInit() > ");

} // namespace

void LetEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

C_RJBackGUI::C_RJBackGUI(QApplication* app)
    : QMainWindow(nullptr), m_app(app), m_windowMessages(new plat::WindowMessages(this)),
      m_endSignals(new plat::EndSignals(this))
{
    RegisterSkinResource();
    PinUserFolders();
    setFont(QFont(QStringLiteral("Helvetica"), 8));
    setWindowTitle(GetAppCenter()->GetAppName());
    // The program ends through Quit only: a dialog closed while the main
    // window is hidden would otherwise end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_windowMessages->Listen(kProgramName, [this](int code) { OnWindowMessage(code); });
    g_gui = this;
}

// The folders of the user who first ran the program stay in force for every
// later start, whoever runs it.
void C_RJBackGUI::PinUserFolders()
{
    I_RJAppCenter* center = GetAppCenter();
    C_RJConfigFile folders(center->GetInstallPath() + QStringLiteral("bdat.lhc"));
    if (!folders.Load(true)) {
        folders.Set(QStringLiteral("UP"), center->GetUserDataPath());
        folders.Set(QStringLiteral("MDP"), GetMyDocumentsPath());
        folders.Set(QStringLiteral("DKP"), GetDesktopPath());
        folders.Set(QStringLiteral("FVP"), GetFavoritesPath());
        folders.Set(QStringLiteral("CKP"), GetCookiesPath());
        folders.Save(true);
    }
    center->SetUserDataPath(folders.Get(QStringLiteral("UP")));
    SetMyDocumentsPath(folders.Get(QStringLiteral("MDP")));
    SetDesktopPath(folders.Get(QStringLiteral("DKP")));
    SetFavoritesPath(folders.Get(QStringLiteral("FVP")));
    SetCookiesPath(folders.Get(QStringLiteral("CKP")));
    MkPath(center->GetUserDataPath());
}

C_RJBackGUI::~C_RJBackGUI()
{
    if (g_gui == this)
        g_gui = nullptr;
    if (g_connectConfig == m_linkConfig)
        g_connectConfig = nullptr;
    delete m_link;
    delete m_linkConfig;
    delete m_stateManager;
    delete m_behavior;
    delete m_look;
    delete m_tray;
    delete m_translator;
    delete m_splash;
}

bool C_RJBackGUI::ModuleInit(C_RJLaunchEvent* event)
{
    m_launchEvent = event;
    const bool inProcess = event && event->GetCode() == C_RJLaunchEvent::IN_PROCESS;
    // Every part whose loading can fail joins this flag; the start goes on
    // either way, after the fatal box when it is false.
    bool loaded = true;
    ShowSplash();

    LoadStores();
    LogText(2, QStringLiteral("Install path : ") + GetAppCenter()->GetInstallPath());
    LogText(2, kLogPrefix + QStringLiteral("Init Start."));

    PlaceWindow();
    m_textStyles = ProgramTextStyles();
    loaded = InstallStyle() && loaded;
    LogText(2, kLogPrefix + QStringLiteral("Window & skin Ok."));

    InstallTranslator();
    LogText(2, kLogPrefix + QStringLiteral("Translator Ok."));

    m_look = new C_RJBackLook;
    m_look->setParent(this);
    LetEventsRun();
    loaded = m_look->Init() && loaded;
    LogText(2, kLogPrefix + QStringLiteral("Look Ok."));
    FillPanelRegistry();
    LogText(2, kLogPrefix + QStringLiteral("GUI Panel Ok."));
    if (loaded)
        SetConfigMenuIcons();
    PlaceConfigPage();
    LetEventsRun();

    m_behavior = new C_RJBehavior(this);
    loaded = m_behavior->Init() && loaded;
    LetEventsRun();
    m_stateManager = new C_RJStateManager;
    loaded = m_stateManager->Init() && loaded;
    LogText(2, kLogPrefix + QStringLiteral("Behavior / State Ok."));

    m_look->ShowFooterProgress(false);
    m_look->ShowSelectionSummary();
    LetEventsRun();
    LogText(2, kLogPrefix + QStringLiteral("Config Ok."));

    loaded = CreateTray() && loaded;
    loaded = LoadWindowIcon() && loaded;

    // The program folder is writable and receives updates: it never joins
    // the plug-in search path, or whatever lands there would load as a plug-in.
    BuildLink(inProcess);

    if (!loaded)
        FatalLoadError();
    m_tray->SetState(0);
    m_initialised = true;
    LetEventsRun();
    return true;
}

// The pages in the registry's order, then the footer; the configuration
// page's forms follow with that page.
void C_RJBackGUI::FillPanelRegistry()
{
    const C_Panel_Main* main = m_look->MainPanel();
    const C_Panel_Content* content = main->Content();
    const std::pair<E_RJPanelNumber, C_RJPanel*> entries[] = {
        {PANEL_HISTORY, content->Page(PAGE_HISTORY)}, {PANEL_HOME, content->Page(PAGE_HOME)},
        {PANEL_SAVE, content->Page(PAGE_SAVE)},       {PANEL_CONFIG, content->Page(PAGE_CONFIG)},
        {PANEL_DELETE, content->Page(PAGE_DELETE)},   {PANEL_RESTORE, content->Page(PAGE_RESTORE)},
        {PANEL_DATA, content->Page(PAGE_DATA)},       {PANEL_FOOTER, main->Footer()},
    };
    for (const auto& [number, panel] : entries)
        m_panels[std::size_t(number - 1)] = panel;
    if (const auto* config = dynamic_cast<const C_Panel_Content_PanConfig*>(content->Page(PAGE_CONFIG))) {
        for (int form = 0; form < CONFIG_FORM_COUNT; ++form)
            m_panels[std::size_t(PANEL_FORM_GENERAL - 1 + form)] = config->ConfigPan()->Form(form);
    }
}

// The configuration menu's rows 0 to 7 take these icons of the look's
// configuration icons.
void C_RJBackGUI::SetConfigMenuIcons()
{
    static constexpr int kIcons[] = {17, 17, 12, 16, 17, 15, 15, 15};
    const C_Panel_Content_PanConfig* config = GetConfigPage();
    if (!config)
        return;
    const QList<QIcon>& icons = m_look->ConfigurationIcons();
    for (int row = 0; row < int(std::size(kIcons)); ++row)
        config->ConfigListPan()->Item(row)->setIcon(icons.value(kIcons[row]));
}

// The menu's place and size here win over the page's own; the form stack
// gets its grey border.
void C_RJBackGUI::PlaceConfigPage()
{
    const C_Panel_Content_PanConfig* config = GetConfigPage();
    if (!config)
        return;
    config->ConfigListPan()->SetGeometry(12, 7, 242, 210);
    config->ConfigPan()->SetBorder(true, 3, QColor(160, 160, 160));
}

// A translation file that does not load leaves the texts as written. Qt's
// own dialogs (the folder chooser) take the toolkit's French file, installed
// before the program's so that the program's texts win.
void C_RJBackGUI::InstallTranslator()
{
    m_translator = new RJT(m_app);
    const QString qtFile = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm");
    if (m_translator->Load(kQtTranslation, qtFile))
        (void)m_translator->Install(kQtTranslation);
    else
        LogText(2, kLogPrefix + QStringLiteral("Qt translation not loaded: ") + qtFile);
    (void)m_translator->Load(kProgramTranslation, QStringLiteral(":/translation.qm"));
    (void)m_translator->Install(kProgramTranslation);
}

// Hidden until ShowAtStart. Without its strip the icon shows a blank picture;
// the answer is whether the strip loaded.
bool C_RJBackGUI::CreateTray()
{
    m_tray = new C_RJSystray(this);
    m_tray->hide();
    bool loaded = false;
    m_tray->SetAnimation(C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("animlogo.png"), &loaded), 16);
    // By state: first and last frame, seconds per frame.
    m_tray->AddAnimation(0, 0, 0, 0);
    m_tray->AddAnimation(1, 0, 4, 0.1f);
    m_tray->AddAnimation(2, 5, 6, 0.5f);
    m_tray->AddAnimation(3, 6, 7, 0.5f);
    m_tray->AddAnimation(4, 0, 4, 0.1f);
    m_tray->AddAnimation(5, 0, 4, 0.1f);
    return loaded;
}

// The GUI store's defaults come first, so that a key the file holds wins. A
// user without a GUI store yet takes over the previous version's settings.
void C_RJBackGUI::LoadStores()
{
    I_RJAppCenter* center = GetAppCenter();
    m_coreStore.SetFileName(center->GetInstallPath() + QStringLiteral("config.cfg"));
    m_guiStore.SetFileName(center->GetUserDataPath() + QStringLiteral("config.cfg"));

    m_guiStore.Set(QStringLiteral("tree_view_hidden"), QStringLiteral("0"));
    m_guiStore.Set(QStringLiteral("tree_view_file"), QStringLiteral("1"));
    m_guiStore.Set(QStringLiteral("auto_start"), QStringLiteral("1"));
    m_guiStore.Set(QStringLiteral("calculate_date"), plat::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    m_guiStore.Set(QStringLiteral("calculate_nbf"), QStringLiteral("0"));
    m_guiStore.Set(QStringLiteral("calculate_nbm"), QStringLiteral("0"));
    m_guiStore.Set(QStringLiteral("calculate_size"), QStringLiteral("0"));
    m_guiStore.Set(QStringLiteral("restore_path"), QDir::homePath());
    m_guiStore.Set(QStringLiteral("restore_overwrite"), QStringLiteral("0"));
    m_guiStore.Set(QStringLiteral("restore_origin"), QStringLiteral("0"));

    if (!FileExists(m_guiStore.FileName()))
        MigratePreviousVersion(m_guiStore);

    m_coreStore.Load(true);
    if (FileExists(m_guiStore.FileName()))
        m_guiStore.Load(true);
    m_guiStore.Save(true);
}

// Frameless with a minimise button, at least its designed size, centred on
// the primary screen.
void C_RJBackGUI::PlaceWindow()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    resize(minimumSizeHint().expandedTo(QSize(WINDOW_WIDTH, WINDOW_HEIGHT)));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->geometry().size() : QSize(WINDOW_WIDTH, WINDOW_HEIGHT);
    move((area.width() - WINDOW_WIDTH) / 2, (area.height() - WINDOW_HEIGHT) / 2);
}

// In process the link end hands frames straight to the core; otherwise the
// GUI is the TCP client of a core on this computer.
void C_RJBackGUI::BuildLink(bool inProcess)
{
    if (inProcess) {
        m_linkConfig = new C_RJConnectConfigEmpty(m_behavior);
        m_link = new C_RJConnectEmpty;
    } else {
        m_linkConfig = new C_RJConnectConfigTCP(m_behavior, C_RJConnectConfigTCP::MODE_CLIENT,
                                                QStringLiteral("127.0.0.1"), g_tcpPort);
        m_link = new C_RJConnectTCP;
    }
    g_connectConfig = m_linkConfig;
}

int C_RJBackGUI::ModuleRun()
{
    // A logout, Ctrl+C or a closed terminal ends the program as "Quitter"
    // does. Heard only from here on: a Quit before the event loop runs would
    // be lost, while a signal caught earlier waits for the loop.
    m_endSignals->Listen([this](int signal) { OnEndSignal(signal); });
    if (!m_link)
        return 0;
    m_link->Init(g_connectConfig);
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleRun() > Init Connect."));
    if (!m_link->Connect())
        LogText(2, QStringLiteral("C_RJBackGUI::ModuleRun() > No Connect."));
    return 0;
}

bool C_RJBackGUI::ModuleShut()
{
    m_initialised = false;
    // Before ShowAtStart the stored choice stands: a delayed start that ends
    // early stays hidden next time.
    if (m_shownAtStart)
        m_guiStore.Set(kHiddenGui, isVisible() ? QStringLiteral("0") : QStringLiteral("1"));
    if (!m_guiStore.FileName().isEmpty())
        m_guiStore.Save(true);
    hide();
    if (m_tray)
        m_tray->hide();
    if (m_link) {
        m_link->Disconnect();
        m_link->Shut();
    }
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleShut() > Connect Shut."));
    if (m_stateManager)
        m_stateManager->Shut();
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleShut() > state manager Shut."));
    if (m_behavior) {
        m_behavior->Shut();
        m_behavior->setParent(nullptr);
    }
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleShut() > behavior Shut."));
    if (m_look) {
        m_look->Shut();
        m_look->setParent(nullptr);
    }
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleShut() > look Shut."));
    if (m_translator)
        m_translator->setParent(nullptr);
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleShut() > translator Shut."));
    return true;
}

I_RJConnectConfig* C_RJBackGUI::GetConnectConfig() { return g_connectConfig; }

void C_RJBackGUI::SetConnectConfig(I_RJConnectConfig* config) { g_connectConfig = config; }

void C_RJBackGUI::ShowAtStart()
{
    if (m_splash)
        m_splash->hide();
    m_shownAtStart = true;
    if (m_guiStore.Get(kHiddenGui) == QLatin1String("1") && IsTrayAvailable()) {
        hide();
    } else {
        show();
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        raise();
        activateWindow();
    }
    if (m_tray)
        m_tray->show();
}

// A running backup stops as its stop button stops it, without a box; the
// exit is queued behind the stop, so the core takes the stop first.
void C_RJBackGUI::Quit()
{
    if (m_stateManager && m_stateManager->IsOn(C_RJStateManager::STATE_BACKING_UP)) {
        if (auto* home = dynamic_cast<C_RJBehavior_Home*>(m_behavior->GetController(CONTROLLER_HOME)))
            home->CancelWithoutAsking();
    }
    plat::RequestAppExit(0);
}

// The splash is read before the style sets the skin folder, so its name
// carries the folder.
void C_RJBackGUI::ShowSplash()
{
    bool ok = false;
    const QPixmap picture = C_RJStyleCrypt::LoadFromCryptData(SkinFolder() + QStringLiteral("splash.bmp"), &ok);
    if (!ok)
        return;
    m_splash = new QSplashScreen(picture);
    m_splash->show();
}

bool C_RJBackGUI::InstallStyle()
{
    bool skinLoaded = false;
    m_style = InstallProgramStyle(m_textStyles.data(), SkinFolder(), &skinLoaded);
    return skinLoaded;
}

bool C_RJBackGUI::LoadWindowIcon()
{
    bool ok = false;
    setWindowIcon(QIcon(C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("img_taskbar.png"), &ok)));
    return ok;
}

QString C_RJBackGUI::SkinFolder()
{
    return g_testSkinFolder.isEmpty() ? QStringLiteral(":/Data/") : g_testSkinFolder;
}

void C_RJBackGUI::SetSkinFolderForTests(const QString& folder) { g_testSkinFolder = folder; }

void C_RJBackGUI::FatalLoadError()
{
    const QString caption = GetAppName();
    const QString text = QStringLiteral("Erreur lors du chargement de l'application. Veuillez reinstaller ") + caption;
    if (g_fatalBoxHook)
        g_fatalBoxHook(caption, text);
    else
        QMessageBox::critical(nullptr, caption, text);
}

C_RJPanel* C_RJBackGUI::GetPanel(int number) const
{
    return number >= 1 && number <= PANEL_COUNT ? m_panels[std::size_t(number - 1)] : nullptr;
}

bool C_RJBackGUI::IsTrayAvailable()
{
    return g_trayAvailable ? *g_trayAvailable : QSystemTrayIcon::isSystemTrayAvailable();
}

void C_RJBackGUI::SetFatalBoxHook(FatalBoxHook hook) { g_fatalBoxHook = std::move(hook); }

void C_RJBackGUI::SetTrayAvailableForTests(std::optional<bool> available) { g_trayAvailable = available; }

void C_RJBackGUI::SetTcpPortForTests(quint16 port)
{
    g_tcpPort = port ? port : C_RJConnectConfigTCP::DEFAULT_PORT;
}

// Only a process of the same user reaches the socket, and only these two codes
// arrive here.
void C_RJBackGUI::OnWindowMessage(int code)
{
    if (code == plat::WindowMessages::kShowWindow) {
        // Shown and raised as it stands; the window manager may refuse to raise it.
        show();
        raise();
        activateWindow();
    } else if (code == plat::WindowMessages::kQuit) {
        Quit();
    }
}

void C_RJBackGUI::OnEndSignal(int signal)
{
    LogText(2, QStringLiteral("C_RJBackGUI::OnEndSignal() > %1").arg(signal));
    Quit();
}

C_RJBackGUI* GetBackGUI() { return g_gui; }
