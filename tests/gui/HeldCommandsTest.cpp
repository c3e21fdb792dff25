// Commands from the core while one of the behaviour's boxes is open: which
// pass at once, and that the others come afterwards in their order.
#include "BehaviorFixture.h"

#include "support/PumpUntil.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Lets the case table below spell out a command in one expression; fill adds the arguments, and
// their order is the order of its calls.
C_RJCommand Command(quint32 id, const std::function<void(C_RJCommand&)>& fill = {})
{
    C_RJCommand command(id);
    // Calling an empty std::function throws, so a command without arguments, such as the ping,
    // skips the call.
    if (fill)
        fill(command);
    return command;
}

} // namespace

TEST_F(BehaviorTest, CommandsWaitWhileABoxIsOpenAndFollowInOrder)
{
    struct Case {
        const char* name;
        std::vector<C_RJCommand> sent;
        // Ids expected in Handled() while the box is still open; the ids in after may follow only
        // once it has closed.
        QList<quint32> atOnce;
        QList<quint32> after;
    };
    const Case cases[] = {
        {"status, running and backup wait",
         {Command(CMD_STATUS, [](C_RJCommand& c) { c.AddQString("Sauvegarde en cours"); }),
          Command(CMD_RUNNING, [](C_RJCommand& c) { c.AddUInt32(15); }),
          Command(CMD_BACKUP, [](C_RJCommand& c) { c.AddBool(true); })},
         {},
         {CMD_STATUS, CMD_RUNNING, CMD_BACKUP}},
        {"progress and state pass",
         {Command(CMD_STEP, [](C_RJCommand& c) { c.AddUInt32(3); }),
          Command(CMD_CURRENT_FILE,
                  [](C_RJCommand& c) {
                      c.AddQString("/home/u/a.txt");
                      c.AddUInt32(1);
                      c.AddUInt32(2);
                      c.AddUInt64(0);
                      c.AddUInt64(10);
                      c.AddUInt64(20);
                  }),
          Command(CMD_PROGRESS, [](C_RJCommand& c) { c.AddUInt16(50); }),
          Command(CMD_CALCULATE, [](C_RJCommand& c) { c.AddQString("/home/u/"); }),
          Command(CMD_NET_STATE, [](C_RJCommand& c) { c.AddBool(true); }), Command(CMD_PING)},
         {CMD_STEP, CMD_CURRENT_FILE, CMD_PROGRESS, CMD_CALCULATE, CMD_NET_STATE, CMD_PING},
         {}},
        {"the ping passes between waiting ones",
         {Command(CMD_UPDATE_RESULT, [](C_RJCommand& c) { c.AddBool(false); }), Command(CMD_PING),
          Command(CMD_PEER_READY, [](C_RJCommand& c) { c.AddBool(true); })},
         {CMD_PING},
         {CMD_UPDATE_RESULT, CMD_PEER_READY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handled() keeps growing from case to case, so the checks look only at what comes after
        // this mark.
        const qsizetype before = Handled().size();
        // Queued before PopupOk() opens the box, because the script runs while that box is up. Its
        // references to c and before stay valid, since PopupOk() returns within the same turn of
        // the loop.
        box.scripts.push_back([&] {
            for (const C_RJCommand& command : c.sent)
                coreLink.Send(command.GetBuffer(), command.GetSize());
            // The box is still open here, so whatever this turn of the event loop handles has
            // passed the hold. In the last case one of three commands passes, the ping, and
            // HeldCount() is 2.
            QCoreApplication::processEvents();
            EXPECT_EQ(Handled().mid(before), c.atOnce);
            EXPECT_EQ(behavior->HeldCount(), c.after.size());
            box.Answer(0);
        });
        behavior->PopupOk(QStringLiteral("Information"));
        QCoreApplication::processEvents();
        // The order may differ from the order of sending. The last case sends UPDATE_RESULT, PING,
        // PEER_READY and expects PING, UPDATE_RESULT, PEER_READY: the ping overtakes, the two held
        // ones keep their own order.
        EXPECT_EQ(Handled().mid(before), c.atOnce + c.after);
        EXPECT_EQ(behavior->HeldCount(), 0);
    }
    EXPECT_EQ(clock.SleepCalls(), 0) << "the GUI thread never sleeps for held commands";
}

TEST_F(BehaviorTest, ABoxOpenedByAHeldCommandHoldsTheRestUntilItCloses)
{
    // Starts as true so that the test also fails when the second box's script never runs.
    bool secondBoxSawRunning = true;
    // The hook opens a second box from within the handling of the status command, at a moment when
    // the running command is still held from the first box.
    behavior->SetCommandHookForTests([&](I_RJCommand* command) {
        if (command->GetId() != CMD_STATUS)
            return;
        box.scripts.push_back([&] {
            // Gives the running command a chance to slip through under the second box; if it did,
            // the next line would find it in Handled().
            QCoreApplication::processEvents();
            secondBoxSawRunning = Handled().contains(CMD_RUNNING);
            box.Answer(0);
        });
        behavior->PopupOk(QStringLiteral("Etat"));
    });
    const qsizetype before = Handled().size();
    box.scripts.push_back([&] {
        C_RJCommand status(CMD_STATUS);
        status.AddUInt32(4);
        C_RJCommand running(CMD_RUNNING);
        running.AddUInt32(16);
        coreLink.Send(status.GetBuffer(), status.GetSize());
        coreLink.Send(running.GetBuffer(), running.GetSize());
        QCoreApplication::processEvents();
        box.Answer(0);
    });
    behavior->PopupOk(QStringLiteral("Information"));
    ASSERT_TRUE(PumpUntil([&] { return Handled().size() >= before + 2; }, 20000));
    EXPECT_EQ(Handled().mid(before), (QList<quint32>{CMD_STATUS, CMD_RUNNING}));
    EXPECT_FALSE(secondBoxSawRunning) << "the running command came while the second box was open";
    EXPECT_EQ(box.runs.size(), 2);
    EXPECT_EQ(clock.SleepCalls(), 0);
}

TEST_F(BehaviorTest, FramesFromAWorkerThreadArriveWholeAndInOrder)
{
    constexpr quint32 kFrames = 10000;
    QList<quint32> numbers;
    // A frame counts only with the right id and two readable arguments. If its text does not match
    // its number, kFrames is noted instead: 10000 equals none of the indexes 0 to 9999, so the
    // last loop fails on it.
    behavior->SetCommandHookForTests([&](I_RJCommand* command) {
        quint32 number = 0;
        QString text;
        if (command->GetId() == CMD_STATUS && command->GetCount() == 2 && command->GetUInt32(0, number)
            && command->GetQString(1, text))
            numbers << (text == QStringLiteral("Fichier %1").arg(number) ? number : kFrames);
    });
    std::unique_ptr<QThread> worker(QThread::create([this] {
        for (quint32 i = 0; i < kFrames; ++i) {
            C_RJCommand command(CMD_STATUS);
            command.AddUInt32(i);
            command.AddQString(QStringLiteral("Fichier %1").arg(i));
            coreLink.Send(command.GetBuffer(), command.GetSize());
        }
    }));
    // Half of them arrive while a box is open.
    box.scripts.push_back([&] {
        worker->start();
        // Closes the box with at least 5000 frames held while the worker may still be sending, so
        // new frames can arrive as the held ones are handed on. The order must survive that
        // overlap.
        PumpUntil([&] { return behavior->HeldCount() >= int(kFrames / 2); });
        box.Answer(0);
    });
    behavior->PopupOk(QStringLiteral("Information"));
    ASSERT_TRUE(PumpUntil([&] { return numbers.size() >= int(kFrames); }, 120000));
    // The thread has to end before its unique_ptr goes: Qt aborts the program when a running
    // QThread is destroyed.
    worker->wait();
    // Takes in anything still queued, so that a frame delivered twice shows in the exact count
    // below.
    QCoreApplication::processEvents();
    ASSERT_EQ(numbers.size(), int(kFrames));
    for (quint32 i = 0; i < kFrames; ++i)
        ASSERT_EQ(numbers[int(i)], i);
}

TEST_F(BehaviorTest, ShutDropsTheHeldCommandsWithTheirCount)
{
    box.scripts.push_back([&] {
        CoreSends(CMD_STATUS);
        CoreSends(CMD_RUNNING);
        EXPECT_EQ(behavior->HeldCount(), 2);
        // Shut() is called with the box still open, so the two commands cannot have been handed on
        // before it.
        EXPECT_TRUE(behavior->Shut());
        EXPECT_EQ(behavior->HeldCount(), 0);
        box.Answer(0);
    });
    behavior->PopupOk(QStringLiteral("Information"));
    // With the box closed, this is the turn in which held commands would have been handled had
    // Shut() kept them.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Handled().contains(CMD_STATUS));
    const auto entries = log->Entries();
    // The entry must match in both its level, 2, and its text, whose count is the two commands
    // sent above.
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        std::make_pair(2, QStringLiteral("C_RJBehavior::Shut() > 2 held commands dropped"))),
              entries.end());
}
