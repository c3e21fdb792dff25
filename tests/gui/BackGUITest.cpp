/*
 * Takes the GUI module through its start and its end: the recorded folders, the settings store,
 * the skin, the place of the window, the order of the log and what is left after a stop. The usual
 * path is StartModules(), InitGui(), then ShowAtStart() or ModuleRun(), and at the end
 * ModuleShut() and StopModules(). Two files carry state from one start to the next, bdat.lhc for
 * the folders and config.cfg for the settings. The failure box, the skin folder and the
 * notification area are replaced through static functions of C_RJBackGUI, which have to be called
 * before the start they are meant for.
 */
#include "GuiFixture.h"

#include "base/IAppCenter.h"
#include "base/PathAliases.h"
#include "gui/kit/Panel.h"
#include "gui/kit/StyleCrypt.h"
#include "support/FakeClock.h"
#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Documents, desktop, favourites and cookies below the home folder, named by folders.ini.
QMap<QString, QString> SeedSpecialFolders(const QString& home)
{
    // home must end with a slash, since the names are appended without one. The folders are
    // created as well as named, and the map is returned so that a test can compare paths with it.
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
    // Lies in the install folder, not in a user's home, which is how a second user comes to find
    // the folders recorded by the first.
    QString FoldersFile() const { return env.Home() + QStringLiteral("bdat.lhc"); }
};

TEST_F(BackGUITest, FirstStartPinsTheUsersFoldersForLaterStarts)
{
    const auto folders = SeedSpecialFolders(env.UserHome());
    StartModules();
    const QString dataFolder = GetAppCenter()->GetUserDataPath();
    EXPECT_TRUE(QDir(dataFolder).exists());

    // Checked in two ways: the deciphered text shows the order of the keys and that there are no
    // others, and the C_RJConfigFile below shows that the program reads the values back.
    const QByteArray text = OpensslDecipher(FoldersFile());
    EXPECT_EQ(KeysOf(text), (QStringList{"UP", "MDP", "DKP", "FVP", "CKP"}));
    EXPECT_TRUE(text.contains("UP=" + dataFolder.toUtf8() + "\n"));
    C_RJConfigFile stored(FoldersFile());
    ASSERT_TRUE(stored.Load(true));
    // Compares the beginning only, so a path may carry something after the seeded folder.
    EXPECT_TRUE(stored.Get("MDP").startsWith(folders["personal"]));
    EXPECT_TRUE(stored.Get("CKP").startsWith(folders["cookies"]));
    const QString documents = GetMyDocumentsPath();
    StopModules();

    // Another user starts the program: the recorded folders stay in force.
    const QString otherHome = env.Path("other/");
    QDir().mkpath(otherHome + ".local/share");
    // Both variables are changed because Qt takes the home folder from HOME and the data folder
    // from XDG_DATA_HOME; with just one of them changed, some paths would still lead to the first
    // user.
    setenv("HOME", QFile::encodeName(otherHome).constData(), 1);
    setenv("XDG_DATA_HOME", QFile::encodeName(otherHome + ".local/share").constData(), 1);
    SeedSpecialFolders(otherHome);
    // Clears the value left in the process by the first start. Without this, the comparison of the
    // documents path could succeed though nothing was read from the recorded file.
    SetMyDocumentsPath(QString());
    StartModules();
    EXPECT_EQ(GetAppCenter()->GetUserDataPath(), dataFolder);
    EXPECT_EQ(GetMyDocumentsPath(), documents);
    EXPECT_EQ(GetCookiesPath(), stored.Get("CKP"));
}

TEST_F(BackGUITest, CorruptFoldersFileIsKeptAsideAndRebuilt)
{
    // Begins with "RJ" and two bytes of 1 but holds no valid content after them, so it is the
    // content that must be refused, and not just a strange beginning.
    WriteAll(FoldersFile(), "RJ\x01\x01not a store");
    StartModules();
    // Exactly one file is set aside, under a name that extends the old one, while a new store that
    // loads takes the original name.
    const QStringList bad = QDir(env.Home()).entryList({"bdat.lhc.bad-*"}, QDir::Files);
    EXPECT_EQ(bad.size(), 1);
    C_RJConfigFile rebuilt(FoldersFile());
    ASSERT_TRUE(rebuilt.Load(true));
    EXPECT_EQ(rebuilt.Get("UP"), GetAppCenter()->GetUserDataPath());
}

