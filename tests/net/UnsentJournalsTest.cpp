// Journals the service did not take: kept, shown as failed, and sent once
// with a later reply of the service, against the stand-in.
#include "BackNetFixture.h"

#include "routes_script.h"
#include "support/PumpUntil.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QThread>

namespace {

QByteArray Journal(const char* code, const char* result)
{
    return QByteArray("HEURE_DEBUT|10:00:00\n1|0|0|/home/a.txt\nHEURE_FIN|10:01:00\nDUREE|00:01:00\nCODE|") + code
           + "\nRESULTAT|" + result + "\nDATE|01/06/24 10:01\n";
}

class UnsentJournalsTest : public BackNetTest {
protected:
    // A run's journal that ends with this action number.
    void EndRun(const QString& action, const QByteArray& journal)
    {
        C_RJBackNet::SetActionNumber(action);
        WriteAll(Tmp() + "journal", journal);
        net.send_log();
    }
    // Uploads of that journal that reached the stand-in, taken or not.
    int Uploads(const QString& name)
    {
        int count = 0;
        for (const svc::RequestRecord& r : service().log().Requests()) {
            for (const svc::Part& part : r.parts)
                count += r.path == "/cgi/uploadv4.cgi" && part.name == "nom" && Q(part.head) == name + ".gz";
        }
        return count;
    }
    QString Sent(const QString& name) const { return Folder() + "journals/" + name; }
    bool Marked(const QString& name) const { return QFile::exists(Logs() + name + ".unsent"); }
};

// Three journals the service did not take: each stays in the logs folder,
// where the history reads it, a backup's and a deletion's as their failure and
// a restore's as it was. A request that gets no reply sends nothing; the next
// reply sends them all, as they read here, and none goes again.
TEST_F(UnsentJournalsTest, KeptAsFailedThenSentOnceWithTheNextReply)
{
    const struct {
        const char* action;
        QByteArray written;
        QByteArray kept;
    } cases[] = {
        {"80", Journal("20", "JNL_PROCESSING"), Journal("20", "JNL_BACKUP_FAILED")},
        {"81", Journal("50", "JNL_PROCESSING"), Journal("50", "JNL_DELETE_FAILED")},
        {"82", Journal("30", "JNL_RESTORE_OK"), Journal("30", "JNL_RESTORE_OK")},
    };
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 3, 503});
    for (const auto& c : cases) {
        EndRun(c.action, c.written);
        const QString name = QStringLiteral("jnl.%1.jnl").arg(c.action);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReadAll(Logs() + name), c.kept);
        EXPECT_TRUE(Marked(name));
        EXPECT_FALSE(QFile::exists(Sent(name)));
        EXPECT_FALSE(QFile::exists(Tmp() + "journal"));
    }

    service().script().StatusOnce("GET_CONFIG", 500);
    EXPECT_EQ(net.go("GET_CONFIG", ""), 0);
    EXPECT_EQ(Uploads("jnl.80.jnl"), 1);

    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    for (const auto& c : cases) {
        const QString name = QStringLiteral("jnl.%1.jnl").arg(c.action);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ReadAll(Sent(name)), c.kept);
        EXPECT_EQ(ReadAll(Logs() + name), c.kept);
        EXPECT_FALSE(Marked(name));
        EXPECT_EQ(Uploads(name), 2);
    }
    EXPECT_TRUE(QDir(Logs()).entryList({"*.gz"}).isEmpty());
}

// Sending the marked journals stops at the first that fails: the others wait
// for the next reply rather than follow one another into the same outage.
TEST_F(UnsentJournalsTest, AFailedSendingWaitsForTheNextReply)
{
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 3, 503});
    EndRun("90", Journal("20", "JNL_PROCESSING"));
    EndRun("91", Journal("20", "JNL_PROCESSING"));
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(Uploads("jnl.90.jnl"), 2);
    EXPECT_EQ(Uploads("jnl.91.jnl"), 1);
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_TRUE(QFile::exists(Sent("jnl.90.jnl")));
    EXPECT_TRUE(QFile::exists(Sent("jnl.91.jnl")));
    EXPECT_FALSE(Marked("jnl.90.jnl") || Marked("jnl.91.jnl"));
}

