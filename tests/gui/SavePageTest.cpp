// The save page and its controller against a recording core side: the page's
// panes, the selection's save and revert, the size calculation's start and
// stop with the core's totals, leaving the page with unsaved ticks, and every
// selection write that fails.
#include "ReactionsFixture.h"
#include "TreeRows.h"

#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/PathAliases.h"
#include "base/Shortcuts.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/BehaviorHome.h"
#include "gui/BehaviorSave.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/kit/Label.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanSaveAction.h"
#include "gui/pages/PanSaveMenu.h"
#include "gui/trees/BackTree.h"
#include "support/FrameTool.h"
#include "support/PumpUntil.h"
#include "support/RecordingShell.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The same four bytes must open both the files written here and the ones read back, because
// Lines() cuts four bytes off without looking at them. A change in length has to be made in both
// places.
const QByteArray kHeader("RJ\x01\x01", 4);

// Skips the header unchecked and drops empty lines, so the header followed by "0|4|\n" gives one
// entry, "0|4|". A missing, empty or header-only file gives an empty list as well, which is why
// tests that care about the header compare left(4) themselves.
QStringList Lines(const QByteArray& file)
{
    return QString::fromUtf8(file.mid(4)).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// The documents folder (XDG user folders) holds two folders; the selection
// file takes the whole documents folder.
class SavePageTest : public ReactionsTest {
protected:
    // The base version runs first, then the files are laid out on top of it. docs gets its value
    // here, with a closing slash, so paths are built by plain appending: docs + "a/one.txt".
    void PrepareFolders() override
    {
        ReactionsTest::PrepareFolders();
        docs = env.UserHome() + "Documents/";
        QDir().mkpath(docs + "a");
        QDir().mkpath(docs + "b");
        WriteAll(docs + "a/one.txt", "1");
        WriteAll(docs + "b/two.txt", "22");
        // $HOME stays unexpanded in the file, as the XDG format has it, and the quotes are part of
        // that format. The reader has to resolve it to the same folder as docs.
        WriteAll(env.UserHome() + ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        // Nothing follows the last bar, so the entry takes the folder itself. An excluded
        // subfolder is a further line with a leading minus and its relative path, as in "-0|4|a/".
        WriteAll(UserData() + "dossiers.txt", kHeader + "0|4|\n");
        // The core's settings, which the GUI reloads once the link is up.
        C_RJConfigFile core;
        core.SetFileName(env.Home() + "config.cfg");
        // Both keys start out empty so that StoredSummaryAndTreeRebuilds can count tree rebuilds
        // from a known value: its step to "1" is then a real change.
        core.Set("allowed_drive", "");
        core.Set("allowed_mailers", "");
        ASSERT_TRUE(core.Save(true));
    }
    // The base set-up has to come first, since the look, the controllers and the state manager
    // used below come from it. The page pointer is asserted before the panes are read through it.
    void SetUp() override
    {
        ReactionsTest::SetUp();
        page = GetSavePage();
        ASSERT_NE(page, nullptr);
        tree = page->TreePan()->Tree();
        action = page->MenuPan()->ActionPan();
        selection = page->MenuPan()->SelectionPan();
        // The cast gives null if the controller registered under this id has another type; the
        // assert then ends the test before a case calls through it.
        save = dynamic_cast<C_Behavior_Save*>(behavior->GetController(CONTROLLER_SAVE));
        ASSERT_NE(save, nullptr);
        states->SetState(C_RJStateManager::STATE_SAVE, true);
        // Frames recorded while the GUI came up and the page opened are thrown away, so tests can
        // compare the full list of frames with what their own actions sent.
        coreSide.Clear();
    }

    C_RJBackTreeItem* Row(const QString& path) { return BackTreeRow(tree, path); }
    // The value written is Qt::Checked every time, yet the row's state flips: "a" goes from 1 to 0
    // on one call and back to 1 on the next. The tests therefore read row->state and not the check
    // role. A missing row ends only this helper, and the calling test goes on.
    void Toggle(const QString& path)
    {
        C_RJBackTreeItem* row = Row(path);
        ASSERT_TRUE(row) << path.toStdString();
        row->setData(0, Qt::CheckStateRole, Qt::Checked);
    }
    QString Selection() const { return UserData() + "dossiers.txt"; }
    QString Calculation() const { return GetTmpPath() + "calculate.txt"; }
    C_RJButton* Calculate() const { return selection->CalculateButton(); }
    // Without frames the decoding tool is not called and the result is an empty list, so "nothing
    // was sent" compares directly with QStringList{}.
    QStringList Decoded() const
    {
        return coreSide.Frames().isEmpty() ? QStringList() : FrameToolDecodeAll(coreSide.Frames());
    }
    // Start and stop carry the same id and the same file path and differ only in the answer flag,
    // 0 here and 1 in CalculationStop().
    QString CalculationStart() const
    {
        return "id=20 ans=0 code=0 fields=[str:'" + Calculation() + "']";
    }
    QString CalculationStop() const { return "id=20 ans=1 code=0 fields=[str:'" + Calculation() + "']"; }
    // True only when both buttons are shown, so a false result can also mean that just one of them
    // is hidden. Tests that need both gone check each button by itself.
    bool SaveButtonsShown() const { return Shown(action->SaveButton()) && Shown(action->CancelButton()); }
    // Counts over the whole log of the test, including the build made during set-up, so the figure
    // starts at 1 and not at 0.
    int Populates() const
    {
        return log->Lines().filter("C_RJBackTree::populate() > Init Selection tree RootNodes OK").size();
    }
    // Shown in the window, whether or not the window is on screen.
    bool Shown(const QWidget* widget) const { return widget->isVisibleTo(gui.get()); }
    void Shot(const QString& name) { EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), name)); }

    QString docs;
    // These pointers are looked up again in SetUp() for each test and are not deleted by this
    // class.
    C_Panel_Content_PanSave* page = nullptr;
    C_RJBackTree* tree = nullptr;
    C_Panel_Content_PanSave_MenuPan_Action_QUELTA* action = nullptr;
    C_Panel_Content_PanSave_MenuPan_Selection* selection = nullptr;
    C_Behavior_Save* save = nullptr;
};