TEST_F(BackGUITest, GuiStoreGetsDefaultsInOrderAndKeepsStoredValues)
{
    // Declared before the modules start, so that the time written as the default of calculate_date
    // is known.
    FakeClock clock;
    StartModules();
    InitGui();
    const QString store = GetAppCenter()->GetUserDataPath() + "config.cfg";
    const QByteArray text = OpensslDecipher(store);
    EXPECT_EQ(KeysOf(text), (QStringList{"tree_view_hidden", "tree_view_file", "auto_start", "calculate_date",
                                         "calculate_nbf", "calculate_nbm", "calculate_size", "restore_path",
                                         "restore_overwrite", "restore_origin"}));
    // A reference into the GUI object. It must not be used after StopModules(), which is why the
    // second start asks the new GUI for its store again.
    C_RJConfigFile& gui_store = gui->GetGuiStore();
    EXPECT_EQ(gui_store.Get("tree_view_file"), "1");
    EXPECT_EQ(gui_store.Get("auto_start"), "1");
    EXPECT_EQ(gui_store.Get("calculate_date"), "2026-01-05 10:00:00");
    EXPECT_EQ(gui_store.Get("restore_path"), QDir::homePath());
    EXPECT_EQ(gui->windowTitle(), "Solvanta");

    // A stored empty value wins over the default.
    gui_store.Set("restore_path", "");
    // The default for this key is not "1" if the stored value is to prove anything, and the empty
    // restore_path proves that a present but empty key differs from a missing one.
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
    // stored is the value set before the window is shown, expected the one in the file after the
    // shut. With "1" and no ShowAtStart() the value stays as it was; with an empty value, a window
    // shown and then hidden is recorded as "1"; left visible, it is recorded as "0".
    // visibleAfterShow is read only when showAtStart is true.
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
        // Set after InitGui(), when the store is loaded, and before ShowAtStart(), which goes by
        // it. This also replaces what the previous case left in the file.
        gui->GetGuiStore().Set("hidden_gui", c.stored);
        if (c.showAtStart) {
            gui->ShowAtStart();
            EXPECT_EQ(gui->isVisible(), c.visibleAfterShow);
        }
        if (c.hideBeforeShut)
            gui->hide();
        // The shut writes the value, so the file is read after it, and the window must be gone by
        // then whatever the case.
        EXPECT_TRUE(gui->ModuleShut());
        C_RJConfigFile saved(GetAppCenter()->GetUserDataPath() + "config.cfg");
        ASSERT_TRUE(saved.Load(true));
        EXPECT_EQ(saved.Get("hidden_gui"), c.expected);
        EXPECT_FALSE(gui->isVisible());
        StopModules();
    }
}

// ---- Skin, style and window at start ----------------------------------

class SkinStartTest : public BackGUITest {
protected:
    // Installed in the constructor, ahead of any start, so that a failure box is noted as "caption
    // | text" and does not wait for an answer.
    SkinStartTest()
    {
        C_RJBackGUI::SetFatalBoxHook([this](const QString& caption, const QString& text) {
            boxes.append(caption + " | " + text);
        });
    }
    // The modules stop first, while the hook and boxes still exist. Then the static settings are
    // cleared: the hook holds this, and left in place it would point to a destroyed fixture in the
    // next test, which would also inherit the replaced skin folder.
    ~SkinStartTest() override
    {
        StopModules();
        C_RJBackGUI::SetFatalBoxHook(nullptr);
        C_RJBackGUI::SetSkinFolderForTests(QString());
    }

    QStringList boxes;
};

