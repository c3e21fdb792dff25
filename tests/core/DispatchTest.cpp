/*
 * Drives C_RJDispatch and the action base with BlockingAction objects, which a test releases or
 * cancels through one shared ActionBoard. Prototypes are registered by command id, and dispatching
 * a command starts a clone on a thread of its own. The board records what reached the actions; the
 * recording scheduler collects ended action ids, replies and commands sent to the core. Starts are
 * awaited on the board's condition, ends by pumping until the scheduler has the report, so checks
 * on ended actions come after that wait.
 */
#include "core/Dispatch.h"

#include "base/CommandIds.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"
#include "TestActions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DispatchTest : public TempEnvTest {
protected:
    DispatchTest()
    {
        dispatch.SetOwner(&owner);
    }
    ~DispatchTest() override
    {
        // Let whatever still runs end, so no thread outlives the test.
        board.honourCancel = true;
        // The list also holds actions that have already ended; cancelling those reaches nothing.
        for (const auto& s : board.started)
            dispatch.CancelAction(s.actionId, 0);
        dispatch.WaitForActions(30000);
    }

    // The dispatcher takes ownership of the prototype, even of one it refuses and deletes at once.
    void Register(quint32 id) { dispatch.RegisterAction(id, new BlockingAction(board)); }

    // Dispatches a command with only its id; the test keeps the command.
    quint32 Start(quint32 id)
    {
        commands.push_back(std::make_unique<C_RJCommand>(id));
        // The result is the id of the started action, not of the command, or 0 when no prototype
        // is registered.
        return dispatch.Dispatch(commands.back().get());
    }
    bool WaitStarted(int count)
    {
        QMutexLocker lock(&board.mutex);
        // One deadline covers the whole loop, so repeated wake-ups cannot stretch the wait. Each
        // wait gives up the mutex while it sleeps, which lets other threads change the board.
        QDeadlineTimer deadline(30000);
        while (board.started.size() < count) {
            if (!board.changed.wait(&board.mutex, deadline))
                return false;
        }
        return true;
    }

    int argc = 1;
    char arg0[8] = "test";
    char* argv[1] = {arg0};
    QCoreApplication app{argc, argv};
    RecordingLogger log;
    ActionBoard board;
    RecordingScheduler owner;
    std::vector<std::unique_ptr<C_RJCommand>> commands;
    // Declared last and so destroyed first, while the board, the owner and the commands still
    // exist.
    C_RJDispatch dispatch;
};

TEST_F(DispatchTest, UnregisteredAndZeroIdsStartNothingAndAreLogged)
{
    Register(0);
    Register(CMD_INIT);
    EXPECT_EQ(board.Deleted(), 1);   // the refused prototype is not leaked
    EXPECT_TRUE(log.Has(QStringLiteral("-Error-Error Register Action : Invalid Action")));

    EXPECT_EQ(Start(CMD_RESTORE_LIST), 0u);
    EXPECT_EQ(Start(0), 0u);
    EXPECT_TRUE(log.Has(QStringLiteral("-Error-Aucune action pour la commande 4")));
    EXPECT_TRUE(log.Has(QStringLiteral("-Error-Aucune action pour la commande 0")));
    EXPECT_TRUE(board.StartedIds().empty());
}

TEST_F(DispatchTest, EachDispatchStartsAFreshCloneThatIsDeletedAndReportedWhenItEnds)
{
    Register(CMD_INIT);
    Register(CMD_INIT);   // a second registration of an id is never used
    const quint32 first = Start(CMD_INIT);
    const quint32 second = Start(CMD_INIT);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    ASSERT_TRUE(WaitStarted(2));
    EXPECT_EQ(board.started[0].frame, QByteArray(reinterpret_cast<const char*>(commands[0]->GetBuffer()),
                                                 int(commands[0]->GetSize())));
    EXPECT_TRUE(owner.Finished().isEmpty());

    board.Release(CMD_INIT);
    ASSERT_TRUE(PumpUntil([&] { return owner.Finished().size() == 2; }));
    const QList<quint32> finished = owner.Finished();
    // The two threads may end in either order, so the ids are compared as sets.
    EXPECT_EQ(QSet<quint32>({first, second}), QSet<quint32>(finished.begin(), finished.end()));
    EXPECT_EQ(board.Deleted(), 2);   // both clones, not the prototypes
    EXPECT_TRUE(dispatch.WaitForActions(0).empty());
}

