/*
 * Drives the window's controllers through the widgets and menu entries a user would click, and
 * checks what comes out. A click or menu action goes to a controller, which may open the fake
 * message box, change the state manager's states and send frames to the core's side. The tests
 * read these three places, and the log, after the action. Since they collect over a whole test, a
 * test clears them or notes the log's length before the step it checks. Questions are answered by
 * a script queued before the click or by the box's fixed answer, and tests of the program's end
 * run the real event loop with a timer as a guard.
 */
#include "ReactionsFixture.h"

#include "gui/BehaviorData.h"
#include "gui/BehaviorHistory.h"
#include "gui/BehaviorHome.h"
#include "gui/BehaviorTabBar.h"
#include "gui/PanelFooter.h"
#include "gui/PanelHeader.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "support/FrameTool.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

// Writes a frame as upper-case byte pairs with a space between them, the form of the literals it
// is compared with, such as "52 4A 02".
QByteArray Hex(const QByteArray& frame)
{
    return frame.toHex(' ').toUpper();
}

} // namespace

class ControllersTest : public ReactionsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the next line already reads behavior.
        ReactionsTest::SetUp();
        // The cast gives null when the controller has another type, and the assertion then fails
        // the set-up, so that the test body does not run.
        homeController = dynamic_cast<C_RJBehavior_Home*>(behavior->GetController(CONTROLLER_HOME));
        ASSERT_NE(homeController, nullptr);
    }
    // The footer's first status line: set while the backup prepares.
    void Preparing(bool on) { look->SetStatus(on ? "Recherche des fichiers en cours..." : "", "", false); }
    C_RJBehavior_Home* homeController = nullptr;
};

// An empty selection is refused; offline, the backup is asked all the same:
// the core asks the service first, and the window shows what it answers.
TEST_F(ControllersTest, ManualBackupIsRefusedWhenEmptyAndAskedOtherwise)
{
    // Runs recorded earlier are dropped, so that a size of 1 means the box opened by this click.
    box.runs.clear();
    tray->SetState(3);
    QTest::mouseClick(manual->StartButton(), Qt::LeftButton);
    // A fatal check, because the next line indexes the list.
    ASSERT_EQ(box.runs.size(), 1);
    EXPECT_EQ(box.runs[0].text, "Votre sélection de sauvegarde est vide.");
    EXPECT_TRUE(coreSide.Frames().isEmpty());
    // A refusal leaves no trace: nothing is sent, the backup state stays off and the button can be
    // clicked again.
    EXPECT_FALSE(states->IsOn(C_RJStateManager::STATE_MANUAL_BACKUP));
    EXPECT_TRUE(manual->StartButton()->isEnabled());

    tray->SetState(2); // offline
    box.runs.clear();
    QTest::mouseClick(manual->StartButton(), Qt::LeftButton);
    EXPECT_TRUE(box.runs.isEmpty());
    // The state is on as soon as the request is sent, before any answer from the core. It is what
    // locks the start button, the switch-off box and the history tab checked below.
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_MANUAL_BACKUP));
    EXPECT_FALSE(manual->StartButton()->isEnabled());
    EXPECT_FALSE(manual->SwitchOffBox()->isEnabled());
    EXPECT_FALSE(look->MainPanel()->TabBar()->Tab(TAB_HISTORY)->isEnabled());
    EXPECT_EQ(tray->GetState(), 4);
    ASSERT_EQ(coreSide.Frames().size(), 1);
    // The last byte carries the switch-off box: 00 here, where it is not ticked, and 01 in the
    // request at the end of this test, where it is. The rest of the two frames is the same.
    EXPECT_EQ(Hex(coreSide.Frames()[0]), "52 4A 02 00 00 00 00 00 01 08 32 30 00 07 00");
    EXPECT_EQ(FrameToolDecode(coreSide.Frames()[0]), "id=1 ans=0 code=0 fields=[str:'20', bool:false]");
    EXPECT_TRUE(log->Lines().contains(" C_RJBehavior_Home::ManualBackupClick()"));
    states->SetState(C_RJStateManager::STATE_HOME, true); // the page in view
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "home-backup-requested"));

    // Ticked, from the icon's menu.
    states->SetState(C_RJStateManager::STATE_BACKING_UP, false);
    // The first request is dropped, so that index 0 below is the frame sent from the menu.
    coreSide.Clear();
    manual->SwitchOffBox()->setChecked(true);
    tray->ContextActionClicked(tray->StartAction());
    ASSERT_EQ(coreSide.Frames().size(), 1);
    EXPECT_EQ(Hex(coreSide.Frames()[0]), "52 4A 02 00 00 00 00 00 01 08 32 30 00 07 01");
}

