/*
 * Checks the text a C_RJJournal leaves on disk, its duration and rate arithmetic, and when its
 * files survive. A fake clock starts each test at 22:58:01 on 10 March 2026 and moves only through
 * Advance, so times can be compared exactly. Journals are mostly scoped in a block, because the
 * file is read once the destructor has run. With true as second constructor argument the files
 * vanish at close unless Keep was called; with false they stay.
 */
#include "core/Journal.h"

#include "support/FakeClock.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class JournalTest : public TempEnvTest {
protected:
    void SetUp() override { QDir().mkpath(tmp); }
    // The trailing slash matters: file names are appended to this string directly.
    QString tmp = env.Path(QStringLiteral("tmp/"));
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(22, 58, 1))};
};

TEST_F(JournalTest, BackupLinesInOrderAndFileIsPlainText)
{
    {
        C_RJJournal journal(tmp, true);
        journal.AddStart();
        journal.AddItem(E_JournalItem::New, QStringLiteral("0|/home/u/a b.txt"));
        journal.AddItem(E_JournalItem::Changed, QStringLiteral("0|/home/u/é:c"));
        journal.AddItem(E_JournalItem::Failed, QStringLiteral("0|/home/u/d"));
        journal.AddValue("TAILLE", qint64(1234567890123));
        journal.AddValue("NB_EMAILS", qint64(0));
        journal.AddValue("NB_FICHIER", qint64(2));
        // 22:58:01 plus 02:05:09.999 passes midnight, giving 01:03:10 on 11 March; the 999 ms must
        // be dropped, not rounded up.
        clock.Advance((2 * 3600 + 5 * 60 + 9) * 1000LL + 999);
        journal.AddEndTimes();
        journal.AddClosing(QStringLiteral("20"), "JNL_PROCESSING");
        journal.Keep();
    }
    EXPECT_EQ(QString::fromUtf8(ReadAll(tmp + "journal")),
              QStringLiteral("HEURE_DEBUT|22:58:01\n"
                             "1|0|/home/u/a b.txt\n"
                             "2|0|/home/u/é:c\n"
                             "7|0|/home/u/d\n"
                             "TAILLE|1234567890123\n"
                             "NB_EMAILS|0\n"
                             "NB_FICHIER|2\n"
                             "HEURE_FIN|01:03:10\n"
                             "DUREE|02:05:09\n"
                             "CODE|20\n"
                             "RESULTAT|JNL_PROCESSING\n"
                             "DATE|11/03/26 01:03\n"));
    EXPECT_TRUE(QFile::exists(tmp + "journal.idx"));
}

TEST_F(JournalTest, DurationCountsModuloOneDay)
{
    // Days are dropped as well as milliseconds: 25 hours reads 01:00:00, and one millisecond short
    // of a day reads 23:59:59.
    struct Case {
        qint64 ms;
        const char* duree;
    } cases[] = {
        {0, "00:00:00"},
        {999, "00:00:00"},
        {(2 * 3600 + 5 * 60 + 9) * 1000LL, "02:05:09"},
        {24 * 3600 * 1000LL - 1, "23:59:59"},
        {25 * 3600 * 1000LL, "01:00:00"},
    };
    for (const Case& c : cases) {
        {
            C_RJJournal journal(tmp, false);
            journal.AddStart();
            clock.Advance(c.ms);
            journal.AddEndTimes();
        }
        const QList<QByteArray> lines = ReadAll(tmp + "journal").split('\n');
        ASSERT_GE(lines.size(), 3) << c.ms;
        EXPECT_EQ(lines[2], QByteArray("DUREE|") + c.duree) << c.ms;
    }
}

TEST_F(JournalTest, DebitIsBytesPerWholeSecondOrTheBytesBelowOneSecond)
{
    // 2999 ms counts as 2 whole seconds, so 5000 bytes give 2500; 999 ms counts as none, and the
    // byte count comes back undivided.
    struct Case {
        qint64 ms;
        qint64 bytes;
        qint64 debit;
    } cases[] = {
        {0, 5000, 5000},
        {999, 5000, 5000},
        {1000, 5000, 5000},
        {2999, 5000, 2500},
        {3000, 0, 0},
    };
    for (const Case& c : cases) {
        C_RJJournal journal(tmp, true);
        journal.AddStart();
        clock.Advance(c.ms);
        EXPECT_EQ(journal.Debit(c.bytes), c.debit) << c.ms;
    }
}

TEST_F(JournalTest, NewJournalReplacesTheOldAndDeleteAtCloseLeavesNothing)
{
    WriteAll(tmp + "journal", "old line\n");
    WriteAll(tmp + "journal.idx", "garbage");
    {
        C_RJJournal journal(tmp, true);
        journal.AddStart();
        journal.AddItem(E_JournalItem::RestoreFailed, QStringLiteral("0|/a"),
                        QStringLiteral("Chemin de destination trop long"));
        // The two lines just added are not in the file yet either, so it reads empty while the
        // journal is open.
        EXPECT_EQ(ReadAll(tmp + "journal"), QByteArray());   // old content gone at once
    }
    EXPECT_FALSE(QFile::exists(tmp + "journal"));
    EXPECT_FALSE(QFile::exists(tmp + "journal.idx"));

    {
        C_RJJournal journal(tmp, true);
        journal.AddItem(E_JournalItem::RestoreFailed, QStringLiteral("0|/a"),
                        QStringLiteral("Chemin de destination trop long"));
        journal.Keep();
        journal.Close();
        journal.AddValue("DEBIT", qint64(1));   // dropped after the close
    }
    EXPECT_EQ(ReadAll(tmp + "journal"), QByteArray("6|0|/a : Chemin de destination trop long\n"));
}

TEST_F(JournalTest, FolderThatCannotHoldTheFileDropsLines)
{
    // A plain file stands where the folder should be, so the journal cannot be created beneath it,
    // and each call must still return normally.
    WriteAll(env.Path("file"), "x");
    C_RJJournal journal(env.Path("file/"), false);
    journal.AddStart();
    journal.AddEndTimes();
    journal.Keep();
    journal.Close();
    EXPECT_FALSE(QFile::exists(env.Path("file/journal")));
}

} // namespace