// The status the service answered a run's journal with: only a request it
// read and will not take drops the mark; a timeout, a rate limit, its own
// failure or a refused account (mended with the account) keep the journal for
// the next reply. Either way the history shows the run failed.
TEST_F(UnsentJournalsTest, OnlyAFinalRefusalDropsTheMark)
{
    const struct {
        int status;
        bool kept;
    } cases[] = {{400, false}, {404, false}, {413, false}, {401, true}, {403, true},
                 {408, true},  {429, true},  {500, true},  {503, true}};
    int action = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const QString name = QStringLiteral("jnl.%1.jnl").arg(action);
        service().faults().Add({svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1, c.status});
        EndRun(QString::number(action++), Journal("20", "JNL_PROCESSING"));
        EXPECT_EQ(ReadAll(Logs() + name), Journal("20", "JNL_BACKUP_FAILED"));
        EXPECT_EQ(Marked(name), c.kept);
        EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
        EXPECT_EQ(Uploads(name), c.kept ? 2 : 1);
        EXPECT_EQ(QFile::exists(Sent(name)), c.kept);
        EXPECT_FALSE(Marked(name));
    }
}

// What a program killed while a journal was on its way leaves: the mark and a
// journal still waiting for its result. The next start shows it as failed, the
// next reply sends it. A mark whose journal is gone or is a link, and a journal
// the service refuses for good, are dropped and not sent again.
TEST_F(UnsentJournalsTest, KilledSendingIsRepairedAtTheNextStart)
{
    WriteAll(Logs() + "jnl.95.jnl", Journal("10", "JNL_PROCESSING"));
    WriteAll(Logs() + "jnl.95.jnl.unsent", "");
    WriteAll(Logs() + "jnl.96.jnl.unsent", "");
    WriteAll(env.Path("private.txt"), "not a journal\n");
    ASSERT_TRUE(QFile::link(env.Path("private.txt"), Logs() + "jnl.98.jnl"));
    WriteAll(Logs() + "jnl.98.jnl.unsent", "");
    WriteAll(Logs() + "jnl.97.jnl", Journal("50", "JNL_PROCESSING"));
    WriteAll(Logs() + "jnl.97.jnl.unsent", "");
    StartCore();
    ApplyNetworkSettings(false);
    EXPECT_EQ(ReadAll(Logs() + "jnl.95.jnl"), Journal("10", "JNL_BACKUP_FAILED"));
    EXPECT_EQ(ReadAll(Logs() + "jnl.97.jnl"), Journal("50", "JNL_DELETE_FAILED"));

    service().faults().Add(
        {svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1, 400, 0, 0, svc::Fault::Side::Reply, 1});
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(ReadAll(Sent("jnl.95.jnl")), Journal("10", "JNL_BACKUP_FAILED"));
    EXPECT_FALSE(QFile::exists(Sent("jnl.97.jnl")));
    EXPECT_TRUE(
        CoreLog().contains("Journal refuse par le service, il ne sera plus envoye : " + Logs() + "jnl.97.jnl"));
    EXPECT_EQ(QDir(Logs()).entryList({"*.unsent"}), QStringList());
    EXPECT_EQ(Uploads("jnl.96.jnl"), 0);
    EXPECT_EQ(Uploads("jnl.98.jnl"), 0);
    EXPECT_EQ(ReadAll(env.Path("private.txt")), "not a journal\n");

    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(Uploads("jnl.95.jnl"), 1);
    EXPECT_EQ(Uploads("jnl.97.jnl"), 1);
    // The history's copy of the refused one still tells its failure.
    EXPECT_EQ(ReadAll(Logs() + "jnl.97.jnl"), Journal("50", "JNL_DELETE_FAILED"));
}

