/*
 * Exercises the behaviour object through the fixture's link, its public slots and its timers. The
 * command tests send from the core's side, then compare the ids or decoded frames that come back
 * and the state of the window. Others look at message box runs, labels, tooltips and log lines.
 * The last test swaps in recording page controllers, which write to one global list, to pin down
 * the order of creation, shutdown and deletion.
 */
#include "BehaviorFixture.h"

#include "link/CommandEvent.h"
#include "support/FrameTool.h"
#include "support/PumpUntil.h"
#include "support/RecordingShell.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <solvanta_build_settings.h>

namespace {

// Counts the command events that reach an object.
class CommandEventCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (dynamic_cast<C_RJCommandEvent*>(event))
            ++count;
        // Returning false lets the event go on to its receiver, so counting a command does not
        // stop it being handled.
        return false;
    }
    int count = 0;
};

} // namespace

TEST_F(BehaviorTest, ConnectionSendsTheGuisLabels)
{
    // SetUp has already waited for the settings reload, so the labels frame is in the record by
    // now. The assertion is fatal because first() below needs a non-empty list.
    ASSERT_EQ(coreSide.Ids(), QList<quint32>{CMD_TRANSLATE});
    const QByteArray frame = coreSide.Frames().first();
    C_RJCommand labels(frame.constData(), quint32(frame.size()));
    QStringList texts;
    for (quint32 i = 0; i < labels.GetCount(); ++i) {
        QString text;
        labels.GetQString(i, text);
        texts << text;
    }
    // Translated by the program's file.
    EXPECT_EQ(texts, (QStringList{"o", "Ko", "Mo", "Go", "Disque local", "Unité amovible", "Lecteur réseau",
                                  "Dossiers Locaux"}));
}

TEST_F(BehaviorTest, FrameThatDoesNotParsePostsNothing)
{
    CommandEventCounter counter;
    behavior->installEventFilter(&counter);
    const quint8 junk[] = {'R', 'J', 9, 9, 0};
    behavior->ConnectionReceive(junk, sizeof junk);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, 0);
    // A valid command must raise the count to one; without this, the zero above could also come
    // from a filter that sees nothing.
    CoreSends(CMD_PING);
    EXPECT_EQ(counter.count, 1);
}

TEST_F(BehaviorTest, ReadyAnswerSendsInitAndShowsTheWindow)
{
    // Drops the labels frame recorded during SetUp, so the comparison covers only what the ready
    // answer causes.
    coreSide.Clear();
    CoreSends(CMD_PEER_READY, 1);
    EXPECT_EQ(coreSide.Ids(), QList<quint32>{CMD_INIT});
    EXPECT_TRUE(gui->IsShownAtStart());
    EXPECT_TRUE(gui->isVisible());
    EXPECT_TRUE(SaveScreenshot(QStringLiteral("gui-start-window")));
}

TEST_F(BehaviorTest, PendingUpdateKeepsTheWindowHidden)
{
    coreSide.Clear();
    CoreSends(CMD_UPDATE_RESULT, 1);
    EXPECT_TRUE(behavior->IsUpdatePending());
    CoreSends(CMD_PEER_READY, 1);
    // The lists are compared in order, so the update request has to come before the init. A
    // pending update holds back the window, not the init command.
    EXPECT_EQ(coreSide.Ids(), (QList<quint32>{CMD_UPDATE, CMD_INIT}));
    EXPECT_FALSE(gui->IsShownAtStart());
    EXPECT_FALSE(gui->isVisible());
}

TEST_F(BehaviorTest, NoUpdateShowsAtStartUnlessStoredHidden)
{
    gui->GetGuiStore().Set("hidden_gui", "1");
    CoreSends(CMD_UPDATE_RESULT, 0);
    // The flag is true although the stored setting keeps the window hidden, so it cannot stand in
    // for isVisible().
    EXPECT_TRUE(gui->IsShownAtStart());
    EXPECT_FALSE(gui->isVisible());
    gui->GetGuiStore().Set("hidden_gui", "0");
    CoreSends(CMD_UPDATE_RESULT);   // no field reads as false
    EXPECT_TRUE(gui->isVisible());
}

