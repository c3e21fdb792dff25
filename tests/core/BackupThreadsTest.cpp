// Backups whose items are prepared on several threads: what goes out, the
// journal and what the GUI is shown do not depend on the number of threads,
// and a cancel, a failed item or a disk that fills behave as with one.
#include "BackupFixture.h"
#include "platform/SystemFacts.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

// Everything of one run that must not depend on the number of threads. The
// time of preparation (FDTRN) differs from run to run and is left out.
struct RunRecord {
    QStringList requests;
    QStringList gui;
    QStringList journalItems;
    QStringList listing;
    QStringList packages;                 // each package's entries in archive order
    QMap<QString, QByteArray> stored;     // stored name -> bytes

    bool operator==(const RunRecord& o) const
    {
        return requests == o.requests && gui == o.gui && journalItems == o.journalItems && listing == o.listing &&
               packages == o.packages && stored == o.stored;
    }
};

class BackupThreadsTest : public BackupTest {
public:
    // A tree of many small items (text and random), a few sent alone.
    void PutTree(int small)
    {
        for (int k = 0; k < small; ++k)
            Put(QStringLiteral("d%1/f%2%3").arg(k % 5).arg(k).arg(k % 2 ? ".bin" : ".txt"),
                k % 2 ? Random(1000 + 97 * k, quint32(k)) : Text(800 + 151 * k, k));
        Put("big/one.bin", Random(1200000, 77));
        Put("big/two.txt", Text(1500000, 78));
        Select();
    }
    // The GUI's commands; percentages only while an item or a package is
    // prepared (those of a transfer follow the network's pace).
    QStringList GuiWithoutTransferProgress()
    {
        static const QSet<QString> preparing{"15[32]", "15[7]", "15[4]", "15[9]"};
        QStringList out;
        QString step;
        for (const QString& s : gui.Sent()) {
            if (s.startsWith(QLatin1String("15[")))
                step = s;
            if (!s.startsWith(QLatin1String("17[")) || preparing.contains(step))
                out << s;
        }
        return out;
    }
    QByteArray WithoutTime(const QByteArray& desc)
    {
        QList<QByteArray> lines = desc.split('\n');
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("FDTRN="); }),
                    lines.end());
        return lines.join('\n');
    }
    RunRecord Record(int action)
    {
        RunRecord r;
        for (const QString& request : Requests())
            r.requests << request.section("&action=", 0, 0).replace(QRegularExpression("^up jnl\\.[0-9]+"), "up jnl");
        r.gui = GuiWithoutTransferProgress();
        r.journalItems = SentJournal(action).filter(QRegularExpression("^[127]\\|"));
        for (const QByteArray& line : ReadAll(Folder() + "listing.txt").split('\n')) {
            QStringList fields = QString::fromUtf8(line).split('|');
            if (fields.size() > 6)
                fields[6].clear();
            r.listing << fields.join('|');
        }
        QDirIterator packages(Folder() + "incoming", {"pqt*.tgz"});
        QStringList names;
        while (packages.hasNext())
            names << packages.next();
        names.sort();
        for (const QString& p : names)
            r.packages << GetNamePart(p) + ": " + QString::fromUtf8(RunProgram("tar", {"-tzf", p}).out).simplified();
        QDirIterator store(Folder() + "store");
        while (store.hasNext()) {
            const QString path = store.next();
            if (QFileInfo(path).isFile())
                r.stored[GetNamePart(path)] = path.endsWith(".desc") ? WithoutTime(ReadAll(path)) : ReadAll(path);
        }
        return r;
    }
    // The service forgets what it stored: the next backup sends everything again.
    void ForgetStored()
    {
        for (const char* name : {"listing.txt", "listing.gz", "listing.gz.stamp", "next_item"})
            QFile::remove(Folder() + name);
        QDir(Folder() + "store").removeRecursively();
        QDir(Folder() + "incoming").removeRecursively();
    }
    int FilesUnder(const QString& folder)
    {
        int n = 0;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        return n;
    }
};

TEST_F(BackupThreadsTest, OneThreadAndEightSendTheSameBytesInTheSameOrder)
{
    PutTree(300);   // two packages: the 250th item closes the first
    TakeManifest();
    Store().Set("backup_threads", "1");
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    const RunRecord one = Record(1);
    ASSERT_EQ(one.packages.size(), 2);
    ASSERT_EQ(one.journalItems.size(), 302);
    CheckRebuild(env.Path("rebuilt1"));

    ForgetStored();
    Store().Set("backup_threads", "8");
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    const RunRecord eight = Record(2);
    EXPECT_EQ(one.requests, eight.requests);
    EXPECT_EQ(one.gui.size(), eight.gui.size());
    for (int k = 0; k < qMin(one.gui.size(), eight.gui.size()); ++k)
        ASSERT_EQ(one.gui[k], eight.gui[k]) << "GUI command " << k;
    EXPECT_EQ(one.journalItems, eight.journalItems);
    EXPECT_EQ(one.listing, eight.listing);
    EXPECT_EQ(one.packages, eight.packages);
    EXPECT_EQ(one.stored.keys(), eight.stored.keys());
    EXPECT_TRUE(one.stored == eight.stored);
    // The preparation is shown item by item: steps and percentages.
    EXPECT_GT(one.gui.filter(QRegularExpression("^17\\[")).size(), 600);
}