// Each case picks the question through the footer's status, answers it by the button's index and
// compares the frames sent. The answer is an index into the buttons, so 1 is "Non" in both
// questions.
TEST_F(ControllersTest, CancellationAsksAndSendsThreeAnswerFrames)
{
    struct Case {
        const char* name;
        bool preparing;
        bool refused; // another box is open
        int answer;
        QStringList buttons;
        QString question;
        int code; // -1: nothing sent
    };
    const QString cancel = "Voulez vous annuler la sauvegarde ?";
    const QString keep = "Voulez vous conserver les fichiers déjà transférés ?";
    const QStringList twoButtons{"Oui", "Non"};
    const QStringList threeButtons{"Oui", "Non", "Annuler"};
    // The same button means different things in the two questions. "Oui" sends code 0 while
    // preparing, but code 1 during the transfer, where it keeps the files already sent. "Non"
    // sends nothing while preparing, but code 0 during the transfer, where the backup still stops.
    // There only "Annuler" lets it go on.
    const Case cases[] = {
        {"preparing, Oui", true, false, 0, twoButtons, cancel, 0},
        {"preparing, Non", true, false, 1, twoButtons, cancel, -1},
        {"transfer, Oui", false, false, 0, threeButtons, keep, 1},
        {"transfer, Non", false, false, 1, threeButtons, keep, 0},
        {"transfer, Annuler", false, false, 2, threeButtons, keep, -1},
        {"box refused", false, true, 0, {}, {}, -1},
    };
    // Ticked so that the first answer frame has to carry true; the quit test below, which does not
    // tick it, expects false.
    manual->SwitchOffBox()->setChecked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coreSide.Clear();
        box.runs.clear();
        Preparing(c.preparing);
        bool disabledWhileAsked = false;
        // The box is answered by the script while it is open, as the user would.
        box.scripts.push_back([&] {
            // Read from inside the box's own event loop: once the click returns, the button is
            // enabled again and the disabled phase could no longer be seen.
            disabledWhileAsked = !manual->StopButton()->isEnabled();
            box.Answer(c.answer);
        });
        if (c.refused) {
            // Holding the lock stands for another open box, so the cancel action must return
            // without asking.
            ASSERT_TRUE(behavior->Lock());
        }
        tray->ContextActionClicked(tray->CancelAction());
        if (c.refused) {
            behavior->Unlock();
            // The script was never taken, since no box ran. Left in the queue, it would answer the
            // next box instead of that box's own script.
            box.scripts.clear();
            EXPECT_TRUE(box.runs.isEmpty());
        } else {
            ASSERT_EQ(box.runs.size(), 1);
            EXPECT_EQ(box.runs[0].buttons, c.buttons);
            // The widths go with the captions by position, so the 60 belongs to "Annuler".
            EXPECT_EQ(box.runs[0].widths, c.buttons.size() == 3 ? QList<int>({40, 40, 60}) : QList<int>({40, 40}));
            EXPECT_EQ(box.runs[0].text, c.question);
            EXPECT_EQ(box.runs[0].picture, I_RJMessageBox::QUESTION);
            EXPECT_FALSE(box.runs[0].countdown);
            EXPECT_TRUE(disabledWhileAsked);
        }
        EXPECT_TRUE(manual->StopButton()->isEnabled());
        if (c.code < 0) {
            EXPECT_TRUE(coreSide.Frames().isEmpty());
            continue;
        }
        const QString answer = QString("id=1 ans=1 code=%1 fields=").arg(c.code);
        // One answer gives three frames in this order, all with the same code. The first has the
        // field '20' of the backup request and is the one that also carries the switch-off choice.
        EXPECT_EQ(FrameToolDecodeAll(coreSide.Frames()),
                  (QStringList{answer + "[str:'20', bool:true]", answer + "[str:'10']", answer + "[str:'23']"}));
        // Byte 4 holds the answer flag and the code together: code 1 gives 0x81. The cast to
        // quint8 matters where char is signed, as the byte would otherwise compare as a negative
        // number.
        for (const QByteArray& frame : coreSide.Frames())
            EXPECT_EQ(quint8(frame[4]), 0x80 | c.code);
    }
}