TEST_F(SkinStartTest, SplashStyleAndIconFromTheSkin)
{
    StartModules();
    InitGui();
    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_NE(gui->GetSplash(), nullptr);
    EXPECT_TRUE(gui->GetSplash()->isVisible());
    EXPECT_EQ(gui->GetSplash()->pixmap().size(), QSize(380, 220));

    ASSERT_NE(gui->GetStyle(), nullptr);
    // The same style object must serve the whole application, and its palette with it; the two
    // colours are then compared with fixed values, so that a palette wrong in both places would
    // still be noticed.
    EXPECT_EQ(QApplication::style(), gui->GetStyle());
    EXPECT_EQ(QApplication::palette(), gui->GetStyle()->standardPalette());
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(60, 145, 210));
    EXPECT_EQ(QApplication::palette().color(QPalette::Button), QColor(252, 252, 255));
    EXPECT_EQ(gui->GetStyle()->SkinPixmap(C_RJStyle::ButtonFace)->size(), QSize(40, 25));

    const QList<QSize> iconSizes = gui->windowIcon().availableSizes();
    EXPECT_EQ(iconSizes, QList<QSize>{QSize(48, 48)});

    // Hides the splash but does not remove it: GetSplash() still gives an object to ask.
    gui->ShowAtStart();
    EXPECT_FALSE(gui->GetSplash()->isVisible());
}

TEST_F(SkinStartTest, TextStyles)
{
    StartModules();
    InitGui();
    // The size of the application font is read after InitGui(), since style 7 has no size of its
    // own to compare with and uses that one.
    const int bold = QFont::Bold, normal = QFont::Normal, fallback = QApplication::font().pointSize();
    // The position in the table is the number of the style, read from left to right, two to a
    // line. A style added in the middle shifts all those after it.
    const struct {
        const char* family;
        int size, weight;
        bool italic;
        QColor colour;
    } styles[] = {
        {"Verdana", 7, normal, false, {0, 0, 0}},         {"Helvetica", 8, normal, false, {0, 0, 0}},
        {"Helvetica", 8, normal, true, {160, 160, 164}},  {"Helvetica", 8, normal, false, {0, 0, 0}},
        {"Helvetica", 8, normal, false, {0, 0, 0}},       {"Helvetica", 8, bold, false, {250, 250, 250}},
        {"Helvetica", 8, bold, false, {111, 111, 111}},   {"Helvetica", fallback, normal, false, {200, 200, 200}},
        {"Verdana", 8, bold, false, {203, 108, 0}},       {"Helvetica", 8, normal, false, {0, 0, 0}},
        {"Helvetica", 8, normal, false, {0, 0, 0}},       {"Helvetica", 8, normal, false, {255, 255, 255}},
        {"Verdana", 8, normal, false, {0, 0, 0}},         {"Helvetica", 8, normal, false, {0, 0, 0}},
        {"Verdana", 8, normal, false, {0, 0, 0}},         {"Helvetica", 8, normal, false, {0, 0, 0}},
    };
    // Has to be an assertion: with fewer rows than styles, the loop would read past the end of the
    // table.
    ASSERT_EQ(int(std::size(styles)), C_RJBackGUI::kTextStyleCount);
    for (int i = 0; i < C_RJBackGUI::kTextStyleCount; ++i) {
        SCOPED_TRACE(i);
        const TextStyle& style = gui->GetTextStyle(i);
        EXPECT_EQ(style.Font().family(), QString::fromLatin1(styles[i].family));
        EXPECT_EQ(style.Font().pointSize(), styles[i].size);
        EXPECT_EQ(style.Font().weight(), styles[i].weight);
        EXPECT_EQ(style.Font().italic(), styles[i].italic);
        EXPECT_EQ(style.Colour(), styles[i].colour);
        // Compares addresses, so GetTextStyle(i) must return the element of the array itself and
        // not a copy.
        EXPECT_EQ(&style, gui->GetTextStyles() + i);
    }
}

