#include "platform/EndSignals.h"

#include "support/PumpUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

class EndSignalsTest : public ::testing::Test {
protected:
    // From another thread, as a logout's signal comes from outside.
    static void SendFromOutside(int signal)
    {
        std::thread([signal] { ::kill(::getpid(), signal); }).join();
    }

    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
};

TEST_F(EndSignalsTest, EachSignalReachesTheListenerOnItsOwnThread)
{
    QList<int> received;
    QList<QThread*> threads;
    plat::EndSignals ends;
    ASSERT_TRUE(ends.Listen([&](int signal) {
        received << signal;
        threads << QThread::currentThread();
    }));
    // One at a time: signals pending together are delivered by number.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SendFromOutside(signal);
        ASSERT_TRUE(PumpUntil([&] { return received.contains(signal); }, 10000)) << signal;
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT, SIGHUP}));
    EXPECT_EQ(threads, (QList<QThread*>(3, app.thread())));
}

// The signals stay caught once a listener has gone: the program's end goes
// on, and what arrived meanwhile reaches the next listener.
TEST_F(EndSignalsTest, SignalWithoutListenerWaitsForTheNextOne)
{
    QList<int> first;
    {
        plat::EndSignals ends;
        ASSERT_TRUE(ends.Listen([&](int signal) { first << signal; }));
        SendFromOutside(SIGTERM);
        ASSERT_TRUE(PumpUntil([&] { return !first.isEmpty(); }, 10000));
    }
    SendFromOutside(SIGHUP);
    QCoreApplication::processEvents();

    QList<int> next;
    plat::EndSignals later;
    ASSERT_TRUE(later.Listen([&](int signal) { next << signal; }));
    ASSERT_TRUE(PumpUntil([&] { return !next.isEmpty(); }, 10000));
    EXPECT_EQ(first, QList<int>{SIGTERM});
    EXPECT_EQ(next, QList<int>{SIGHUP});
}

} // namespace