// Checks the layout of the page as it first opens, then the two sets of action buttons that
// SetSelectionChanged() swaps.
TEST_F(SavePageTest, PanesAndFirstState)
{
    C_Panel_Content_PanSave_MenuPan_QUELTA* menu = page->MenuPan();
    const struct {
        const char* name;
        QWidget* widget;
        QRect geometry;
        bool visible;
    } widgets[] = {
        {"tree pane", page->TreePan(), {261, 7, 480, 452}, true},
        {"tree", tree, {2, 2, 476, 448}, true},
        {"menu pane", menu, {12, 7, 240, 452}, true},
        {"steps pane", menu->InfoPan(), {0, 0, 238, 83}, true},
        {"step 1", menu->InfoPan()->Step1Label(), {9, 25, 216, 30}, true},
        {"step 2", menu->InfoPan()->Step2Label(), {9, 55, 216, 25}, true},
        {"size pane", selection, {0, 95, 238, 109}, true},
        {"summary", selection->SummaryLabel(), {9, 20, 216, 52}, true},
        {"dots", selection->DotsLabel(), {14, 68, 30, 15}, true},
        {"calculate", Calculate(), {60, 85, 120, 21}, true},
        {"action pane", action, {0, 212, 238, 179}, true},
        {"hint", action->HintLabel(), {9, 25, 216, 40}, true},
        {"advanced", action->AdvancedButton(), {22, 75, 120, 21}, true},
        {"refresh", action->RefreshButton(), {22, 130, 120, 21}, true},
        {"save", action->SaveButton(), {22, 106, 120, 21}, false},
        {"cancel", action->CancelButton(), {22, 154, 120, 21}, false},
        {"now", action->SaveNowButton(), {22, 103, 120, 21}, false},
        {"planned", action->SavePlannedButton(), {22, 130, 120, 21}, false},
    };
    for (const auto& w : widgets) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.widget->geometry(), w.geometry);
        EXPECT_EQ(Shown(w.widget), w.visible);
    }
    EXPECT_EQ(menu->InfoPan()->TitleLabel()->text(), "Sauvegarde");
    EXPECT_EQ(selection->TitleLabel()->text(), "Taille de la sélection");
    EXPECT_EQ(action->TitleLabel()->text(), "Sélection par types de fichier");
    EXPECT_EQ(menu->InfoPan()->Step2Label()->text(), "2 - Puis cliquez sur le bouton \"Enregistrer\"");
    EXPECT_EQ(Calculate()->text(), "Calculer");
    EXPECT_EQ(action->AdvancedButton()->text(), "Sélection avancée...");
    EXPECT_EQ(action->SaveNowButton()->toolTip(), "Cliquez ici pour sauvegarder votre sélection maintenant");
    EXPECT_EQ(selection->DotsLabel()->text(), "");
    EXPECT_EQ(tree->frameShape(), QFrame::NoFrame);
    // The documents row, ticked from the file read when the link came up.
    ASSERT_TRUE(Row("Mes documents"));
    EXPECT_EQ(Row("Mes documents")->state, 1);
    Shot("save-page-start");

    // The placeholder, until the look writes the stored figures.
    C_Panel_Content_PanSave_MenuPan_Selection fresh;
    fresh.Init();
    EXPECT_EQ(fresh.SummaryLabel()->text(), "Date : ##/##/## à##:##<br>Fichiers : #, emails : #<br>Taille : #o");
    fresh.Shut();

    // Turning the flag on is tried first and off second, so the second row proves that the swap is
    // undone. Off also brings up the save button, which was hidden when the page opened.
    const struct {
        bool on;
        bool save, advanced, refresh, now, planned;
    } swaps[] = {{true, false, false, false, true, true}, {false, true, true, true, false, false}};
    // Shown by hand because the page starts with it hidden. The loop can then prove that neither
    // swap touches it.
    action->CancelButton()->show();
    for (const auto& s : swaps) {
        SCOPED_TRACE(s.on);
        action->SetSelectionChanged(s.on);
        EXPECT_EQ(Shown(action->SaveButton()), s.save);
        EXPECT_EQ(Shown(action->AdvancedButton()), s.advanced);
        EXPECT_EQ(Shown(action->RefreshButton()), s.refresh);
        EXPECT_EQ(Shown(action->SaveNowButton()), s.now);
        EXPECT_EQ(Shown(action->SavePlannedButton()), s.planned);
        EXPECT_TRUE(Shown(action->CancelButton()));
        EXPECT_TRUE(Shown(action->HintLabel()));
    }
}