// A picture missing from the skin shows the failure box once; the start goes on.
TEST_F(SkinStartTest, MissingWindowIconShowsTheBoxOnce)
{
    // Works on a copy of the skin without the named picture. The folder is set before the start
    // because the pictures are loaded during it.
    C_RJBackGUI::SetSkinFolderForTests(CopyPackedSkin(env.Path("skin/"), {"img_taskbar.png"}));
    StartModules();
    InitGui();
    EXPECT_EQ(boxes, QStringList{"Solvanta | Erreur lors du chargement de l'application. Veuillez reinstaller Solvanta"});
    EXPECT_TRUE(gui->IsReady());
    ASSERT_NE(gui->GetSplash(), nullptr);   // read from the same folder
    EXPECT_EQ(gui->GetStyle()->SkinPixmap(C_RJStyle::FolderHovered)->size(), QSize(17, 18));
}

// Without the splash picture there is no splash; without a slot's picture the skin stops there.
TEST_F(SkinStartTest, MissingSplashAndSkinPicture)
{
    C_RJBackGUI::SetSkinFolderForTests(CopyPackedSkin(env.Path("skin/"), {"splash.bmp", "img_btn_c.bmp"}));
    StartModules();
    InitGui();
    EXPECT_EQ(gui->GetSplash(), nullptr);
    // Two pictures are missing, but one box is shown for both.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(gui->GetStyle()->SkinPixmap(C_RJStyle::ButtonHover + 1)->isNull());
    // There is no splash to hide here, so this call must cope with a null GetSplash().
    gui->ShowAtStart();
}