// The backup ends while the stop question is asked: the box closes without
// an answer and the end shows as usual, the page back at rest. An answer the
// user would give after that is never sent. The end may also still wait
// behind a box that has just closed: then nothing is asked.
TEST_F(ControllersTest, TheStopQuestionClosesWhenTheBackupEnds)
{
    struct Case {
        const char* name;
        bool preparing;
        bool endWaiting; // the end came while another box was open
    };
    const Case cases[] = {
        {"transfer question", false, false},
        {"preparing question", true, false},
        {"end waiting behind another box", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states->SetState(C_RJStateManager::STATE_BACKING_UP, true);
        Send(CMD_RUNNING, {U32(15)});
        Preparing(c.preparing);
        coreSide.Clear();
        box.runs.clear();
        // The log goes on growing from case to case, so the check further down looks only at the
        // lines after this mark.
        const qsizetype mark = log->Lines().size();
        if (c.endWaiting) {
            // The end arrives while the lock is held and has to wait. The cancel action that
            // follows the unlock must notice it and open no box.
            ASSERT_TRUE(behavior->Lock());
            Send(CMD_NOTICE, {U32(16)});
            Send(CMD_RUNNING, {U32(16)});
            behavior->Unlock();
        } else {
            // The end is sent from inside the open box, and the "Non" is posted after it. During
            // the transfer a "Non" that counted would send three frames with code 0, so the empty
            // frame list below shows that it was dropped.
            box.scripts.push_back([&] {
                Send(CMD_NOTICE, {U32(16)});
                Send(CMD_RUNNING, {U32(16)});
                // "Non", clicked once the backup has ended.
                QTimer::singleShot(0, [&] { box.Answer(1); });
            });
        }
        tray->ContextActionClicked(tray->CancelAction());
        EXPECT_EQ(box.runs.size(), c.endWaiting ? 0 : 1);
        // A script left over would answer the box of the next case.
        EXPECT_TRUE(box.scripts.empty());
        // The end may be handled after the click has returned, so events are run until the state
        // goes off.
        ASSERT_TRUE(PumpUntil([&] { return !states->IsOn(C_RJStateManager::STATE_BACKING_UP); }));
        // Lets what is still posted run, a late "Non" included, before the check that nothing was
        // sent.
        QCoreApplication::processEvents();
        EXPECT_TRUE(coreSide.Frames().isEmpty()) << FrameToolDecodeAll(coreSide.Frames()).join('\n').toStdString();
        EXPECT_TRUE(log->Lines().mid(mark).contains(
            "C_RJBehavior_Home::ManualBackupCancelClick() > the backup had already ended: everything it sent is kept"));
        EXPECT_TRUE(look->MainPanel()->TabBar()->Tab(TAB_HISTORY)->isEnabled());
        EXPECT_TRUE(manual->StopButton()->isHidden());
        EXPECT_TRUE(manual->StartButton()->isEnabled());
        // Status texts may wait for the next write of the footer; the flush makes the label show
        // the latest one.
        look->FlushFooter();
        EXPECT_TRUE(look->MainPanel()->Footer()->StatusLine1()->text().isEmpty());
        EXPECT_EQ(tray->GetState(), C_RJSystray::STATE_IDLE);
    }
}

// SIGTERM, SIGHUP, SIGINT and the icon's "Quitter" end the program alike: a
// running backup stops as the stop button's "Oui" stops it, without a box,
// and the loop ends with 0.
TEST_F(ControllersTest, QuitStopsARunningBackupWithoutAskingAndEnds)
{
    // Builds a function that sends the signal to this very process, so the program's own signal
    // handling is what gets tested.
    const auto signal = [](int number) { return [number] { ::kill(::getpid(), number); }; };
    struct Case {
        const char* name;
        std::function<void()> quit;
        bool backingUp;
        bool preparing;
        int code; // -1: nothing sent
    };
    // The codes are those of "Oui" in the cancellation test: 1 during the transfer, 0 while
    // preparing. Without a running backup there is nothing to stop and nothing is sent.
    const Case cases[] = {
        {"SIGTERM during the transfer", signal(SIGTERM), true, false, 1},
        {"SIGHUP while preparing", signal(SIGHUP), true, true, 0},
        {"SIGINT without a backup", signal(SIGINT), false, false, -1},
        {"Quitter during the transfer", [this] { tray->QuitAction()->trigger(); }, true, false, 1},
    };
    QTimer guard;
    guard.setSingleShot(true);
    // If the program does not quit, the loop ends after 20 seconds with 9, and the comparison with
    // 0 fails instead of the test hanging.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(9); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states->SetState(C_RJStateManager::STATE_BACKING_UP, c.backingUp);
        Preparing(c.preparing);
        coreSide.Clear();
        box.runs.clear();
        // Posted rather than called, so that it runs once exec has started: a request to exit has
        // no effect before the loop runs.
        QTimer::singleShot(0, c.quit);
        guard.start(20000);
        EXPECT_EQ(app->exec(), 0);
        guard.stop();
        EXPECT_TRUE(box.runs.isEmpty());
        if (c.code < 0) {
            EXPECT_TRUE(coreSide.Frames().isEmpty());
            continue;
        }
        const QString answer = QString("id=1 ans=1 code=%1 fields=").arg(c.code);
        EXPECT_EQ(FrameToolDecodeAll(coreSide.Frames()),
                  (QStringList{answer + "[str:'20', bool:false]", answer + "[str:'10']", answer + "[str:'23']"}));
    }
}