// Follows one selection through four steps that build on each other: saved, changed and reverted,
// emptied and saved, then ticked while the backup buttons are up. Moving a step changes what the
// later ones start from.
TEST_F(SavePageTest, TickSaveAndRevert)
{
    Toggle("Mes documents/a");
    EXPECT_TRUE(SaveButtonsShown());
    EXPECT_TRUE(log->Lines().contains("C_Behavior_Save::onChecked()"));
    Shot("save-page-ticked");

    QTest::mouseClick(action->SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(Shown(action->SaveButton()));
    EXPECT_FALSE(Shown(action->CancelButton()));
    const QByteArray saved = ReadAll(Selection());
    EXPECT_EQ(saved.left(4), kHeader);
    // Unticking "a" does not list the folders that remain: the documents entry stays and an
    // exclusion is added after it.
    EXPECT_EQ(Lines(saved), (QStringList{"0|4|", "-0|4|a/"}));
    EXPECT_FALSE(tree->IsModified());
    EXPECT_EQ(tray->GetState(), 0);

    // Reverted: the row comes back as the file holds it.
    Toggle("Mes documents/a");
    // The saved file excludes "a", so this second toggle ticks it as an unsaved change. Cancel
    // must bring back 0, the saved state, and not the 1 the test began with.
    EXPECT_EQ(Row("Mes documents/a")->state, 1);
    QTest::mouseClick(action->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(SaveButtonsShown());
    EXPECT_EQ(Row("Mes documents/a")->state, 0);
    EXPECT_FALSE(tree->IsModified());

    // Nothing ticked: the icon tells the selection is empty.
    Toggle("Mes documents");
    EXPECT_EQ(Row("Mes documents")->state, 0);
    QTest::mouseClick(action->SaveButton(), Qt::LeftButton);
    // With the documents folder unticked no entry is left, neither the folder nor the earlier
    // exclusion of "a". The tray icon goes to state 3, where a save with something selected gave
    // 0.
    EXPECT_EQ(Lines(ReadAll(Selection())), QStringList{});
    EXPECT_EQ(tray->GetState(), 3);
    // Covers the whole test up to here: neither the two saves nor the revert sent the core a
    // frame.
    EXPECT_TRUE(coreSide.Frames().isEmpty());

    // While the backup buttons are shown a tick leaves the buttons alone.
    action->SetSelectionChanged(true);
    // SetSelectionChanged() does not touch the cancel button, which is still hidden from the last
    // save. Both buttons are thus hidden before the tick, and the checks below would see either
    // one come back.
    action->SaveButton()->hide();
    Toggle("Mes documents/b");
    EXPECT_FALSE(Shown(action->SaveButton()));
    EXPECT_FALSE(Shown(action->CancelButton()));
}

// A calculation works on its own copy of the selection, so the figure covers unsaved ticks while
// the selection file and the modified flag stay as they were.
TEST_F(SavePageTest, CalculateStartsThenStops)
{
    Toggle("Mes documents/b");
    // Old content shows that the click replaces the file, neither leaving it alone nor adding to
    // it.
    WriteAll(Calculation(), "stale");
    QTest::mouseClick(Calculate(), Qt::LeftButton);
    EXPECT_EQ(Calculate()->text(), "Arrêter");
    const QByteArray written = ReadAll(Calculation());
    EXPECT_EQ(written.left(4), kHeader);
    EXPECT_EQ(Lines(written), (QStringList{"0|4|", "-0|4|b/"}));
    EXPECT_TRUE(tree->IsModified()) << "the calculation leaves the selection unsaved";
    EXPECT_TRUE(SaveButtonsShown());
    EXPECT_EQ(Decoded(), QStringList{CalculationStart()});
    EXPECT_TRUE(log->Lines().contains("C_Behavior_Save::CalculateClik()"));
    // The fields are size, number of files and number of emails, in that order, the size as 64
    // bits and the counts as 32. The command is not marked as an answer, so the calculation goes
    // on.
    Send(CMD_SCAN_PROGRESS, {U64(2), U32(1), U32(0)});
    Send(CMD_CALCULATE, {S(docs + "a")});
    // The dots grow with time and not with the totals, so the event loop has to run until the
    // second one appears.
    ASSERT_TRUE(PumpUntil([this] { return selection->DotsLabel()->text() == ".."; }));
    Shot("save-page-calculating");

    QTest::mouseClick(Calculate(), Qt::LeftButton);
    EXPECT_EQ(Calculate()->text(), "Calculer");
    // An assert and not an expectation, because the lines below index the second frame.
    ASSERT_EQ(coreSide.Frames().size(), 2);
    // The fifth byte of a frame holds the answer flag in its top bit; the decoder prints it as
    // ans=1.
    EXPECT_EQ(quint8(coreSide.Frames()[1][4]), 0x80);
    EXPECT_EQ(Decoded()[1], CalculationStop());
    EXPECT_TRUE(SaveButtonsShown());
}

// Tries three ways of changing the page, each with and without a running calculation. A stop may
// be sent only if one is running, and the button must read "Calculer" afterwards in both cases.
TEST_F(SavePageTest, SwitchingPagesStopsOnlyARunningCalculation)
{
    C_Panel_TabBar_QUELTA* tabs = look->MainPanel()->TabBar();
    const std::function<void()> ways[] = {
        [this] { states->SetState(C_RJStateManager::STATE_SAVE, true); },
        [tabs] { QTest::mouseClick(tabs->Tab(TAB_HISTORY), Qt::LeftButton); },
        [tabs] { QTest::mouseClick(tabs->Tab(TAB_HOME), Qt::LeftButton); },
    };
    for (const auto& way : ways) {
        for (const bool running : {false, true}) {
            SCOPED_TRACE(running);
            // Moves off to another state first so that the way under test is a real change, even
            // the one that enters the save page. Frames are cleared after this move, which leaves
            // only those sent by the way itself.
            states->SetState(C_RJStateManager::STATE_DATA, true);
            coreSide.Clear();
            // Nothing was started here: the caption alone tells the controller whether a
            // calculation runs. Changing these texts therefore changes behaviour, not just the
            // display.
            Calculate()->setText(running ? "Arrêter" : "Calculer");
            way();
            EXPECT_EQ(Decoded(), running ? QStringList{CalculationStop()} : QStringList{});
            EXPECT_EQ(Calculate()->text(), "Calculer");
        }
    }
}

// Starting a backup during a calculation sends the stop at once and the start command only after a
// pause. In between, the GUI must still handle what the core sends.
TEST_F(SavePageTest, ManualBackupWaitsForTheStoppedCalculation)
{
    auto* home = dynamic_cast<C_RJBehavior_Home*>(behavior->GetController(CONTROLLER_HOME));
    home->SetAfterCalculationStopForTests(2000);
    Calculate()->setText("Arrêter");
    // The state is set directly, since a click on the home tab would already stop the calculation,
    // and the start button has to find it running.
    states->SetState(C_RJStateManager::STATE_HOME, true);
    coreSide.Clear();
    QTest::mouseClick(manual->StartButton(), Qt::LeftButton);
    EXPECT_EQ(Decoded(), QStringList{CalculationStop()});
    EXPECT_EQ(Calculate()->text(), "Calculer");
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_MANUAL_BACKUP));
    // The GUI keeps handling the core during the pause.
    CoreSends(CMD_PING);
    EXPECT_TRUE(Handled().contains(CMD_PING));
    // Still one frame: the ping was handled inside the pause, before the backup command went out.
    // If the pause were too short this count could already be 2.
    EXPECT_EQ(coreSide.Frames().size(), 1);
    ASSERT_TRUE(PumpUntil([this] { return coreSide.Frames().size() == 2; }));
    EXPECT_EQ(Decoded()[1], "id=1 ans=0 code=0 fields=[str:'20', bool:false]");
}