TEST_F(BehaviorTest, CommandBeforeTheModuleIsReadyIsDropped)
{
    // TearDown shuts the module again, so ModuleShut has to accept a second call.
    gui->ModuleShut();   // no longer ready
    coreSide.Clear();
    C_RJCommand ready(CMD_PEER_READY);
    ready.AddBool(true);
    // Handed straight to the receiver instead of through coreLink, so the state of the link plays
    // no part in the drop.
    behavior->ConnectionReceive(ready.GetBuffer(), ready.GetSize());
    QCoreApplication::processEvents();
    EXPECT_FALSE(gui->IsShownAtStart());
    EXPECT_TRUE(coreSide.Frames().isEmpty());
}

TEST_F(BehaviorTest, ClosingCoreQuitsTheLoop)
{
    // A zero timer fires only once exec() is running. Sent earlier, the quit would have no loop to
    // end.
    QTimer::singleShot(0, [this] { CoreSends(CMD_CORE_CLOSING); });
    // If the command fails to end the loop, this does so after 20 seconds with code 9, and the
    // test fails instead of hanging.
    QTimer::singleShot(20000, [] { QCoreApplication::exit(9); });
    EXPECT_EQ(app->exec(), 0);
}

TEST_F(BehaviorTest, PingEveryTenSecondsAndAnswersRecorded)
{
    QTimer* ping = behavior->PingTimer();
    ASSERT_NE(ping, nullptr);
    EXPECT_TRUE(ping->isActive());
    EXPECT_FALSE(ping->isSingleShot());
    EXPECT_EQ(ping->interval(), 10000);
    coreSide.Clear();
    // Fires the timer's signal by hand, so two pings are seen without waiting twenty seconds.
    QMetaObject::invokeMethod(ping, "timeout", Qt::DirectConnection);
    QMetaObject::invokeMethod(ping, "timeout", Qt::DirectConnection);
    EXPECT_EQ(coreSide.Ids(), (QList<quint32>{CMD_PING, CMD_PING}));

    // Moving the clock on by a minute first means that a time stored earlier cannot match Now()
    // below.
    clock.Advance(60000);
    CoreSends(CMD_PING);
    EXPECT_EQ(behavior->LastPingAnswer(), clock.Now());
}

TEST_F(BehaviorTest, OnConnectionTheLabelsReachTheCoreBeforeTheSettingsAreReloaded)
{
    // The 0 is a placeholder meaning that the hook has not run yet. An empty list also ends the
    // wait below, and then fails the comparison, which is how a reload ahead of the labels would
    // show.
    QList<quint32> coreHadWhenReloading{0};
    behavior->SetCommandHookForTests([&](I_RJCommand* command) {
        if (command->GetId() == CMD_GET_CONFIG)
            coreHadWhenReloading = coreSide.Ids();
    });
    // The core's end reports its connection to the GUI's receiver.
    coreSide.Clear();
    // SetUp left this end connected, so it is dropped first to make the next Connect() a new
    // connection.
    coreLink.Disconnect();
    ASSERT_TRUE(coreLink.Connect());
    ASSERT_TRUE(PumpUntil([&] { return coreHadWhenReloading != QList<quint32>{0}; }));
    EXPECT_EQ(coreHadWhenReloading, QList<quint32>{CMD_TRANSLATE});
    ASSERT_EQ(coreSide.Frames().size(), 1);
    EXPECT_EQ(FrameToolDecode(coreSide.Frames().first()),
              "id=20001 ans=0 code=0 fields=[str:'o', str:'Ko', str:'Mo', str:'Go', str:'Disque local', "
              "str:'Unité amovible', str:'Lecteur réseau', str:'Dossiers Locaux']");
}

TEST_F(BehaviorTest, PingsFollowEachOtherAtTheInterval)
{
    EXPECT_EQ(behavior->TickTimer()->interval(), 500);
    EXPECT_FALSE(behavior->TickTimer()->isActive());
    // The normal interval would need some thirty seconds for three pings; the shortened timings
    // bring them within the wait below.
    behavior->SetTimingsForTests(20, 500, 2000);
    coreSide.Clear();
    ASSERT_TRUE(PumpUntil([&] { return coreSide.Frames().size() >= 3; }));
    EXPECT_EQ(coreSide.Ids().mid(0, 3), (QList<quint32>{CMD_PING, CMD_PING, CMD_PING}));
    EXPECT_EQ(FrameToolDecode(coreSide.Frames().first()), "id=33 ans=0 code=0 fields=[]");
}