TEST_F(DispatchTest, CancelAndRefreshReachOnlyTheRunningAction)
{
    Register(CMD_BACKUP);
    Register(CMD_AUTO_WAIT);
    const quint32 backup = Start(CMD_BACKUP);
    const quint32 wait = Start(CMD_AUTO_WAIT);
    ASSERT_TRUE(WaitStarted(2));

    dispatch.Refresh(backup);
    // No action has the id 12345, so this refresh and the cancel after it must leave no trace on
    // the board.
    dispatch.Refresh(12345);
    dispatch.CancelAction(12345, 9);
    {
        QMutexLocker lock(&board.mutex);
        EXPECT_EQ(board.refreshes, QList<quint32>({backup}));
    }
    dispatch.CancelAction(wait, 3);
    ASSERT_TRUE(PumpUntil([&] { return owner.Finished() == QList<quint32>({wait}); }));
    {
        QMutexLocker lock(&board.mutex);
        EXPECT_EQ(board.cancelCodes.at(wait), 3);
        EXPECT_EQ(board.cancelCodes.count(backup), 0u);
    }
    // The ended action is gone: neither reaches anything any more.
    dispatch.CancelAction(wait, 4);
    dispatch.Refresh(wait);
    board.Release(CMD_BACKUP);
    ASSERT_TRUE(PumpUntil([&] { return owner.Finished().size() == 2; }));
    QMutexLocker lock(&board.mutex);
    EXPECT_EQ(board.refreshes, QList<quint32>({backup}));
    // Cancels are recorded under the action's id, so a single entry means that neither 12345 nor
    // the backup was recorded as cancelled.
    EXPECT_EQ(board.cancelCodes.size(), 1u);
}

TEST_F(DispatchTest, ClearDeletesThePrototypesAndLeavesRunningActions)
{
    for (quint32 id = 1; id <= 20; ++id)
        Register(id);
    const quint32 running = Start(5);
    ASSERT_TRUE(WaitStarted(1));
    // Clear deletes the 20 prototypes, but the clone started for id 5 is a separate object: the
    // count reaches 21 only after its release.
    EXPECT_TRUE(dispatch.Clear());
    EXPECT_EQ(board.Deleted(), 20);
    EXPECT_EQ(Start(6), 0u);
    // With a timeout of 0 this only asks which actions are still running.
    EXPECT_EQ(dispatch.WaitForActions(0), std::vector<quint32>({running}));

    board.Release(5);
    ASSERT_TRUE(PumpUntil([&] { return owner.Finished() == QList<quint32>({running}); }));
    EXPECT_EQ(board.Deleted(), 21);
}

TEST_F(DispatchTest, WaitForActionsNamesTheThreadsThatIgnoreCancel)
{
    board.honourCancel = false;
    Register(CMD_NET_STATE);
    Register(CMD_PING);
    const quint32 stubborn = Start(CMD_NET_STATE);
    Start(CMD_PING);
    ASSERT_TRUE(WaitStarted(2));
    board.Release(CMD_PING);
    // With honourCancel off, the cancels end neither action. The ping ends through its release, so
    // the 200 ms wait runs out on the stubborn one alone.
    for (const auto& s : board.started)
        dispatch.CancelAction(s.actionId, 0);
    EXPECT_EQ(dispatch.WaitForActions(200), std::vector<quint32>({stubborn}));
    board.Release(CMD_NET_STATE);
    EXPECT_TRUE(dispatch.WaitForActions(30000).empty());
}

// The action base on its own: ids, replies, hand-back to the core.
class ActionBaseTest : public DispatchTest {};