// Each case unticks "a" and goes to the history tab. The page is left in all four; what differs is
// whether the file takes the change and whether the tree keeps it.
TEST_F(SavePageTest, LeavingWithUnsavedTicks)
{
    const struct {
        const char* name;
        int answer;       // the box's result
        bool refused;     // another box is open
        QStringList file; // the selection file afterwards
        int rowState;     // "a" afterwards
    } cases[] = {
        {"Oui", 0, false, {"0|4|", "-0|4|a/"}, 0},
        {"Non", 1, false, {"0|4|"}, 1},
        {"closed", I_RJMessageBox::CLOSED, false, {"0|4|"}, 1},
        {"refused", 0, true, {"0|4|"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "Oui" case leaves an exclusion in the file. Writing it anew and restoring the tree
        // puts "a" back to 1, so the toggle below unticks it in each case.
        WriteAll(Selection(), kHeader + "0|4|\n");
        tree->RestoreSelection(Selection());
        states->SetState(C_RJStateManager::STATE_SAVE, true);
        Toggle("Mes documents/a");
        ASSERT_TRUE(SaveButtonsShown());
        box.runs.clear();
        box.answer = c.answer;
        if (c.refused) {
            // Holding the behaviour's lock stands for another open box. It is released right after
            // the click, or the next cases would be refused too.
            ASSERT_TRUE(behavior->Lock());
        }
        QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_HISTORY), Qt::LeftButton);
        if (c.refused) {
            behavior->Unlock();
            EXPECT_TRUE(box.runs.isEmpty());
        } else {
            ASSERT_EQ(box.runs.size(), 1);
            EXPECT_EQ(box.runs[0].text, "Enregistrer les modifications apportées à votre sélection ?");
            EXPECT_EQ(box.runs[0].buttons, (QStringList{"Oui", "Non"}));
            EXPECT_EQ(box.runs[0].widths, (QList<int>{40, 40}));
            EXPECT_EQ(box.runs[0].picture, int(I_RJMessageBox::WARNING));
            EXPECT_FALSE(box.runs[0].countdown);
        }
        EXPECT_FALSE(SaveButtonsShown());
        EXPECT_EQ(Lines(ReadAll(Selection())), c.file);
        EXPECT_EQ(Row("Mes documents/a")->state, c.rowState);
        EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_HISTORY));
    }
}