// A reply on another thread while a run's journal is on its way: the journal,
// marked meanwhile, goes once.
TEST_F(UnsentJournalsTest, AReplyDuringARunsSendingDoesNotSendItAgain)
{
    svc::Fault hold;
    hold.kind = svc::Fault::Kind::Stall;
    hold.side = svc::Fault::Side::Request;
    hold.prefix = "/cgi/uploadv4.cgi";
    hold.stallMs = 1500;
    hold.count = 1;
    service().faults().Add(hold);
    C_RJBackNet::SetActionNumber("99");
    WriteAll(Tmp() + "journal", Journal("20", "JNL_PROCESSING"));
    std::unique_ptr<QThread> ending(QThread::create([&] { net.send_log(); }));
    ending->start();
    ASSERT_TRUE(PumpUntil([&] { return service().faults().Empty(); }));
    ASSERT_TRUE(Marked("jnl.99.jnl"));
    C_RJBackNet other;
    EXPECT_EQ(other.go("GET_CONFIG", ""), 1);
    ASSERT_TRUE(ending->wait(60000));
    EXPECT_EQ(Uploads("jnl.99.jnl"), 1);
    EXPECT_EQ(ReadAll(Sent("jnl.99.jnl")), Journal("20", "JNL_PROCESSING"));
    EXPECT_FALSE(Marked("jnl.99.jnl"));
}

// The logs folder on a disk with no room left for a run's journal: the
// journal still goes, from the temporary folder, and is held until the folder
// has room. The history then gets it as the service took it, or as a failure
// that goes with the same reply when the service did not take it.
class UnsentJournalsFullLogsTest : public WithSmallDisks<UnsentJournalsTest> {};

TEST_F(UnsentJournalsFullLogsTest, AJournalTheLogsFolderCannotHoldStillGoesAndReachesTheHistoryLater)
{
    SmallDisk disk(Logs(), 1 << 20);
    ASSERT_TRUE(disk.Failure().isEmpty()) << disk.Failure().toStdString();
    ASSERT_TRUE(disk.LeaveFree(0));
    const QByteArray taken = Journal("20", "JNL_PROCESSING");
    EndRun("90", taken);
    EXPECT_EQ(ReadAll(Sent("jnl.90.jnl")), taken);
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1, 503});
    EndRun("91", Journal("20", "JNL_PROCESSING"));
    EXPECT_EQ(Uploads("jnl.91.jnl"), 1);
    for (const char* name : {"jnl.90.jnl", "jnl.91.jnl"}) {
        EXPECT_FALSE(QFile::exists(Logs() + name)) << name;
        EXPECT_FALSE(QFile::exists(Tmp() + name)) << name;
    }
    EXPECT_FALSE(QFile::exists(Tmp() + "journal"));

    // Still no room: a reply writes nothing and sends nothing.
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_FALSE(QFile::exists(Logs() + "jnl.90.jnl"));
    EXPECT_EQ(Uploads("jnl.91.jnl"), 1);

    disk.Free();
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(ReadAll(Logs() + "jnl.90.jnl"), taken);
    EXPECT_FALSE(Marked("jnl.90.jnl"));
    EXPECT_EQ(ReadAll(Logs() + "jnl.91.jnl"), Journal("20", "JNL_BACKUP_FAILED"));
    EXPECT_EQ(ReadAll(Sent("jnl.91.jnl")), Journal("20", "JNL_BACKUP_FAILED"));
    EXPECT_FALSE(Marked("jnl.91.jnl"));
    EXPECT_EQ(Uploads("jnl.90.jnl"), 1);
    EXPECT_EQ(Uploads("jnl.91.jnl"), 2);

    // A journal the service sent back before there was room is not written over.
    ASSERT_TRUE(disk.LeaveFree(0));
    EndRun("92", taken);
    disk.Free();
    WriteAll(Logs() + "jnl.92.jnl", Journal("20", "JNL_BACKUP_OK"));
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(ReadAll(Logs() + "jnl.92.jnl"), Journal("20", "JNL_BACKUP_OK"));
}

} // namespace