TEST_F(ActionBaseTest, IdsGrowByOneForEveryActionObject)
{
    // Prototypes and clones draw on the same counter: with a at n, b gets n + 1 and the clone of b
    // gets n + 2, not a copy of b's id.
    BlockingAction a(board);
    BlockingAction b(board);
    std::unique_ptr<I_RJAction> c(b.Clone());
    EXPECT_NE(a.GetId(), 0u);
    EXPECT_EQ(b.GetId(), a.GetId() + 1);
    EXPECT_EQ(c->GetId(), a.GetId() + 2);
}

TEST_F(ActionBaseTest, CancelKeepsTheLastCodeAndResetClearsOnlyTheFlag)
{
    BlockingAction a(board);
    EXPECT_FALSE(a.IsCancelled());
    a.Cancel(3);
    a.Cancel(7);
    EXPECT_TRUE(a.IsCancelled());
    EXPECT_EQ(a.GetCancelCode(), 7);
    a.ResetCancel();
    EXPECT_FALSE(a.IsCancelled());
    // The code outlives the reset, so it says something about a current cancel only while
    // IsCancelled() is true.
    EXPECT_EQ(a.GetCancelCode(), 7);
}

TEST_F(ActionBaseTest, RepliesGoToTheSchedulerAndStopOnceItIsGone)
{
    BlockingAction a(board);
    SetScheduler(&owner);
    a.SendAnswer(CMD_GET_CONFIG);
    a.SendAnswerUInt32(CMD_NOTICE, 37);
    a.SendAnswerBool(CMD_CHECKING, true);
    a.SendAnswerString(CMD_HOME_PAGE, "/x/news/index.html");
    a.SendAnswerQString(CMD_GET_CONFIG, QStringLiteral("/prog/config.cfg é"));
    C_RJCommand toCore(CMD_BACKUP);
    toCore.AddString("23");
    a.SendToCore(&toCore);

    // With no scheduler set, both calls must return quietly and deliver nothing: the counts below
    // stay at five replies and one command.
    SetScheduler(nullptr);
    a.SendAnswer(CMD_PING);
    a.SendToCore(&toCore);

    const QList<QByteArray> sent = owner.Sent();
    ASSERT_EQ(sent.size(), 5);
    struct Check { quint32 id; std::function<bool(const C_RJCommand&)> field; };
    const Check checks[] = {
        {CMD_GET_CONFIG, [](const C_RJCommand& c) { return c.GetCount() == 0; }},
        {CMD_NOTICE, [](const C_RJCommand& c) { quint32 v = 0; return c.GetCount() == 1 && c.GetUInt32(0, v) && v == 37; }},
        {CMD_CHECKING, [](const C_RJCommand& c) { bool v = false; return c.GetCount() == 1 && c.GetBool(0, v) && v; }},
        {CMD_HOME_PAGE, [](const C_RJCommand& c) { QString v; return c.GetQString(0, v) && v == "/x/news/index.html"; }},
        {CMD_GET_CONFIG, [](const C_RJCommand& c) { QString v; return c.GetQString(0, v) && v == QStringLiteral("/prog/config.cfg é"); }},
    };
    // Replies are checked by position, since CMD_GET_CONFIG occurs twice: at 0 without a field and
    // at 4 with the path.
    for (int i = 0; i < 5; ++i) {
        C_RJCommand parsed(sent[i].constData(), quint32(sent[i].size()));
        EXPECT_EQ(parsed.GetId(), checks[i].id) << i;
        EXPECT_TRUE(checks[i].field(parsed)) << i;
    }
    ASSERT_EQ(owner.Received().size(), 1);
    EXPECT_EQ(owner.Received()[0], QByteArray(reinterpret_cast<const char*>(toCore.GetBuffer()), int(toCore.GetSize())));
}

TEST_F(ActionBaseTest, AnActionThatNobodyDispatchedLogsItsEnd)
{
    BlockingAction a(board);
    // Started without a command, the action counts as id 0 on the board; releasing 0 beforehand
    // lets it run straight to its end.
    board.Release(0);
    a.Start(nullptr, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return log.Has(QStringLiteral("-Error-C_RJAction::ended() -> m_dispatch=NULL")); }));
    // The action lives on the stack, so its thread must have stopped before the object goes out of
    // scope.
    EXPECT_TRUE(a.wait(30000));
}

} // namespace