// A folder in the place of the file: the tests run as root, so permissions
// cannot make a write fail.
TEST_F(SavePageTest, WriteFailuresAreReportedAndStartNothing)
{
    const QString saveFailed = "Impossible d'enregistrer votre sélection.";
    const struct {
        const char* name;
        bool calculation; // which file is blocked
        std::function<void()> act;
        QString text;
        bool buttonsAfter;
        int stateOn; // -1: the save page stays
    } cases[] = {
        {"SaveClik", false, [this] { QTest::mouseClick(action->SaveButton(), Qt::LeftButton); }, saveFailed, true,
         -1},
        {"CalculateClik", true, [this] { QTest::mouseClick(Calculate(), Qt::LeftButton); },
         "Impossible de préparer le calcul de votre sélection.", true, -1},
        {"SaveNowClick", false, [this] { save->SaveNowClick(); }, saveFailed, true, -1},
        {"SavePlannifClick", false, [this] { save->SavePlannifClick(); }, saveFailed, true, -1},
        {"leaving", false, [this] { QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_HISTORY), Qt::LeftButton); },
         saveFailed, false, C_RJStateManager::STATE_HISTORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Selection(), kHeader + "0|4|\n");
        tree->RestoreSelection(Selection());
        states->SetState(C_RJStateManager::STATE_SAVE, true);
        tray->SetState(1);
        Toggle("Mes documents/a");
        const QString blocked = c.calculation ? Calculation() : Selection();
        // The file has to go first, as a folder cannot be made where a file stands. The result is
        // ignored because the calculation file may not exist yet.
        QFile::remove(blocked);
        ASSERT_TRUE(QDir().mkpath(blocked));
        coreSide.Clear();
        box.runs.clear();
        // Matters for the leaving case, where it answers "Oui" to the question and so leads to the
        // save that fails.
        box.answer = 0;
        c.act();
        ASSERT_FALSE(box.runs.isEmpty());
        // The last box is the one to compare: on leaving, the question comes first and the failure
        // message after it.
        EXPECT_EQ(box.runs.last().text, c.text);
        EXPECT_TRUE(coreSide.Frames().isEmpty());
        EXPECT_EQ(SaveButtonsShown(), c.buttonsAfter);
        EXPECT_TRUE(tree->IsModified()) << "the tree keeps the changes";
        EXPECT_EQ(Row("Mes documents/a")->state, 0);
        EXPECT_EQ(Calculate()->text(), "Calculer");
        EXPECT_TRUE(states->IsOn(c.stateOn < 0 ? C_RJStateManager::STATE_SAVE : c.stateOn));
        // Removing works only on an empty folder, so this also shows that nothing was written
        // inside it. It clears the path for the next case, which writes the selection file there
        // again.
        EXPECT_TRUE(QDir().rmdir(blocked));
    }
}

// SaveNowClick() saves, goes to the home page and starts a backup unless the selection is empty;
// SavePlannifClick() tells the user about the schedule and opens the settings.
TEST_F(SavePageTest, BackupNowAndPlanned)
{
    Toggle("Mes documents/a");
    tray->SetState(1);
    // Disabled on purpose: the empty selection further down must leave the save tab enabled, so
    // that the user can go back and tick something.
    look->MainPanel()->TabBar()->SetTabsEnabled(false);
    save->SaveNowClick();
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_MANUAL_BACKUP));
    EXPECT_EQ(Lines(ReadAll(Selection())), (QStringList{"0|4|", "-0|4|a/"}));
    EXPECT_TRUE(Shown(GetHomePage()));
    EXPECT_TRUE(box.runs.isEmpty());
    EXPECT_EQ(Decoded(), QStringList{"id=1 ans=0 code=0 fields=[str:'20', bool:false]"});
    EXPECT_FALSE(SaveButtonsShown());

    // Nothing ticked: the home page and the box, no backup.
    states->SetState(C_RJStateManager::STATE_BACKING_UP, false);
    states->SetState(C_RJStateManager::STATE_SAVE, true);
    // Unticks the whole documents folder, as in TickSaveAndRevert, so SaveNowClick() finds nothing
    // to back up.
    Toggle("Mes documents");
    coreSide.Clear();
    save->SaveNowClick();
    EXPECT_TRUE(Shown(GetHomePage()));
    EXPECT_TRUE(look->MainPanel()->TabBar()->Tab(TAB_SAVE)->isEnabled());
    ASSERT_EQ(box.runs.size(), 1);
    EXPECT_EQ(box.runs[0].text, "Votre sélection de sauvegarde est vide.");
    EXPECT_TRUE(coreSide.Frames().isEmpty());

    box.runs.clear();
    states->SetState(C_RJStateManager::STATE_SAVE, true);
    // Brings up the backup buttons so the checks at the end can show that planning puts the usual
    // ones back.
    action->SetSelectionChanged(true);
    save->SavePlannifClick();
    ASSERT_EQ(box.runs.size(), 1);
    // Only the fixed opening is compared; the text goes on after "soit" and that part is left
    // unchecked.
    EXPECT_TRUE(box.runs[0].text.startsWith(
        "Vous allez être dirigé vers l'écran de planification. Vous pourrez y configurer les horaires de "
        "sauvegardes automatiques du logiciel. Par défaut le logiciel a été configuré à l'heure d'installation du "
        "logiciel soit"))
        << box.runs[0].text.toStdString();
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_CONFIG));
    // isHidden() reads the button's own flag. Shown() would also be false for a button whose page
    // is hidden, and could not tell these buttons apart once another page is up.
    EXPECT_TRUE(action->SaveButton()->isHidden());
    EXPECT_TRUE(action->SaveNowButton()->isHidden());
    EXPECT_FALSE(action->AdvancedButton()->isHidden());
}