TEST_F(BackupThreadsTest, ACancelWhileThreadsPrepareStopsThemAndLeavesNoFile)
{
    // Items sent alone wait prepared as files (those of a package wait in memory).
    for (int k = 0; k < 16; ++k)
        Put(QStringLiteral("many/%1.bin").arg(k), Random(int(C_RJItemPreparer::kAloneSize), quint32(k)));
    Select();
    TakeManifest();
    Store().Set("backup_threads", "8");
    std::unique_ptr<I_RJAction> prototype(C_RJCoreParts().NewPrototype(CMD_BACKUP));
    std::unique_ptr<I_RJAction> running(prototype->Clone());
    int aheadAtCancel = 0;
    // On the run's thread as the first item is shown, once items wait prepared ahead of it.
    gui.onSent = [&](const QString& text) {
        if (text != QLatin1String("15[32]") || aheadAtCancel)
            return;
        QElapsedTimer waited;
        waited.start();
        while ((aheadAtCancel = FilesUnder(Tmp() + "Backup")) < 8 && waited.elapsed() < 20000)
            QThread::msleep(5);
        running->Cancel(3);
    };
    gui.Clear();
    service().log().Clear();
    C_RJCommand start(CMD_BACKUP);
    start.AddQString("20");
    QElapsedTimer timer;
    timer.start();
    running->Start(&start, nullptr);
    ASSERT_TRUE(running->wait(QDeadlineTimer(60000)));
    gui.onSent = nullptr;
    EXPECT_GE(aheadAtCancel, 8);
    EXPECT_EQ(EndWord(), "BACKUP_USER_CANCEL&error_code=0");
    EXPECT_TRUE(gui.Sent().contains("13[21]"));
    // Nothing the threads wrote or were writing is left (what entered the
    // package folder waits there for the next run's start, as with one thread).
    EXPECT_EQ(FilesUnder(Tmp() + "Backup"), 0);
    EXPECT_EQ(Uploads(), QStringList({"up jnl.1.jnl.gz"}));

    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    ExpectStoredOnce();
    CheckRebuild(env.Path("rebuilt"));
}

TEST_F(BackupThreadsTest, AnItemThatFailsBetweenGoodOnesIsReportedInItsPlace)
{
    PutTree(40);
    TakeManifest();
    Store().Set("backup_threads", "8");
    // Scanned, then gone before its preparation.
    const QString gone = "d2/f7.bin";
    gui.onSent = [&](const QString& text) {
        if (text == QLatin1String("15[11]"))
            QFile::remove(tree + gone);
    };
    Backup();
    gui.onSent = nullptr;
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    const QStringList items = SentJournal(1).filter(QRegularExpression("^[127]\\|"));
    ASSERT_EQ(items.size(), 42);
    const int failed = items.indexOf("7|" + Key(gone));
    ASSERT_GT(failed, 0);
    ASSERT_LT(failed, 41);
    EXPECT_TRUE(items[failed - 1].startsWith("1|") && items[failed + 1].startsWith("1|"));
    EXPECT_EQ(items.filter(QRegularExpression("^7\\|")).size(), 1);
    EXPECT_TRUE(CoreLog().contains("Impossible de preparer " + tree + gone));
    EXPECT_FALSE(ReadAll(Folder() + "listing.txt").contains(gone.toUtf8()));
}

qint64 ThreeMegabytesFree(const QString&)
{
    return 3000000;
}

TEST_F(BackupThreadsTest, ADiskThatFillsWhileItemsWaitFailsTheItemsThatNoLongerFit)
{
    // One package of 24 items of 200 kB: each waits prepared until the package goes.
    for (int k = 0; k < 24; ++k)
        Put(QStringLiteral("full/%1.bin").arg(k, 2, 10, QLatin1Char('0')), Random(200000, quint32(k)));
    Select();
    TakeManifest();
    Store().Set("backup_threads", "8");
    plat::SetDiskFreeSource(ThreeMegabytesFree);
    Backup();
    plat::SetDiskFreeSource(nullptr);
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=4&error_str=");
    const QStringList items = SentJournal(1).filter(QRegularExpression("^[127]\\|"));
    ASSERT_EQ(items.size(), 24);
    // What waits never exceeds the free space: about half fit, the rest fail,
    // each told once (which ones depends on the order the threads end in).
    const int sent = items.filter(QRegularExpression("^1\\|")).size();
    EXPECT_GE(sent, 6);
    EXPECT_LE(sent, 14);
    QStringList told, all;
    for (int k = 0; k < 24; ++k) {
        told << items[k].mid(2);
        all << Key(QStringLiteral("full/%1.bin").arg(k, 2, 10, QLatin1Char('0')));
    }
    told.sort();
    EXPECT_EQ(told, all);
    EXPECT_TRUE(CoreLog().contains("Espace disque insuffisant pour "));
    EXPECT_EQ(ReadAll(Folder() + "listing.txt").count('\n'), sent);

    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    ExpectStoredOnce();
    CheckRebuild(env.Path("rebuilt"));
}

} // namespace
