#include "gui/BackGUI.h"

#include "app/RunProgram.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Utils.h"
#include "gui/Behavior.h"
#include "gui/ProgramSkin.h"
#include "gui/StyleCrypt.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"
#include "link/ConnectTCP.h"
#include "platform/Clock.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSplashScreen>

namespace {

C_RJBackGUI* g_gui = nullptr;
I_RJConnectConfig* g_connectConfig = nullptr;
C_RJBackGUI::FatalBoxHook g_fatalBoxHook;
QString g_testSkinFolder;

const QString kHiddenGui = QStringLiteral("hidden_gui");


} // namespace

C_RJBackGUI::C_RJBackGUI(QApplication* app)
    : QMainWindow(nullptr), m_app(app), m_windowMessages(new plat::WindowMessages(this))
{
    RegisterSkinResource();
    PinUserFolders();
    setWindowTitle(GetAppCenter()->GetAppName());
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
    delete m_behavior;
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
    I_RJAppCenter* center = GetAppCenter();
    m_coreStore.SetFileName(center->GetInstallPath() + QStringLiteral("config.cfg"));
    m_guiStore.SetFileName(center->GetUserDataPath() + QStringLiteral("config.cfg"));

    // Defaults first: a key the file holds wins.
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

    m_coreStore.Load(true);
    if (FileExists(m_guiStore.FileName()))
        m_guiStore.Load(true);
    m_guiStore.Save(true);

    LogText(2, QStringLiteral("Install path : ") + center->GetInstallPath());
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleInit() > Init Start."));

    m_textStyles = ProgramTextStyles();
    loaded = InstallStyle() && loaded;
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleInit() > Window & skin Ok."));

    m_behavior = new C_RJBehavior(this);
    m_behavior->Init();
    QCoreApplication::processEvents();
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleInit() > Behavior / State Ok."));
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleInit() > Config Ok."));

    loaded = LoadWindowIcon() && loaded;

    if (inProcess) {
        m_linkConfig = new C_RJConnectConfigEmpty(m_behavior);
        m_link = new C_RJConnectEmpty;
    } else {
        m_linkConfig = new C_RJConnectConfigTCP(m_behavior, C_RJConnectConfigTCP::MODE_CLIENT,
                                                QStringLiteral("127.0.0.1"), C_RJConnectConfigTCP::DEFAULT_PORT);
        m_link = new C_RJConnectTCP;
    }
    g_connectConfig = m_linkConfig;

    if (!loaded)
        FatalLoadError();
    m_initialised = true;
    QCoreApplication::processEvents();
    return true;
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

void C_RJBackGUI::FatalLoadError()
{
    const QString name = GetAppCenter()->GetAppName();
    const QString text = QStringLiteral("Erreur lors du chargement de l'application. Veuillez reinstaller ") + name;
    if (g_fatalBoxHook)
        g_fatalBoxHook(name, text);
    else
        QMessageBox::critical(nullptr, name, text);
}

void C_RJBackGUI::SetFatalBoxHook(FatalBoxHook hook)
{
    g_fatalBoxHook = std::move(hook);
}

QString C_RJBackGUI::SkinFolder()
{
    return g_testSkinFolder.isEmpty() ? QStringLiteral(":/Data/") : g_testSkinFolder;
}

void C_RJBackGUI::SetSkinFolderForTests(const QString& folder)
{
    g_testSkinFolder = folder;
}

int C_RJBackGUI::ModuleRun()
{
    if (m_app)
        QObject::connect(m_app, &QGuiApplication::lastWindowClosed, this, [this] { Quit(); });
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
    if (m_link) {
        m_link->Disconnect();
        m_link->Shut();
    }
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleShut() > Connect Shut."));
    if (m_behavior) {
        m_behavior->Shut();
        m_behavior->setParent(nullptr);
    }
    LogText(2, QStringLiteral("C_RJBackGUI::ModuleShut() > behavior Shut."));
    return true;
}

I_RJConnectConfig* C_RJBackGUI::GetConnectConfig() { return g_connectConfig; }

void C_RJBackGUI::SetConnectConfig(I_RJConnectConfig* config) { g_connectConfig = config; }

void C_RJBackGUI::ShowAtStart()
{
    if (m_splash)
        m_splash->hide();
    m_shownAtStart = true;
    if (m_guiStore.Get(kHiddenGui) == QLatin1String("1")) {
        hide();
        return;
    }
    show();
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    raise();
    activateWindow();
}

void C_RJBackGUI::Quit()
{
    QCoreApplication::exit(0);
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

C_RJBackGUI* GetBackGUI() { return g_gui; }