// Covers the page's three side actions: opening a file from its row, reading the folders again,
// and showing the advanced selection.
TEST_F(SavePageTest, PreviewRefreshAndAdvancedSelection)
{
    RecordingShell shell;
    C_RJBackTreeItem* file = Row("Mes documents/a/one.txt");
    ASSERT_TRUE(file);
    // The signal is emitted directly, so the row needs no place on screen. The shell records the
    // real path behind it: "Mes documents/a/one.txt" opens docs + "a/one.txt".
    emit tree->itemDoubleClicked(file, 0);
    EXPECT_EQ(shell.opened, QStringList{docs + "a/one.txt"});
    EXPECT_TRUE(log->Lines().contains("C_Behavior_Save::PreviewClick()"));

    WriteAll(docs + "a/new.txt", "new");
    // The new file must stay absent until the button is clicked, which shows that it is the
    // refresh that brings it in.
    EXPECT_FALSE(Row("Mes documents/a/new.txt"));
    QTest::mouseClick(action->RefreshButton(), Qt::LeftButton);
    EXPECT_TRUE(Row("Mes documents/a/new.txt"));
    EXPECT_TRUE(log->Lines().contains("C_Behavior_Save::RefreshClick()"));

    QTest::mouseClick(action->AdvancedButton(), Qt::LeftButton);
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_ADVANCED_SHOWN));
    EXPECT_TRUE(Shown(look->AdvancedSelection()));
    EXPECT_TRUE(log->Lines().contains("C_Behavior_Save::onAdvancedSelectionButtonClicked()"));
    states->SetState(C_RJStateManager::STATE_ADVANCED_CLOSED, true);
}

// Checks the text made from each total, then how often the label is renewed: running totals are
// limited to one per interval, while the final result goes through at once.
TEST_F(SavePageTest, CalculationTotals)
{
    C_RJLabel* summary = selection->SummaryLabel();
    C_RJLabel* dots = selection->DotsLabel();
    C_RJConfigFile& core = gui->GetCoreStore();
    C_RJConfigFile& store = gui->GetGuiStore();
    // Read once and expected throughout most of the test, so the clock advances below must stay
    // within the same second.
    const QString date = clock.Now().toString("yyyy-MM-dd HH:mm:ss");
    const QString over = " <br> Dépassement du forfait";
    const struct {
        const char* maxsize;
        const char* mailers;
        quint64 size;
        QString text;
    } cases[] = {
        {"", "", 500, "Date : " + date + "<br>Fichiers : 7  Taille : 500 o"},
        {"", "", 2000, "Date : " + date + "<br>Fichiers : 7  Taille : 1.95 Ko"},
        {"0", "", 2000, "Date : " + date + "<br>Fichiers : 7  Taille : 1.95 Ko"},
        {"-1", "", 2000, "Date : " + date + "<br>Fichiers : 7  Taille : 1.95 Ko"},
        {"1000", "", 500, "Date : " + date + "<br>Fichiers : 7  Taille : 500 o"},
        {"1000", "", 2000, "Date : " + date + "<br>Fichiers : 7  Taille : 1.95 Ko" + over},
        {"1000", "6", 2000, "Date : " + date + "<br>Fichiers : 7 , Emails : 3<br>  Taille : 1.95 Ko" + over},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.maxsize) + " " + std::to_string(c.size));
        core.Set("maxsize", c.maxsize);
        core.Set("allowed_mailers", c.mailers);
        Send(CMD_SCAN_PROGRESS, {U64(c.size), U32(7), U32(3)});
        EXPECT_EQ(summary->text().toStdString(), c.text.toStdString());
        // Moves past the interval so that the next total is shown at once and not held back.
        clock.Advance(100);
    }
    core.Set("maxsize", "1000");
    core.Set("allowed_mailers", "");
    Shot("save-page-over-quota");
    EXPECT_TRUE(behavior->TickTimer()->isActive());
    ASSERT_TRUE(PumpUntil([dots] { return dots->text() == "..."; }));

    // Wrong counts and types show nothing.
    const QString before = summary->text();
    const QList<QList<Field>> wrong = {{U64(1), U32(1)},
                                       {U64(1), U32(1), U32(1), U32(1)},
                                       {U32(1), U32(1), U32(1)},
                                       {U64(1), S("1"), U32(1)}};
    // Without this step a wrong command could be held back by the interval, and the unchanged
    // label would prove nothing.
    clock.Advance(100);
    for (const auto& fields : wrong)
        Send(CMD_SCAN_PROGRESS, fields);
    EXPECT_EQ(summary->text().toStdString(), QString(before).toStdString());

    // A thousand running totals and the final result handled in one go, as
    // a fast stream arrives: the label is set by the first, then by the final
    // one at once. The hook sees the label as each command starts.
    clock.Advance(100);
    Calculate()->setText("Arrêter");
    QStringList seen;
    // The hook refers to local variables, so it has to be taken off before they go out of scope;
    // that is done right after the events are processed.
    behavior->SetCommandHookForTests([&](I_RJCommand*) { seen << summary->text(); });
    for (quint32 files = 1; files <= 1000; ++files) {
        const C_RJCommand running = MakeCommand(CMD_SCAN_PROGRESS, {U64(10), U32(files), U32(0)});
        // Sent straight to the link with no event handling in the loop, so the commands pile up
        // until processEvents() takes them together.
        coreLink.Send(running.GetBuffer(), running.GetSize());
    }
    C_RJCommand final = MakeCommand(CMD_SCAN_PROGRESS, {U64(900), U32(1234), U32(5)});
    // Marking the command as an answer with code 0 is what makes it the final result; the running
    // totals carry no such mark.
    final.SetAnswer(0);
    coreLink.Send(final.GetBuffer(), final.GetSize());
    QCoreApplication::processEvents();
    behavior->SetCommandHookForTests(nullptr);
    ASSERT_EQ(seen.size(), 1001);
    const QString first = "Date : " + date + "<br>Fichiers : 1  Taille : 10 o";
    // seen[0] is the label before the first total, hence mid(1). The other 1000 entries, up to the
    // start of the final command, must all show one file. The two spaces after the 1 keep 10 or
    // 1000 from matching.
    EXPECT_EQ(seen.mid(1).filter(first).size(), 1000) << "set once while the running totals came";
    EXPECT_EQ(summary->text().toStdString(), QString("Date : " + date + "<br>Fichiers : 1234  Taille : 900 o").toStdString());
    EXPECT_FALSE(behavior->TickTimer()->isActive());
    EXPECT_EQ(dots->text(), "");
    EXPECT_EQ(Calculate()->text(), "Calculer");
    // Nothing pending shows after the final result.
    QTest::qWait(2 * C_RJCalculationDisplay::RUNNING_INTERVAL_MS);
    EXPECT_EQ(summary->text().toStdString(), QString("Date : " + date + "<br>Fichiers : 1234  Taille : 900 o").toStdString());
    Shot("save-page-result");

    // Kept enciphered in the GUI store.
    C_RJConfigFile reread;
    reread.SetFileName(UserData() + "config.cfg");
    ASSERT_TRUE(reread.Load(true));
    EXPECT_EQ(reread.Get("calculate_date"), date);
    EXPECT_EQ(reread.Get("calculate_nbf"), "1234");
    EXPECT_EQ(reread.Get("calculate_nbm"), "5");
    EXPECT_EQ(reread.Get("calculate_size"), "900");
    EXPECT_EQ(store.Get("calculate_size"), "900");

    // A later stream shows its last totals once the interval is over.
    for (quint32 files = 1; files <= 3; ++files)
        Send(CMD_SCAN_PROGRESS, {U64(10), U32(files), U32(0)});
    ASSERT_TRUE(PumpUntil([summary] { return summary->text().contains("Fichiers : 3 "); }));
}

