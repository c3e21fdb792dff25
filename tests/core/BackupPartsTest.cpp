/*
 * Checks three pieces of a backup run in isolation, without a service: the percentage shown while
 * a tool works, the ledger that writes item lines and totals to the journal, and the mapping from
 * a run's result to its closing request, notice and shutdown decision. The progress and end tests
 * run tables of cases on fresh objects. The ledger tests drive one ledger through a sequence of
 * calls, then compare the whole journal text, so both the order of lines and the sums are fixed.
 */
#include "base/ConfigFile.h"
#include "core/BackupEnd.h"
#include "core/BackupLedger.h"
#include "core/BackupProgress.h"
#include "data/Tool.h"

#include "support/TempEnv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(BackupProgressTest, PercentStaysInTheToolsPartForAnyCounts)
{
    // Multiplying a count this large by 100 would wrap in 64 bits. One unit short of the total
    // must still give 99, so the result is cut down, not rounded up.
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    struct Case {
        bool compressed, alone;
        quint32 id;
        quint64 done, total;
        quint16 percent;
    } cases[] = {
        {true, true, CMD_PROGRESS_GZIP, 1, 2, 7},
        {true, false, CMD_PROGRESS_CRYPT, 1, 2, 65},
        {false, true, CMD_PROGRESS_CRC, 3, 5, 23},
        {false, false, CMD_PROGRESS_UPLOAD, 0, 10, 25},
        {true, false, CMD_PROGRESS_UPLOAD, kMax - 1, kMax, 99},   // no 64-bit overflow
        {true, false, CMD_PROGRESS_UPLOAD, kMax, kMax, 100},
        {false, false, CMD_PROGRESS_CRYPT, 5, 0, 90},              // nothing to do: the end
        {false, true, CMD_PROGRESS_UPLOAD, 300, 200, 100},         // beyond the total
        {false, true, CMD_PROGRESS_GZIP, 1, 2, 0},                 // plain items: gzip has no part
    };
    // The part depends on both flags as well as the id, so SetUpload comes before SelectRange.
    // With both flags true, gzip ends where crypt starts, at 15, and 1 of 2 gives 7.5, cut to 7.
    for (const Case& c : cases) {
        C_RJBackupProgress progress;
        progress.SetUpload(c.compressed, c.alone);
        progress.SelectRange(c.id);
        EXPECT_EQ(progress.Percent(c.done, c.total), c.percent) << c.id << " " << c.done << "/" << c.total;
    }
}

TEST(BackupProgressTest, OtherIdsKeepThePartInForce)
{
    C_RJBackupProgress progress;
    EXPECT_EQ(progress.Percent(1, 2), 50);   // 0-100 before any tool
    progress.SetUpload(true, true);
    progress.SelectRange(CMD_PROGRESS_CRYPT);
    // Download has no part of its own, so the 15 to 35 chosen for crypt must survive this call.
    progress.SelectRange(CMD_PROGRESS_DOWNLOAD);
    EXPECT_EQ(progress.Start(), 15);
    EXPECT_EQ(progress.End(), 35);
}

class BackupLedgerTest : public TempEnvTest {
protected:
    // The members below are constructed before this runs; the folder has to be there by the time a
    // test reads the journal back.
    void SetUp() override { QDir().mkpath(tmp); }
    // Closes the journal before reading it, so a test calls this last, after AddTotals.
    QByteArray Lines()
    {
        journal.Keep();
        journal.Close();
        return ReadAll(tmp + "journal");
    }
    // Declaration order matters: the journal is built from this path and the ledger from the
    // journal.
    QString tmp = env.Path(QStringLiteral("tmp/"));
    C_RJJournal journal{tmp, true};
    C_RJBackupLedger ledger{journal};
};

// A line is held until the items added before it are settled, while a directly sent item counts at
// once. The true flag gives a "2|" line, false "1|", and failure "7|" whatever the flag. Bytes sum
// only what went out: 10 + 2000000 + 20 + 60 = 2000090.
TEST_F(BackupLedgerTest, PackageMembersCountOnlyOnceTheirPackageIsSentAndOrderIsKept)
{
    ledger.AddPackaged(false, "0|a", 10);
    ledger.AddSent(true, "0|big", 2000000);        // waits behind "a"
    ledger.AddPackaged(true, "1|8|Inbox/m", 20);
    // Only "big" counts here: "a" and "m" still wait for their package.
    EXPECT_EQ(ledger.FilesSent(), 1);
    EXPECT_EQ(ledger.BytesSent(), 2000000);
    ledger.SettlePackage(true);
    ledger.AddFailed("1|8|Inbox/c");
    ledger.AddPackaged(false, "1|8|Inbox/d", 40);
    ledger.SettlePackage(false);                    // upload failed
    ledger.AddPackaged(false, "0|e", 50);
    // This item was sent on its own, so failing the pending ones afterwards turns only "e" into a
    // "7|" line.
    ledger.AddSent(false, "1|8|$$Address Book/#mailwab8.w$$", 60);
    ledger.FailPending();                           // the run ended before e went out
    ledger.AddTotals();
    // NB_EMAILS counts the mail items that went out; NB_FICHIER every item.
    EXPECT_EQ(Lines(), QByteArray("1|0|a\n2|0|big\n2|1|8|Inbox/m\n7|1|8|Inbox/c\n7|1|8|Inbox/d\n7|0|e\n"
                                  "1|1|8|$$Address Book/#mailwab8.w$$\n"
                                  "TAILLE|2000090\nNB_EMAILS|2\nNB_FICHIER|4\n"));
}