namespace {

// An offscreen screen of 800 x 600 pixels, lower than the window, for the
// application built after it.
class SmallScreen {
public:
    // Keeps the former value for the destructor. The body can use m_dir because members are
    // initialised before it, whatever their place in the class.
    SmallScreen() : m_platform(qgetenv("QT_QPA_PLATFORM"))
    {
        const QString config = m_dir.filePath("screens.json");
        WriteAll(config, R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 800, "height": 600,
                                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Read by Qt when the application object is built, so a change made after that would have
        // no effect.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    ~SmallScreen() { qputenv("QT_QPA_PLATFORM", m_platform); }

private:
    QByteArray m_platform;
    // Removes the folder when it is destroyed, so the file with the screen lasts as long as this
    // object.
    QTemporaryDir m_dir{QStringLiteral("/tmp/solvanta-screen-XXXXXX")};
};

} // namespace

// The order of the bases is essential. SmallScreen is built first, so the variable is set before
// GuiTest builds anything, and it is destroyed last, so the variable is restored when GuiTest is
// gone.
class SmallScreenTest : private SmallScreen, public GuiTest {};

TEST_F(SmallScreenTest, StartPlacesAFramelessWindowAndLogsItsSteps)
{
    QStringList fatalBoxes;
    // Refers to a local list, so the hook is removed at the end of the test, before the list goes
    // out of scope.
    C_RJBackGUI::SetFatalBoxHook([&](const QString& caption, const QString& text) {
        fatalBoxes << caption + QLatin1Char('|') + text;
    });
    StartModules();
    EXPECT_EQ(gui->font().family(), "Helvetica");
    EXPECT_EQ(gui->font().pointSize(), 8);
    // Created after StartModules(), so the first line it records comes from InitGui().
    RecordingLogger log(2);
    InitGui();

    EXPECT_EQ(gui->windowType(), Qt::Window);
    // The bits of the window type are masked out, as the line above has checked them; the number
    // compares only the hints.
    EXPECT_EQ(int(gui->windowFlags() & ~Qt::WindowType_Mask), 0x4800);
    EXPECT_EQ(gui->size(), QSize(760, 603));
    // The window's top lies half of three pixels above the screen, rounded
    // toward zero.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 600));
    // Centred by whole-number division: (800 - 760) / 2 = 20 across and (600 - 603) / 2 = -1 down.
    // Rounding downward would give -2.
    EXPECT_EQ(gui->pos(), QPoint(20, -1));
    EXPECT_FALSE(gui->isVisible()) << "shown only once the core has answered";

    // Run and shut are called by hand so that the log below covers the whole life of the module.
    gui->ModuleRun();
    gui->ModuleShut();
    // The full list is compared, so an added, missing or moved message fails the test. The end
    // runs against the start: the behavior is shut before the look, and the look before the
    // translator. The progress box reports from its destructor, hence its line ahead of the one
    // that announces its deletion.
    EXPECT_EQ(log.Lines(), (QStringList{"Install path : " + env.Home(),
                                        "C_RJBackGUI::ModuleInit() > Init Start.",
                                        "C_RJBackGUI::ModuleInit() > Window & skin Ok.",
                                        "C_RJBackGUI::ModuleInit() > Translator Ok.",
                                        "C_RJBackLook::Init() > Create Panel Ok.",
                                        "C_RJBackLook::Init() > Skin Ok.",
                                        "C_RJBackLook::Init() > Icons Ok.",
                                        "C_Panel_Main::Init() : Header Tab Create Ok.",
                                        "C_Panel_Main::Init() : Header Init Ok.",
                                        "C_Panel_Main::Init() : Tab Init Ok.",
                                        "C_Panel_Content::Init() Content -0- Init Ok.",
                                        "C_Panel_Content::Init() Content -1- Init Ok.",
                                        "C_RJBackTree::Init() > Init Selection tree",
                                        "C_RJBackTree::Init() > Init Selection tree icons OK",
                                        "C_Panel_Content::Init() Content -2- Init Ok.",
                                        "C_Panel_Content::Init() Content -3- Init Ok.",
                                        "C_Panel_Content::Init() Content -4- Init Ok.",
                                        "C_Panel_Content::Init() Content -5- Init Ok.",
                                        "C_Panel_Content::Init() Content -6- Init Ok.",
                                        "C_Panel_Main::Init() : Content Init Ok.",
                                        "C_Panel_Footer::Init() > Footer Create Widget OK.",
                                        "animLogo",
                                        "ok",
                                        "C_Panel_Main::Init() : Footer Init Ok.",
                                        "C_RJBackLook::Init() > MessageBox Ok.",
                                        "C_RJBackLook::Init() > RaiseBox Ok.",
                                        "C_RJBackGUI::ModuleInit() > Look Ok.",
                                        "C_RJBackGUI::ModuleInit() > GUI Panel Ok.",
                                        // the configuration controller applies the start-at-logon setting
                                        "AutoStart()",
                                        "C_RJBackGUI::ModuleInit() > Behavior / State Ok.",
                                        "C_RJBackGUI::ModuleInit() > Config Ok.",
                                        "C_RJBackGUI::ModuleRun() > Init Connect.",
                                        "C_RJBackGUI::ModuleShut() > Connect Shut.",
                                        "C_RJBackGUI::ModuleShut() > state manager Shut.",
                                        "C_RJBackGUI::ModuleShut() > behavior Shut.",
                                        "C_Panel_Main::Shut() > m_Panel_Header Shut.",
                                        "C_Panel_Main::Shut() > m_Panel_TabBar Shut.",
                                        "C_Panel_Main::Shut() > m_Panel_Content Shut.",
                                        "C_Panel_Main::Shut() > m_Panel_Footer Shut.",
                                        "C_RJBackLook::Shut() > m_Panel_Main Shut.",
                                        "C_RJBackLook::Shut() > m_Panel_AdvancedSelection Shut.",
                                        "C_RJBackLook::Shut() > Detach Widget.",
                                        "C_RJBackLook::Shut() > Delete images.",
                                        "C_RJBackLook::Shut() > Delete m_Panel_AdvancedSelection.",
                                        "C_RJBackLook::Shut() > Delete m_Panel_Main.",
                                        "C_RJBackLook::Shut() > Delete m_MessageBox.",
                                        "C_RJProgressBox::~C_RJProgressBox()",
                                        "C_RJBackLook::Shut() > Delete m_ProgressBox.",
                                        "C_RJBackGUI::ModuleShut() > look Shut.",
                                        "C_RJBackGUI::ModuleShut() > translator Shut."}))
        << log.Lines().join('\n').toStdString();
    EXPECT_TRUE(fatalBoxes.isEmpty()) << "everything loaded";

    // Called directly, once the check above has shown that the start itself raised no box, so the
    // single entry must come from this call.
    gui->FatalLoadError();
    EXPECT_EQ(fatalBoxes, QStringList{"Solvanta|Erreur lors du chargement de l'application. Veuillez reinstaller Solvanta"});
    C_RJBackGUI::SetFatalBoxHook({});
}

TEST_F(BackGUITest, PanelRegistryHoldsOnlyWhatTheLookBuilt)
{
    StartModules();
    // The number is valid, but no panel is registered until InitGui() has built the look, so the
    // answer is null and not an error.
    EXPECT_EQ(gui->GetPanel(PANEL_HISTORY), nullptr) << "before the look";
    InitGui();
    EXPECT_NE(gui->GetPanel(PANEL_HISTORY), nullptr);
    EXPECT_NE(gui->GetPanel(PANEL_FOOTER), nullptr);
    EXPECT_NE(gui->GetPanel(PANEL_FORM_GENERAL), nullptr);
    EXPECT_NE(gui->GetPanel(PANEL_FORM_PASSWORD_GATE), nullptr);
    // The two numbers just outside the valid range, which runs from 1 to PANEL_COUNT; both must
    // give null instead of reading beyond the registry.
    for (int number : {0, PANEL_COUNT + 1})
        EXPECT_EQ(gui->GetPanel(number), nullptr) << number;
}

// The fixture ends modules without their shut, as a start cut short does: no
// band of the frame may outlive the look, or its footer ticks into it.
TEST_F(BackGUITest, AModuleDestroyedWithoutItsShutLeavesNoWidgetOfItsFrame)
{
    StartModules();
    InitGui();
    // Kept to be compared after the stop. By then the widget should be destroyed, so the pointer
    // is only looked up in the list and not followed.
    QWidget* footer = gui->GetPanel(PANEL_FOOTER);
    ASSERT_NE(footer, nullptr);
    StopModules();
    EXPECT_FALSE(QApplication::allWidgets().contains(footer));
}

TEST_F(BackGUITest, WindowAtStartFollowsHiddenGuiAndTheNotificationArea)
{
    // hidden_gui keeps the window away only when it is "1" and there is a notification area.
    // Without one the window is shown whatever the setting says, and an empty value counts as not
    // hidden.
    const struct {
        const char* hidden;
        bool tray;
        bool visible;
    } cases[] = {
        {"1", true, false}, {"1", false, true}, {"0", true, true}, {"0", false, true}, {"", true, true}, {"", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("hidden_gui \"%1\", tray %2").arg(c.hidden).arg(c.tray).toStdString());
        // Chosen anew for each case, before the modules start.
        C_RJBackGUI::SetTrayAvailableForTests(c.tray);
        StartModules();
        InitGui();
        gui->GetGuiStore().Set("hidden_gui", c.hidden);
        // Leaves a hidden window that is still marked as minimised. ShowAtStart() must clear that
        // mark too, or the window would come back as an icon.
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
    // The window stays hidden after this, which makes the dialog below the only visible window;
    // closing it is then the moment when Qt, by default, ends the event loop.
    gui->ModuleRun();
    ASSERT_FALSE(gui->isVisible());
    bool closed = false;
    // Waits for the event loop, since timers fire only once exec() runs. The dialog deletes itself
    // on closing, so nothing else has to, and it is the context of the inner timer, which is
    // dropped if the dialog goes first.
    QTimer::singleShot(0, [&] {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QTimer::singleShot(50, dialog, [&closed, dialog] {
            dialog->close();
            closed = true;
        });
    });
    // Ends the loop long after the dialog has closed at about 50 ms. The code 7 tells this exit
    // from an early one, since a quit caused by the closing would make exec() return 0.
    QTimer::singleShot(1000, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(app->exec(), 7) << "the event loop ended when the dialog closed";
    EXPECT_TRUE(closed);
    gui->ModuleShut();
}