// The size box follows the saved selection. A calculation of unsaved ticks
// shows its result; dropping the ticks ("Annuler", or "Non" on leaving the
// page) shows the saved selection's figure again, also when the result comes
// after (the calculation is stopped); saving them keeps their result, also
// when it comes after (the calculation goes on).
TEST_F(SavePageTest, SizeBoxFollowsTheSavedSelection)
{
    C_RJLabel* summary = selection->SummaryLabel();
    C_RJConfigFile& store = gui->GetGuiStore();
    // 1546188226 bytes are 1.44 Go. The stored figures have a layout of their own, with the emails
    // always on the line here, so the text also shows which source filled the box.
    const QString saved = "Date : 2026-01-02 03:04:05<br>Fichiers : 70344, emails : 0<br>Taille : 1.44 Go";
    const auto totals = [this](quint32 files, bool final) {
        C_RJCommand command = MakeCommand(CMD_SCAN_PROGRESS, {U64(3103), U32(files), U32(0)});
        if (final)
            command.SetAnswer(0);
        CoreSends(command);
    };
    const struct {
        const char* name;
        bool resultAfter; // the result comes only after the ticks were dropped or saved
        std::function<void()> act;
        bool showsSaved;
        const char* kept;
    } cases[] = {
        {"Annuler", false, [&] { QTest::mouseClick(action->CancelButton(), Qt::LeftButton); }, true, "70344"},
        {"Annuler while it runs", true, [&] { QTest::mouseClick(action->CancelButton(), Qt::LeftButton); }, true,
         "70344"},
        {"Non on leaving the page", false,
         [&] {
             box.answer = 1;
             QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_HISTORY), Qt::LeftButton);
         },
         true, "70344"},
        {"Enregistrer", false, [&] { QTest::mouseClick(action->SaveButton(), Qt::LeftButton); }, false, "10"},
        {"Enregistrer while it runs", true, [&] { QTest::mouseClick(action->SaveButton(), Qt::LeftButton); },
         false, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.Advance(100); // past the interval of the running totals
        // Built after the clock has moved, since the label takes its date from that same clock.
        // 3103 / 1024 gives 3.03 Ko.
        const QString ticked = "Date : " + clock.Now().toString("yyyy-MM-dd HH:mm:ss")
                               + "<br>Fichiers : 10  Taille : 3.03 Ko";
        store.Set("calculate_date", "2026-01-02 03:04:05");
        store.Set("calculate_nbf", "70344");
        store.Set("calculate_nbm", "0");
        store.Set("calculate_size", "1546188226");
        look->ShowStoredCalculation();
        ASSERT_EQ(summary->text(), saved);
        WriteAll(Selection(), kHeader + "0|4|\n");
        tree->RestoreSelection(Selection());
        states->SetState(C_RJStateManager::STATE_SAVE, true);
        Toggle("Mes documents/a");
        QTest::mouseClick(Calculate(), Qt::LeftButton);
        // Drops the frame that started the calculation, so that a stop is the only frame expected
        // later.
        coreSide.Clear();
        totals(10, !c.resultAfter);
        EXPECT_EQ(summary->text(), ticked);
        c.act();
        // Dropped ticks stop their calculation; saved ones let it go on.
        const bool goesOn = c.resultAfter && !c.showsSaved;
        EXPECT_EQ(Decoded(), c.resultAfter && c.showsSaved ? QStringList{CalculationStop()} : QStringList{});
        EXPECT_EQ(Calculate()->text(), goesOn ? "Arrêter" : "Calculer");
        if (!goesOn)
            EXPECT_EQ(selection->DotsLabel()->text(), "");
        if (c.resultAfter) {
            // Sent in the stopped case too, as the core may have finished before it saw the stop.
            // This late result must change neither the label nor the stored count.
            totals(12, true);
            EXPECT_FALSE(behavior->TickTimer()->isActive());
        }
        // replace() changes its string in place, so it works on a copy of the constant text. The
        // space after the 10 keeps the match to the whole number.
        const QString result = goesOn ? QString(ticked).replace("Fichiers : 10 ", "Fichiers : 12 ") : ticked;
        EXPECT_EQ(summary->text(), c.showsSaved ? saved : result);
        EXPECT_EQ(store.Get("calculate_nbf"), c.kept);
        if (std::string(c.name) == "Annuler while it runs")
            Shot("save-page-calculation-dropped");
    }
}

