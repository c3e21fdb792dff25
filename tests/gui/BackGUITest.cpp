#include "GuiFixture.h"

#include "base/IAppCenter.h"
#include "base/PathAliases.h"
#include "support/FakeClock.h"
#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"

#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Documents, desktop, favourites and cookies below the home folder, named by folders.ini.
QMap<QString, QString> SeedSpecialFolders(const QString& home)
{
    QMap<QString, QString> folders = {{"personal", home + "Documents"},
                                      {"desktop", home + "Desktop"},
                                      {"favorites", home + "Favoris"},
                                      {"cookies", home + "Cookies"}};
    for (const QString& folder : folders)
        QDir().mkpath(folder);
    SeedFoldersIni(folders);
    return folders;
}

} // namespace

class BackGUITest : public GuiTest {
protected:
    QString FoldersFile() const { return env.Home() + QStringLiteral("bdat.lhc"); }
};

TEST_F(BackGUITest, FirstStartPinsTheUsersFoldersForLaterStarts)
{
    const auto folders = SeedSpecialFolders(env.UserHome());
    StartModules();
    const QString dataFolder = GetAppCenter()->GetUserDataPath();
    EXPECT_TRUE(QDir(dataFolder).exists());

    const QByteArray text = OpensslDecipher(FoldersFile());
    EXPECT_EQ(KeysOf(text), (QStringList{"UP", "MDP", "DKP", "FVP", "CKP"}));
    EXPECT_TRUE(text.contains("UP=" + dataFolder.toUtf8() + "\n"));
    C_RJConfigFile stored(FoldersFile());
    ASSERT_TRUE(stored.Load(true));
    EXPECT_TRUE(stored.Get("MDP").startsWith(folders["personal"]));
    EXPECT_TRUE(stored.Get("CKP").startsWith(folders["cookies"]));
    const QString documents = GetMyDocumentsPath();
    StopModules();

    // Another user starts the program: the recorded folders stay in force.
    const QString otherHome = env.Path("other/");
    QDir().mkpath(otherHome + ".local/share");
    setenv("HOME", QFile::encodeName(otherHome).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(otherHome + ".local/share").constData(), 1);
    SeedSpecialFolders(otherHome);
    SetMyDocumentsPath(QString());
    StartModules();
    EXPECT_EQ(GetAppCenter()->GetUserDataPath(), dataFolder);
    EXPECT_EQ(GetMyDocumentsPath(), documents);
    EXPECT_EQ(GetCookiesPath(), stored.Get("CKP"));
}

TEST_F(BackGUITest, CorruptFoldersFileIsKeptAsideAndRebuilt)
{
    WriteAll(FoldersFile(), "RJ\x01\x01not a store");
    StartModules();
    const QStringList bad = QDir(env.Home()).entryList({"bdat.lhc.bad-*"}, QDir::Files);
    EXPECT_EQ(bad.size(), 1);
    C_RJConfigFile rebuilt(FoldersFile());
    ASSERT_TRUE(rebuilt.Load(true));
    EXPECT_EQ(rebuilt.Get("UP"), GetAppCenter()->GetUserDataPath());
}

TEST_F(BackGUITest, GuiStoreGetsDefaultsInOrderAndKeepsStoredValues)
{
    FakeClock clock;
    StartModules();
    InitGui();
    const QString store = GetAppCenter()->GetUserDataPath() + "config.cfg";
    const QByteArray text = OpensslDecipher(store);
    EXPECT_EQ(KeysOf(text), (QStringList{"tree_view_hidden", "tree_view_file", "auto_start", "calculate_date",
                                         "calculate_nbf", "calculate_nbm", "calculate_size", "restore_path",
                                         "restore_overwrite", "restore_origin"}));
    C_RJConfigFile& gui_store = gui->GetGuiStore();
    EXPECT_EQ(gui_store.Get("tree_view_file"), "1");
    EXPECT_EQ(gui_store.Get("auto_start"), "1");
    EXPECT_EQ(gui_store.Get("calculate_date"), "2026-01-05 10:00:00");
    EXPECT_EQ(gui_store.Get("restore_path"), QDir::homePath());
    EXPECT_EQ(gui->windowTitle(), "Solvanta");

    // A stored empty value wins over the default.
    gui_store.Set("restore_path", "");
    gui_store.Set("tree_view_hidden", "1");
    ASSERT_TRUE(gui_store.Save(true));
    StopModules();
    StartModules();
    InitGui();
    EXPECT_EQ(gui->GetGuiStore().Get("restore_path"), "");
    EXPECT_EQ(gui->GetGuiStore().Get("tree_view_hidden"), "1");
}

