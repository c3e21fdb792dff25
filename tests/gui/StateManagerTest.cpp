// The state manager on the started GUI: each state's page, tabs, flags,
// notification-area state, busy animation and footer, and the screenshots
// of the main window in its states.
#include "LookFixture.h"

#include "base/IAppCenter.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/kit/AnimatedLabel.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/Systray.h"
#include "support/RecordingSink.h"
#include "support/Screenshot.h"

#include <QProgressBar>
#include <QSplashScreen>

#include <gtest/gtest.h>

#include <set>

namespace {

// Each tab as one letter: D disabled and checked, d disabled, C checked, e
// enabled and unchecked.
QString Tabs(C_Panel_TabBar* bar)
{
    QString letters;
    for (int i = 0; i < TAB_COUNT; ++i) {
        const QPushButton* tab = bar->Tab(i);
        // Its own state: a disabled main panel disables every tab as well.
        const bool enabled = !tab->testAttribute(Qt::WA_ForceDisabled);
        // The letter's position is the tab's index, so "edeeeee" means that tab 1 is disabled but
        // not checked.
        letters += enabled ? (tab->isChecked() ? 'C' : 'e') : (tab->isChecked() ? 'D' : 'd');
    }
    return letters;
}

// Index of the one page that is not hidden, -1 if there is none and -2 if there are several. It
// asks isHidden() because isVisible() would also be false whenever a parent window is not shown.
int VisiblePage(C_Panel_Content* content)
{
    int visible = -1;
    for (int page = 0; page < PAGE_COUNT; ++page) {
        if (!content->Page(page)->isHidden())
            visible = visible == -1 ? page : -2;
    }
    return visible;
}

} // namespace

// Runs on the GUI that the base fixture starts, so each test calls Start() first. Widgets keep
// what earlier states did to them, while the on and off flags belong to each manager object; that
// is why Reset() restores the widgets and a test can still begin with a manager that has no flags
// on.
class StateManagerTest : public LookTest {
protected:
    void Start()
    {
        // A selection, so that the idle icon is not the empty-selection one.
        LookTest::Start();
        WriteAll(GetAppCenter()->GetUserDataPath() + "dossiers.txt", QByteArray(1000, 'x'));
        look->FooterDisplay()->SetInterval(0);
    }

    // The home page as the start leaves it, with a manager of its own.
    void Reset()
    {
        // A local manager, so that none of the flags set here reach the manager a case creates
        // afterwards.
        C_RJStateManager reset;
        reset.Init();
        // States 10, 12 and 13 leave every tab disabled, which would otherwise carry over into the
        // next case.
        tabBar->SetTabsEnabled(true);
        // The case of state 16 ends with the advanced selection shown and the main panel disabled,
        // so this is undone before the home page is set.
        reset.SetState(C_RJStateManager::STATE_ADVANCED_CLOSED, true);
        reset.SetState(C_RJStateManager::STATE_HOME, true);
        look->ShowFooterProgress(false);
        footer->BusyAnimation()->Play(0);
        gui->GetTray()->SetState(0);
        // Both texts must be non-empty here, or a case could not tell a state that clears the
        // status lines from one that leaves them alone.
        look->SetStatus("Sauvegarde", "prête", false);
    }

    // Collects the whole set instead of testing one flag, so a comparison also catches a flag that
    // should have been cleared.
    std::set<int> FlagsOn(const C_RJStateManager& manager) const
    {
        std::set<int> on;
        for (int state = 0; state < C_RJStateManager::STATE_COUNT; ++state) {
            if (manager.IsOn(state))
                on.insert(state);
        }
        return on;
    }
};