// First the stored figures and view options as the look applies them, then which changes in the
// core's settings make the tree build again.
TEST_F(SavePageTest, StoredSummaryAndTreeRebuilds)
{
    C_RJConfigFile& store = gui->GetGuiStore();
    store.Set("calculate_date", "2026-01-02 03:04:05");
    store.Set("calculate_nbf", "12");
    // The label shows rich text, so markup inside a stored value has to come out escaped and not
    // be drawn as bold.
    store.Set("calculate_nbm", "<b>4</b>");
    store.Set("calculate_size", "3072");
    store.Set("tree_view_hidden", "1");
    store.Set("tree_view_file", "0");
    look->ShowSelectionSummary();
    EXPECT_EQ(selection->SummaryLabel()->text(),
              "Date : 2026-01-02 03:04:05<br>Fichiers : 12, emails : &lt;b&gt;4&lt;/b&gt;<br>Taille : 3 Ko");
    EXPECT_TRUE(tree->showHidden);
    EXPECT_FALSE(tree->showFiles);

    // The first refresh (on connection) built the tree; then only a change of
    // the allowed drives or mail clients rebuilds it.
    EXPECT_EQ(Populates(), 1);
    C_RJConfigFile& core = gui->GetCoreStore();
    const struct {
        const char* key;
        const char* value;
        int populates;
    } steps[] = {{"maxsize", "5", 1}, {"allowed_drive", "1", 2}, {"allowed_drive", "1", 2},
                 {"allowed_mailers", "6", 3}, {"usedsize", "1", 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.key) + "=" + s.value);
        core.Set(s.key, s.value);
        ASSERT_TRUE(core.Save(true));
        look->RefreshSettings();
        EXPECT_EQ(Populates(), s.populates);
    }
}

// The two boxes as the look's message box draws them: while the scripted box
// is open, the look's box is filled the same way and captured over the window.
TEST_F(SavePageTest, BoxesOnScreen)
{
    // Queues a script that runs later, when the box opens, so the shot name and the answer are
    // captured by value. It has to be queued before the click, and it must answer the box after
    // the capture.
    const auto captureThenAnswer = [this](const QString& shot, int answer) {
        box.scripts.push_back([this, shot, answer] {
            SaveBoxOverWindow(shot, box.runs.last());
            box.Answer(answer);
        });
    };
    Toggle("Mes documents/a");
    QFile::remove(Selection());
    ASSERT_TRUE(QDir().mkpath(Selection()));
    captureThenAnswer("save-page-write-failed", 0);
    QTest::mouseClick(action->SaveButton(), Qt::LeftButton);
    // The failed save leaves the buttons up, so the same unsaved change can then raise the leaving
    // question.
    EXPECT_TRUE(SaveButtonsShown());
    ASSERT_TRUE(QDir().rmdir(Selection()));

    // Answer 1 is "Non". The selection path now holds neither a file nor a folder, and dropping
    // the change must still leave the tree unmodified.
    captureThenAnswer("save-page-leaving-question", 1);
    QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_HISTORY), Qt::LeftButton);
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_HISTORY));
    EXPECT_FALSE(tree->IsModified());
}