// The window's close button hides it into the notification area where there
// is one. Without one it asks: "Non" minimises, "Oui" ends the program.
TEST_F(ControllersTest, CloseButtonHidesIntoTheNotificationAreaOrAsksWhetherToQuit)
{
    C_RJLabel* close = look->MainPanel()->Header()->CloseLabel();
    gui->show();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(gui->isVisible());
    EXPECT_TRUE(box.runs.isEmpty());

    // From here on the window acts as on a desktop without a notification area, where hiding it
    // would leave no icon to bring it back.
    C_RJBackGUI::SetTrayAvailableForTests(false);
    gui->showNormal();
    // No script is queued, so the box returns this value at once: index 1 is "Non".
    box.answer = 1;
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_EQ(box.runs.size(), 1);
    const FakeMessageBox::Run asked = box.runs[0];
    EXPECT_EQ(asked.text, "Voulez-vous quitter Solvanta ?\nLes sauvegardes planifiées ne seront plus lancées.");
    EXPECT_EQ(asked.buttons, (QStringList{"Oui", "Non"}));
    EXPECT_EQ(asked.picture, I_RJMessageBox::QUESTION);
    EXPECT_FALSE(asked.countdown);
    EXPECT_TRUE(gui->isVisible());
    EXPECT_TRUE(gui->isMinimized());

    gui->showNormal();
    SaveBoxOverWindow("close-question", asked);
    box.answer = 0;
    // The click is posted so that "Oui", index 0, is given while exec runs and can end it.
    QTimer::singleShot(0, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(9); });
    EXPECT_EQ(app->exec(), 0) << "Oui ends the event loop";
    EXPECT_EQ(box.runs.size(), 2);
    EXPECT_FALSE(gui->isMinimized());
}

