/*
 * Runs two exports from two threads at once and then checks the order of the traced calls. Both
 * threads append to one call log, which is read after they have been joined. Each line gives a
 * thread and a member, and a new thread may appear only on a CoInitialize line.
 */
#include "OutlookFixture.h"

#include "platform/OutlookModel.h"

#include <thread>

namespace {

using OutlookConcurrencyTest = OutlookTest;

// The GUI's thread lists the folders while an action's thread saves: with
// every call traced, a change of thread happens only where an export starts.
TEST_F(OutlookConcurrencyTest, ExportsOfTwoThreadsNeverInterleave)
{
    SetFaults({"trace"});
    const QString inbox = QString::fromUtf8("Dossiers personnels/Bo\u00eete de r\u00e9ception");
    constexpr int kRounds = 40;
    int listed = 0, saved = 0;
    // Each counter is written by one thread and read after the joins, so neither needs to be
    // atomic.
    std::thread lister([&] {
        for (int i = 0; i < kRounds; ++i)
            listed += FolderList(env.Path("list"));
    });
    std::thread saver([&] {
        for (int i = 0; i < kRounds; ++i) {
            saved += Save(inbox, 1, env.Path(QStringLiteral("saved%1.eml").arg(i)));
            plat::OutlookCoUninitialize();
        }
    });
    lister.join();
    saver.join();
    EXPECT_EQ(listed, kRounds);
    EXPECT_EQ(saved, kRounds);

    // Trimming drops the final line break, which would otherwise yield an empty last call and
    // count as a third thread.
    const QList<QByteArray> calls = ReadAll(Store() + "calls.txt").trimmed().split('\n');
    QSet<QByteArray> threads;
    QByteArray previous;
    int starts = 0, switches = 0;
    for (const QByteArray& call : calls) {
        const QByteArray thread = call.split('\t').value(0), member = call.split('\t').value(1);
        threads.insert(thread);
        if (member == "CoInitialize")
            ++starts;
        if (!previous.isEmpty() && thread != previous) {
            ++switches;
            EXPECT_EQ(member, "CoInitialize") << "thread " << thread.toStdString() << " came in during an export";
        }
        previous = thread;
    }
    EXPECT_EQ(threads.size(), 2);
    EXPECT_EQ(starts, 2 * kRounds);
    // Two threads in one log give at least one switch, so a run where one finishes all 40 rounds
    // first still passes.
    EXPECT_GT(switches, 0);
}

} // namespace