TEST_F(BackGUITest, HiddenGuiRecordedOnlyOnceShownAtStart)
{
    struct Case {
        const char* stored;
        bool showAtStart;
        bool hideBeforeShut;
        const char* expected;
        bool visibleAfterShow;
    };
    const Case cases[] = {
        {"1", false, false, "1", false},   // a delayed start that ends early stays hidden
        {"1", true, false, "1", false},
        {"0", true, false, "0", true},
        {"", true, true, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        StartModules();
        InitGui();
        gui->GetGuiStore().Set("hidden_gui", c.stored);
        if (c.showAtStart) {
            gui->ShowAtStart();
            EXPECT_EQ(gui->isVisible(), c.visibleAfterShow);
        }
        if (c.hideBeforeShut)
            gui->hide();
        EXPECT_TRUE(gui->ModuleShut());
        C_RJConfigFile saved(GetAppCenter()->GetUserDataPath() + "config.cfg");
        ASSERT_TRUE(saved.Load(true));
        EXPECT_EQ(saved.Get("hidden_gui"), c.expected);
        EXPECT_FALSE(gui->isVisible());
        StopModules();
    }
}

namespace {

// An offscreen screen of 800 x 600 pixels, lower than the window, for the
// application built after it.
class SmallScreen {
public:
    SmallScreen() : m_platform(qgetenv("QT_QPA_PLATFORM"))
    {
        const QString config = m_dir.filePath("screens.json");
        WriteAll(config, R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 800, "height": 600,
                                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    ~SmallScreen() { qputenv("QT_QPA_PLATFORM", m_platform); }

private:
    QByteArray m_platform;
    QTemporaryDir m_dir{QStringLiteral("/tmp/solvanta-screen-XXXXXX")};
};

} // namespace

class SmallScreenTest : private SmallScreen, public GuiTest {};

TEST_F(SmallScreenTest, StartPlacesAFramelessWindowAndLogsItsSteps)
{
    QStringList fatalBoxes;
    C_RJBackGUI::SetFatalBoxHook([&](const QString& caption, const QString& text) {
        fatalBoxes << caption + QLatin1Char('|') + text;
    });
    StartModules();
    EXPECT_EQ(gui->font().family(), "Helvetica");
    EXPECT_EQ(gui->font().pointSize(), 8);
    RecordingLogger log(2);
    InitGui();

    EXPECT_EQ(gui->windowType(), Qt::Window);
    EXPECT_EQ(int(gui->windowFlags() & ~Qt::WindowType_Mask), 0x4800);
    EXPECT_EQ(gui->size(), QSize(760, 603));
    // The window's top lies half of three pixels above the screen, rounded
    // toward zero.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 600));
    EXPECT_EQ(gui->pos(), QPoint(20, -1));
    EXPECT_FALSE(gui->isVisible()) << "shown only once the core has answered";

    gui->ModuleRun();
    gui->ModuleShut();
    EXPECT_EQ(log.Lines(), (QStringList{"Install path : " + env.Home(), "C_RJBackGUI::ModuleInit() > Init Start.",
                                        "C_RJBackGUI::ModuleInit() > Behavior / State Ok.",
                                        "C_RJBackGUI::ModuleInit() > Config Ok.",
                                        "C_RJBackGUI::ModuleRun() > Init Connect.",
                                        "C_RJBackGUI::ModuleShut() > Connect Shut.",
                                        "C_RJBackGUI::ModuleShut() > behavior Shut."}))
        << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(fatalBoxes.isEmpty()) << "everything loaded";

    gui->FatalLoadError();
    EXPECT_EQ(fatalBoxes, QStringList{"Solvanta|Erreur lors du chargement de l'application. Veuillez reinstaller Solvanta"});
    C_RJBackGUI::SetFatalBoxHook({});
}

TEST_F(BackGUITest, PanelRegistryIsEmptyUntilTheLookFillsIt)
{
    StartModules();
    InitGui();
    for (int number : {0, int(PANEL_HISTORY), int(PANEL_FOOTER), int(PANEL_FORM_PASSWORD_GATE), PANEL_COUNT + 1})
        EXPECT_EQ(gui->GetPanel(number), nullptr) << number;
}

TEST_F(BackGUITest, WindowAtStartFollowsHiddenGuiAndTheNotificationArea)
{
    const struct {
        const char* hidden;
        bool tray;
        bool visible;
    } cases[] = {
        {"1", true, false}, {"1", false, true}, {"0", true, true}, {"0", false, true}, {"", true, true}, {"", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("hidden_gui \"%1\", tray %2").arg(c.hidden).arg(c.tray).toStdString());
        C_RJBackGUI::SetTrayAvailableForTests(c.tray);
        StartModules();
        InitGui();
        gui->GetGuiStore().Set("hidden_gui", c.hidden);
        gui->showMinimized();
        gui->hide();
        gui->ShowAtStart();
        EXPECT_TRUE(gui->IsShownAtStart());
        EXPECT_EQ(gui->isVisible(), c.visible);
        if (c.visible)
            EXPECT_FALSE(gui->isMinimized());
        gui->ModuleShut();
        StopModules();
    }
}

TEST_F(BackGUITest, ClosingADialogWhileTheWindowIsHiddenKeepsTheProgramRunning)
{
    StartModules();
    InitGui();
    gui->ModuleRun();
    ASSERT_FALSE(gui->isVisible());
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QTimer::singleShot(50, dialog, [&closed, dialog] {
            dialog->close();
            closed = true;
        });
    });
    QTimer::singleShot(1000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(app->exec(), 7) << "the event loop ended when the dialog closed";
    EXPECT_TRUE(closed);
    gui->ModuleShut();
}