TEST_F(ControllersTest, TabsSwitchPagesAndTheCurrentTabDoesNothing)
{
    C_Panel_TabBar_QUELTA* bar = look->MainPanel()->TabBar();
    // Starts on the home page, so that the first click, on tab 1, is a real change of page.
    states->SetState(C_RJStateManager::STATE_HOME, true);
    struct Case {
        int tab;
        int state;
    };
    // The order matters: tab 0 comes last and brings the home page back, which the check of the
    // unused tabs below relies on.
    for (const Case& c : {Case{1, C_RJStateManager::STATE_HISTORY}, Case{2, C_RJStateManager::STATE_SAVE},
                          Case{3, C_RJStateManager::STATE_DATA}, Case{6, C_RJStateManager::STATE_CONFIG},
                          Case{0, C_RJStateManager::STATE_HOME}}) {
        SCOPED_TRACE(c.tab);
        qsizetype mark = log->Lines().size();
        QTest::mouseClick(bar->Tab(c.tab), Qt::LeftButton);
        EXPECT_TRUE(states->IsOn(c.state));
        EXPECT_FALSE(bar->Tab(c.tab)->isEnabled());
        EXPECT_TRUE(
            log->Lines().mid(mark).contains(QString("C_Behavior_TabBar::OnButtonClicked() : %1").arg(c.tab)));
        // Clicked again, the current tab is disabled: nothing happens.
        mark = log->Lines().size();
        QTest::mouseClick(bar->Tab(c.tab), Qt::LeftButton);
        EXPECT_FALSE(log->Lines().mid(mark).join('\n').contains("OnButtonClicked"));
    }
    auto* tabs = dynamic_cast<C_Behavior_TabBar*>(behavior->GetController(CONTROLLER_TAB_BAR));
    ASSERT_NE(tabs, nullptr);
    for (int unused : {4, 5, 7}) {
        const qsizetype mark = log->Lines().size();
        // Called directly with numbers that have no page. The state must stay on home, and the log
        // must show that no state was even set.
        tabs->OnButtonClicked(unused);
        EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_HOME));
        EXPECT_FALSE(log->Lines().mid(mark).join('\n').contains("SetState"));
    }
}

TEST_F(ControllersTest, DataTabsAskTheCoreOrThePassword)
{
    auto* data = dynamic_cast<C_Behavior_Data*>(behavior->GetController(CONTROLLER_DATA));
    ASSERT_NE(data, nullptr);
    // No password has been set by this test yet, so both tabs go straight to the core, in the
    // order of the calls.
    data->onTabRestoreClicked();
    data->onTabDeleteClicked();
    EXPECT_EQ(coreSide.Ids(), (QList<quint32>{CMD_REQUEST_RESTORE, CMD_REQUEST_DELETE}));
    coreSide.Clear();
    // Once a password is stored, the delete tab opens the password page and sends nothing.
    gui->GetGuiStore().Set("password", "5e8d4429dcf0d91fefd5339ec971b1781d339b12122d5eebe1fdfa6b2e1a61e7");
    data->onTabDeleteClicked();
    EXPECT_TRUE(coreSide.Frames().isEmpty());
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_DELETE_PASSWORD));
}

TEST_F(ControllersTest, JournalDisplayBlocksQuittingWhileItReads)
{
    auto* history = dynamic_cast<C_Behavior_History*>(behavior->GetController(CONTROLLER_HISTORY));
    ASSERT_NE(history, nullptr);
    // Collects the entry's state at each change. After the call it is enabled again, so this list
    // is the one place where the blocked phase shows.
    QList<bool> quitEnabled;
    QObject::connect(tray->QuitAction(), &QAction::changed,
                     [&] { quitEnabled << tray->QuitAction()->isEnabled(); });
    history->DisplayLog(nullptr, nullptr);
    // Blocked once and released once, in that order, before DisplayLog returns.
    EXPECT_EQ(quitEnabled, (QList<bool>{false, true}));
    EXPECT_EQ(tray->GetState(), 0);
}
