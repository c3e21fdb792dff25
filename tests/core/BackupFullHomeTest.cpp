// Backups whose data folder, where the listing, the selection and the logs
// folder live, is a small disk of its own that fills up, against the stand-in.
#include "BackupFixture.h"
#include "base/CommandIds.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFileInfo>

namespace {

class BackupFullHomeTest : public WithSmallDisks<BackupTest> {
protected:
    void SetUp() override
    {
        WithSmallDisks<BackupTest>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        disk = std::make_unique<SmallDisk>(env.Path("small/data"), 4 << 20);
        ASSERT_TRUE(disk->Failure().isEmpty()) << disk->Failure().toStdString();
        GetAppCenter()->SetUserDataPath(env.Path("small/data"));
        ASSERT_TRUE(QDir().mkpath(Logs()));
    }

    // The service answers a request: what waited for its reply goes.
    void Reply() { ASSERT_EQ(net.go(QStringLiteral("NOOP"), QString()), 1); }
    // The journal of a run as the service received it.
    QString Received(const QString& action)
    {
        const ProgramResult r = RunProgram("gzip", {"-dc", Folder() + "incoming/jnl." + action + ".jnl.gz"});
        EXPECT_EQ(r.exitCode, 0) << action.toStdString();
        return QString::fromUtf8(r.out);
    }
    // Files a failed step left in the data folder.
    QStringList Leftovers()
    {
        return QDir(Data()).entryList({"*.tmp", "*.win", ".sv-*", "listvault.gz"}, QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<SmallDisk> disk;
};

// The listing does not fit when it is unpacked, rewritten or indexed, or the
// disk has no room at all: each run sends nothing, ends failed naming the
// folder in the log, the journal and the box after the notice, and what the
// service stores stays as it was. Each journal reaches the service, and the
// history gets the one the logs folder could not hold once it has room; then
// the next run finds nothing to send.
TEST_F(BackupFullHomeTest, ListingTheFolderCannotHoldFailsTheRunAndSendsNothing)
{
    for (int k = 0; k < 200; ++k)
        Put(QStringLiteral("data/f%1.txt").arg(k), Text(200 + k, k));
    Select();
    Backup();
    ASSERT_FALSE(Requests().isEmpty()) << CoreLog().toStdString() << gui.Sent().join(",").toStdString();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    Backup(); // fetches the listing of what the first stored
    ASSERT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=5&error_str=");
    const QByteArray stored = ReadAll(Folder() + "listing.txt");
    const qint64 listing = QFileInfo(Data() + "listvault").size();
    const qint64 pages = (listing + 4095) / 4096 * 4096;
    ASSERT_GT(listing, 3 * 4096);

    const QString cause = "Espace insuffisant dans " + Data() + " pour la liste des donnees sauvegardees";
    // What a failed step wrote goes: the journal's copy then fits, unless the
    // disk had no room at all.
    const struct {
        const char* step;
        qint64 free;
        bool journalCopied;
    } cases[] = {
        {"unpacked", listing / 2, true},
        {"rewritten", pages + listing / 2, true},
        {"indexed", 2 * pages, true}, // the listing and its indexed copy, not its index
        {"no room at all", 0, false},
    };
    QStringList failed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        disk->Free();
        Reply();
        for (const QString& name : QDir(Data()).entryList({"listvault*"}, QDir::Files))
            QFile::remove(Data() + name);
        ASSERT_TRUE(disk->LeaveFree(c.free));

        Backup();

        const QString action = C_RJBackNet::GetActionNumber();
        failed << action;
        EXPECT_EQ(Requests(),
                  QStringList({"BACKUP_REQUEST_GO&type_backup=20", "getlist", "up jnl." + action + ".jnl.gz",
                               "BACKUP_ERROR_END&error_code=6&error_str=&action=" + action}));
        EXPECT_EQ(GuiOf({"13", "18"}).mid(1), QStringList({"13[22]", "18[16]"}));
        EXPECT_EQ(GuiOf({"50"}), QStringList({"50[" + cause + "]"}));
        EXPECT_TRUE(CoreLog().contains("-Error-C_RJActionBackup::backup_execute() > " + cause));
        EXPECT_TRUE(Received(action).split('\n').contains("ERREUR|" + cause));
        EXPECT_EQ(ReadAll(Folder() + "listing.txt"), stored);
        EXPECT_EQ(Leftovers(), QStringList());
        EXPECT_EQ(QFile::exists(Logs() + "jnl." + action + ".jnl"), c.journalCopied);
    }

    disk->Free();
    Reply();
    for (const QString& action : failed) {
        SCOPED_TRACE(action.toStdString());
        const QString kept = QString::fromUtf8(ReadAll(Logs() + "jnl." + action + ".jnl"));
        EXPECT_TRUE(kept.contains("ERREUR|" + cause));
        EXPECT_FALSE(QFile::exists(Logs() + "jnl." + action + ".jnl.unsent"));
    }
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=5&error_str=");
    EXPECT_EQ(ReadAll(Folder() + "listing.txt"), stored);
}

} // namespace