TEST_F(BehaviorTest, MaintenanceShortcutsShowTheVersionAndWriteNineLines)
{
    gui->show();
    gui->activateWindow();
    // Window shortcuts react only in the active window, so key clicks sent before activation would
    // be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(gui.get()));

    QTest::keyClick(gui.get(), Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(box.runs.size(), 1);
    // The version is escaped because its dots would otherwise match any character. The day pattern
    // accepts a leading space, since the compiler's date pads days below ten, as in "May  5 2024".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Version: ") + QRegularExpression::escape(SOLVANTA_VERSION_TEXT)
                                   + QStringLiteral("\nDate de compilation: [A-Z][a-z]{2} [ 1-3]\\d \\d{4} "
                                                    "\\d\\d:\\d\\d:\\d\\d\n$"))
                    .match(box.runs.first().text)
                    .hasMatch())
        << box.runs.first().text.toStdString();
    EXPECT_EQ(box.runs.first().buttons, QStringList{"Ok"});
    EXPECT_TRUE(log->Lines().contains("C_RJBehavior::displayInfos()"));

    // Lines are judged from this position on, so only what the second shortcut logs is counted:
    // nine identical lines, and no box beyond the one from F5.
    const qsizetype logged = log->Lines().size();
    QTest::keyClick(gui.get(), Qt::Key_F8, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList report = log->Lines().mid(logged).filter("reportShortcut");
    EXPECT_EQ(report, QStringList(9, "C_RJBehavior::reportShortcut() >> USER REQUESTED THE NINJA CRASH DIALOG !!!"));
    EXPECT_EQ(box.runs.size(), 1);
}

TEST_F(BehaviorTest, HelpOpensTheServicesHelpPage)
{
    // The variable belongs to the whole process, so it is unset at the end to keep it from
    // reaching later tests.
    qputenv("SOLVANTA_FRONT_URL", "https://front.example/base/");
    RecordingShell shell;
    behavior->helping();
    EXPECT_EQ(shell.opened, QStringList{"https://front.example/base/backup.php?action=help"});
    qunsetenv("SOLVANTA_FRONT_URL");
}

TEST_F(BehaviorTest, HelpLabelShowsTheBuildMarkAndTheLastAccess)
{
    // Without a help label the slots leave everything alone.
    behavior->cheatclick();
    behavior->cheatunclick();
    behavior->refresh_lastseen();

    QLabel label(gui.get());
    label.setGeometry(674, 6, 36, 12);
    behavior->SetHelpLabel(&label);
    behavior->cheatclick();
    // The label grows by 70 pixels on each side about its centre: 674 - 70 = 604 and 36 + 2 * 70 =
    // 176, with the middle staying at x = 692. Releasing must restore the original rectangle.
    EXPECT_EQ(label.geometry(), QRect(604, 6, 176, 12));
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [ 1-3]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$").match(label.text()).hasMatch())
        << label.text().toStdString();
    EXPECT_TRUE(log->Lines().contains("C_RJBehavior::cheatclick()"));
    behavior->cheatunclick();
    EXPECT_EQ(label.geometry(), QRect(674, 6, 36, 12));
    EXPECT_EQ(label.text(), "Aide ?");

    // The service's text is shown as it is, never read as markup.
    gui->GetCoreStore().Set("last-seen", "<b>2026-01-05</b> & <img src=x>");
    behavior->refresh_lastseen();
    const QString tip = label.toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("Solvanta ") + SOLVANTA_VERSION_TEXT)) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Dernier accès : &lt;b&gt;2026-01-05&lt;/b&gt; &amp; &lt;img src=x&gt;"))
        << tip.toStdString();
    // Qt renders a tooltip as rich text when it looks like markup, so a raw tag from the store
    // would be interpreted instead of shown.
    EXPECT_FALSE(tip.contains("<img"));
}