// Each row starts from the same home page, applies an optional first state and then the tested one
// to a fresh manager, and reads the result from the widgets and the manager's flags.
TEST_F(StateManagerTest, EachStateShowsItsPageTabsAndBusyMode)
{
    Start();
    struct Case {
        // Needed where the result depends on the past: state 10 after 11 stays on page 5, while
        // state 10 alone shows page 0.
        int before; // set on first with the same manager, -1 for none
        int state;
        bool on;
        int page;
        // One letter per tab in index order, as Tabs() returns them.
        const char* tabs;
        int tray;
        int animation;
        // All flags expected on at the end, not only the tested one: state 12 also turns on 0, and
        // 17 leaves 16 on, whereas 10 clears 11.
        std::set<int> flags;
        // Rows that end after the flags take these defaults. Values are positional, so the row of
        // state 16 spells out two false values to reach advancedShown.
        bool progressShown = false;
        bool statusEmptied = false;
        bool advancedShown = false;
    };
    const Case cases[] = {
        {-1, 0, true, 0, "Deeeeee", 0, 0, {0}},
        {-1, 1, true, 1, "edeeeee", 0, 0, {1}},
        {-1, 2, true, 2, "eedeeee", 0, 0, {2}},
        {-1, 3, true, 3, "eeeeeed", 0, 0, {3}},
        {-1, 4, true, 4, "eeeeeDe", 0, 0, {4}, false, true},
        {-1, 5, true, 4, "eeeeede", 0, 0, {5}},
        {-1, 6, true, 5, "eeeeDee", 0, 0, {6}, false, true},
        {-1, 7, true, 6, "eeedeee", 0, 0, {7}},
        {-1, 8, true, 0, "Deeeeee", 0, 0, {8}},
        {-1, 9, true, 4, "eeeeede", 1, 0, {9}},
        {-1, 10, true, 0, "ddddddd", 1, 1, {10}, true},
        {-1, 11, true, 5, "eeeedee", 1, 0, {11}},
        {-1, 12, true, 0, "ddddddd", 4, 1, {0, 12}},
        {-1, 13, true, 0, "ddddddd", 4, 0, {13}},
        {-1, 16, true, 0, "Deeeeee", 0, 0, {16}, false, false, true},
        {16, 17, true, 0, "Deeeeee", 0, 0, {16, 17}},
        {-1, 18, true, 0, "Deeeeee", 0, 1, {18}},
        {1, 1, false, 1, "edeeeee", 0, 0, {}},
        {13, 13, false, 0, "ddddddd", 4, 0, {}},
        {11, 10, true, 5, "ddddddd", 1, 1, {10}, true},
        {10, 10, false, 0, "eeeeeee", 0, 0, {}},
        {12, 12, false, 0, "eeeeeee", 0, 0, {0}},
        {18, 18, false, 0, "Deeeeee", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "state " << c.state << (c.on ? " on" : " off") << " after " << c.before);
        // Must come before the case's own manager acts, since it changes the same widgets that are
        // read below.
        Reset();
        C_RJStateManager manager;
        ASSERT_TRUE(manager.Init());
        if (c.before >= 0)
            manager.SetState(c.before, true);
        manager.SetState(c.state, c.on);
        EXPECT_EQ(VisiblePage(content), c.page);
        EXPECT_EQ(Tabs(tabBar).toStdString(), c.tabs);
        EXPECT_EQ(gui->GetTray()->GetState(), c.tray);
        EXPECT_EQ(footer->BusyAnimation()->CurrentAnimation(), c.animation);
        EXPECT_EQ(FlagsOn(manager), c.flags);
        // The file count caption stands for the footer's progress display as a whole.
        EXPECT_EQ(!footer->FileCountCaption()->isHidden(), c.progressShown);
        EXPECT_EQ(footer->StatusLine2()->text().isEmpty(), c.statusEmptied);
        EXPECT_EQ(footer->StatusLine1()->text().isEmpty(), c.statusEmptied);
        EXPECT_EQ(!look->AdvancedSelection()->isHidden(), c.advancedShown);
        // The main panel has to be disabled exactly while the advanced selection is shown. This is
        // also why Tabs() looks at each tab's own flag: in state 16 it still reports "Deeeeee".
        EXPECT_EQ(mainPanel->isEnabled(), !c.advancedShown);
    }
    EXPECT_TRUE(tabBar->Tab(TAB_RESTORE)->isHidden()) << "the restore and delete tabs are never shown";
    EXPECT_TRUE(tabBar->Tab(TAB_DELETE)->isHidden());
    // Asking for a number outside the known states answers false instead of failing.
    EXPECT_FALSE(states->IsOn(25));
    EXPECT_FALSE(states->IsOn(-1));
}