TEST_F(BackupLedgerTest, MembersLeftByAFailedPackStayPendingForTheNextPackage)
{
    ledger.AddPackaged(false, "0|a", 1);
    // packing failed: no settlement; the next package carries both
    ledger.AddPackaged(false, "0|b", 2);
    EXPECT_TRUE(ledger.HasPending());
    // One settlement covers both members, giving 1 + 2 = 3 bytes and two files.
    ledger.SettlePackage(true);
    EXPECT_FALSE(ledger.HasPending());
    ledger.AddTotals();
    EXPECT_EQ(Lines(), QByteArray("1|0|a\n1|0|b\nTAILLE|3\nNB_EMAILS|0\nNB_FICHIER|2\n"));
}

// Result -10 has neither request nor notice. 101 closes with BACKUP_END like a success, yet shares
// notice 21 with 100.
TEST(BackupEndTest, EveryResultHasItsRequestAndNotice)
{
    struct Case {
        int result;
        const char* request;
        quint32 notice;
    } cases[] = {
        {0, "BACKUP_END", 16},
        {1, "BACKUP_ERROR_END&error_code=1&error_str=", 22},
        {2, "BACKUP_ERROR_END&error_code=2&error_str=", 39},
        {3, "BACKUP_ERROR_END&error_code=3&error_str=", 22},
        {4, "BACKUP_ERROR_END&error_code=4&error_str=", 22},
        {5, "BACKUP_ERROR_END&error_code=5&error_str=", 26},
        {6, "BACKUP_ERROR_END&error_code=6&error_str=", 22},
        {7, "BACKUP_ERROR_END&error_code=7&error_str=", 22},
        {-10, "", 0},
        {100, "BACKUP_USER_CANCEL&error_code=0", 21},
        {101, "BACKUP_END&canceled=1", 21},
    };
    for (const Case& c : cases) {
        const S_RJBackupEnd end = BackupEndOf(c.result);
        EXPECT_EQ(end.request, QLatin1String(c.request)) << c.result;
        EXPECT_EQ(end.notice, c.notice) << c.result;
    }
}

// With the flag set, the lists may be empty and 0 or -10 shuts down, but 100 does not. Without it,
// type "10" needs a nonzero day entry and a schedule entry other than "n" for the weekday of the
// date, counted from Monday as 0. A list that is too short, or a date in another format, means no
// shutdown.
TEST(BackupEndTest, ShutDownRule)
{
    // 10-03-2026 is a Tuesday: entry 1 of both lists.
    struct Case {
        int result;
        bool flag;
        const char* type;
        const char* days;
        const char* schedule;
        const char* date;
        bool off;
    } cases[] = {
        {0, true, "20", "", "", "", true},
        {-10, true, "20", "", "", "", true},
        {100, true, "20", "", "", "", false},
        {1, false, "10", "0,1,0,0,0,0,0", "n,08:00,n,n,n,n,n", "10-03-2026 09:00:00", true},
        {1, false, "10", "0,-1,0,0,0,0,0", "n,08:00,n,n,n,n,n", "10-03-2026 09:00:00", true},
        {101, false, "10", "0,1,0,0,0,0,0", "n,08:00,n,n,n,n,n", "10-03-2026 09:00:00", false},
        {1, false, "20", "0,1,0,0,0,0,0", "n,08:00,n,n,n,n,n", "10-03-2026 09:00:00", false},
        {1, false, "10", "0,1,0,0,0,0,0", "n,n,n,n,n,n,n", "10-03-2026 09:00:00", false},
        {1, false, "10", "1,0,1,1,1,1,1", "1,1,1,1,1,1,1", "10-03-2026 09:00:00", false},
        {1, false, "10", "0,1,0,0,0,0", "n,08:00,n,n,n,n,n", "10-03-2026 09:00:00", false},
        {1, false, "10", "0,1,0,0,0,0,0", "n", "10-03-2026 09:00:00", false},
        {1, false, "10", "0,1,0,0,0,0,0", "n,08:00,n,n,n,n,n", "2026-03-10 09:00:00", false},
        {1, false, "10", "0,0,0,0,0,0,1", "1,1,1,1,1,1,1", "15-03-2026 23:59:59", true},   // Sunday
    };
    for (const Case& c : cases) {
        C_RJConfigFile config;
        config.Set("cron_shutdown", c.days);
        config.Set("cron_schedule", c.schedule);
        config.Set("system_date", c.date);
        EXPECT_EQ(ShutsDownAfter(c.result, c.flag, c.type, config), c.off)
            << c.result << " " << c.type << " " << c.days << " " << c.date;
    }
}

} // namespace