TEST(CalculationMark, CyclesFromOneToSixDots)
{
    // Covers the start from empty, the last step up from five dots to six, the wrap from six to
    // one, and a mark already past the range: seven dots also restart at one.
    const struct {
        const char* mark;
        const char* next;
    } cases[] = {{"", "."}, {".", ".."}, {".....", "......"}, {"......", "."}, {".......", "."}};
    for (const auto& c : cases)
        EXPECT_EQ(NextCalculationMark(c.mark), c.next) << c.mark;
}

TEST_F(BehaviorTest, TickMovesTheSavePagesMark)
{
    behavior->tickMarckTimer_timeout();   // no label yet: nothing to move
    QLabel mark;
    behavior->SetCalculationMarkLabel(&mark);
    QStringList seen;
    // Seven ticks are one more than the cycle holds, so the wrap back to a single dot is seen on
    // the label too.
    for (int i = 0; i < 7; ++i) {
        behavior->tickMarckTimer_timeout();
        seen << mark.text();
    }
    EXPECT_EQ(seen, (QStringList{".", "..", "...", "....", ".....", "......", "."}));
}

namespace {

// Records what happens to the page controllers, in order.
QStringList g_controllerEvents;

class RecordingController : public C_RJPageController {
public:
    RecordingController(E_RJPageController which, C_RJBehavior* behavior)
        : C_RJPageController(behavior), m_which(which)
    {
        // The member initialiser has set m_which by now, so the entry carries the right number.
        Record("create");
    }
    ~RecordingController() override { Record("delete"); }
    bool Init() override { return Record("init"); }
    bool Shut() override { return Record("shut"); }

private:
    bool Record(const char* what)
    {
        // The enumerator is written as its number, giving entries such as "create 0".
        g_controllerEvents << QStringLiteral("%1 %2").arg(what).arg(m_which);
        // Each step reports success, so no controller cuts the behaviour's sequence short.
        return true;
    }
    E_RJPageController m_which;
};

// Stands in for the real factory. The behaviour takes ownership: the test never deletes a
// controller, yet expects a "delete" entry for each.
C_RJPageController* NewRecordingController(E_RJPageController which, C_RJBehavior* behavior)
{
    return new RecordingController(which, behavior);
}

} // namespace

TEST_F(BehaviorTest, PageControllersAreCreatedConnectedAndShutInTheirOrders)
{
    g_controllerEvents.clear();
    // Affects controllers created from here on. The fixture's behaviour built its own in SetUp,
    // which is why it can be checked for real controllers at the end.
    C_RJBehavior::SetControllerFactoryForTests(&NewRecordingController);
    {
        // The inner scope destroys this behaviour before the comparison, because one controller is
        // deleted only by the destructor.
        C_RJBehavior second(gui.get());
        EXPECT_TRUE(second.Init());
        ASSERT_NE(second.GetController(CONTROLLER_CONFIG), nullptr);
        EXPECT_TRUE(second.Shut());
        EXPECT_EQ(second.GetController(CONTROLLER_CONFIG), nullptr);
        EXPECT_NE(second.GetController(CONTROLLER_DATA), nullptr) << "the data controller goes with the behaviour";
    }
    C_RJBehavior::SetControllerFactoryForTests(nullptr);
    // Creation and init run upwards from 0 to 8. Shutdown goes 4 down to 0, then 5, 6 and 8, and
    // deletion repeats that order. Number 7, the data controller, gets no "shut" entry and is
    // deleted last, when the behaviour itself goes.
    const QStringList expected = {
        "create 0", "create 1", "create 2", "create 3", "create 4", "create 5", "create 6", "create 7", "create 8",
        "init 0",   "init 1",   "init 2",   "init 3",   "init 4",   "init 5",   "init 6",   "init 7",   "init 8",
        "shut 4",   "shut 3",   "shut 2",   "shut 1",   "shut 0",   "shut 5",   "shut 6",   "shut 8",
        "delete 4", "delete 3", "delete 2", "delete 1", "delete 0", "delete 5", "delete 6", "delete 8",
        "delete 7"};
    EXPECT_EQ(g_controllerEvents, expected);
    // The module's own behaviour: every page has its controller.
    for (int which = 0; which < PAGE_CONTROLLER_COUNT; ++which)
        EXPECT_NE(behavior->GetController(E_RJPageController(which)), nullptr) << which;
}