TEST_F(StateManagerTest, StatesAreLoggedAndUnknownOnesRefused)
{
    Start();
    // Created after Start(), so the states set while the GUI starts are not among the recorded
    // entries.
    RecordingLogger log(2);
    C_RJStateManager manager;
    manager.Init();
    manager.SetState(12, true);
    // Numbers above and below the valid range, once switched on and once off: both are refused
    // with an error entry and nothing else is logged for them.
    manager.SetState(20, true);
    manager.SetState(-1, false);
    manager.SetState(12, false);
    const auto entries = log.Entries();
    std::vector<std::pair<int, QString>> states;
    for (const auto& entry : entries) {
        // Keeps only the manager's own lines, as other parts of the GUI may log in between.
        if (entry.second.contains("C_RJStateManager"))
            states.push_back(entry);
    }
    // Order counts: state 12 logs itself first and then the home state it sets in turn. Accepted
    // calls are entries of level 2, refused ones of level 1.
    EXPECT_EQ(states, (std::vector<std::pair<int, QString>>{
                          {2, "C_RJStateManager::SetState(12, 1)"},
                          {2, "C_RJStateManager::SetState(0, 1)"},
                          {1, "-Error-C_RJStateManager::SetState() > no state 20"},
                          {1, "-Error-C_RJStateManager::SetState() > no state -1"},
                          {2, "C_RJStateManager::SetState(12, 0)"},
                      }));
    // Switching 12 off does not take back the home state that came with it.
    EXPECT_TRUE(manager.IsOn(0));
    EXPECT_FALSE(manager.IsOn(12));
}

TEST_F(StateManagerTest, ScreenshotsOfTheMainWindowInItsStates)
{
    Start();
    // The splash screen is a window of its own and is put away before the main window is shown.
    gui->GetSplash()->hide();
    gui->show();
    // The window alone, as it paints itself.
    const auto shoot = [&](const char* name) { return SaveScreenshotImage(gui->grab().toImage(), name); };
    // Long on purpose: the footer cannot show it in full, which the shortening check below relies
    // on.
    const QString longPath = "/home/claire/Documents/Projets 2026/Rapports trimestriels/Annexes et tableaux "
                             "détaillés/Version définitive relue par la direction/rapport-final-v12.pdf";
    struct Shot {
        int state;
        const char* name;
    };
    const Shot shots[] = {{0, "look-state-0-home"},
                          {1, "look-state-1-history"},
                          {2, "look-state-2-save"},
                          {3, "look-state-3-config"},
                          {7, "look-state-7-data"}};
    for (const Shot& shot : shots) {
        states->SetState(shot.state, true);
        // Set after the state, because a state can itself empty the status lines, as 4 and 6 do in
        // the table of cases.
        look->SetStatus("Prêt", "Dernière sauvegarde réussie", false);
        look->FlushFooter();
        EXPECT_TRUE(shoot(shot.name));
    }

    states->SetState(12, true);
    // State 12 does not show the progress display by itself, unlike state 10, so it is switched on
    // here.
    look->ShowFooterProgress(true);
    C_RJProgressInfo info;
    info.text = "de " + longPath;
    info.itemNumber = 128;
    info.itemCount = 512;
    info.sizeDone = 734003200;
    info.itemSize = 1048576;
    // One more than the largest signed 32-bit value, 2147483647, so a field of that type could not
    // hold it.
    info.sizeTotal = 2147483648;
    // Given independently of the other figures: 128 of 512 items would be 25 percent and the sizes
    // about 34.
    info.percent = 42;
    look->ShowProgress(info);
    look->SetStatus("Sauvegarde en cours", longPath + " et encore un dossier de plus pour dépasser", false);
    look->FlushFooter();
    // Checks only that the label differs from the full text, not where it is cut.
    EXPECT_NE(footer->CurrentFileLabel()->text(), info.text) << "the path is shortened";
    EXPECT_TRUE(shoot("look-state-12-backup-progress"));

    // Ends the backup state first, since it keeps all tabs disabled, and the next picture should
    // show them as in normal use.
    states->SetState(12, false);
    states->SetState(16, true);
    EXPECT_TRUE(shoot("look-state-16-advanced"));
    // After 16, this hides the advanced selection and enables the main panel again, so the size
    // below is measured on the plain window.
    states->SetState(17, true);

    const QImage window = gui->grab().toImage();
    EXPECT_EQ(window.size(), QSize(760, 603));
}
