// The record of the last failed install: which file contents hold an update
// back, for how long, and that a damaged file holds nothing.
#include "net/FailedInstall.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A fixed moment in UTC. Each test passes its own "now" as an offset from it, so the results
// depend neither on the clock nor on the time zone of the machine.
const QDateTime kFailed(QDate(2026, 1, 5), QTime(10, 0, 0), Qt::UTC);
const QString kList = C_RJFailedInstall::ListPrint({"Solvanta\t$00000001", "lib.so\t$00000002"});

using FailedInstallRecord = TempEnvTest;

// The print identifies a set of files by name and CRC. The four other lists differ by a missing
// entry, a changed CRC, one changed letter in a name and an added entry; the same entries in
// another order must give the same print.
TEST(FailedInstallPrint, ChangesWithANameOrACrcButNotWithTheOrder)
{
    EXPECT_EQ(C_RJFailedInstall::ListPrint({"lib.so\t$00000002", "Solvanta\t$00000001"}), kList);
    for (const QStringList& other :
         {QStringList{"Solvanta\t$00000001"}, QStringList{"Solvanta\t$00000001", "lib.so\t$00000003"},
          QStringList{"Solvanta\t$00000001", "lib.sp\t$00000002"},
          QStringList{"Solvanta\t$00000001", "lib.so\t$00000002", "a\t$00000004"}})
        EXPECT_NE(C_RJFailedInstall::ListPrint(other), kList) << other.join(' ').toStdString();
}

TEST_F(FailedInstallRecord, AFailedInstallHoldsItsListForADayAndADamagedRecordHoldsNothing)
{
    const QString path = env.Home() + "LastFailedUpdate";
    const QByteArray valid = FormatFailedInstall({kFailed, kList});
    struct Case {
        const char* what;
        QByteArray file; // absent when null
        QString list;
        qint64 secondsAfter; // from the failure to now
        bool holds;
    };
    // The hold covers the time from the failure up to, but not including, 24 hours: 86399 seconds
    // later it still holds, at 86400 it is over, and at -60 it has not begun. The damaged records
    // all use a time within the day, so only their form can be what rejects them.
    const Case cases[] = {
        {"no record", QByteArray(), kList, 60, false},
        {"the same list an hour later", valid, kList, 3600, true},
        {"the same list a second before the day ends", valid, kList, 24 * 3600 - 1, true},
        {"the same list a day later", valid, kList, 24 * 3600, false},
        {"another list", valid, C_RJFailedInstall::ListPrint({"Solvanta\t$00000009"}), 60, false},
        {"a failure dated after now", valid, kList, -60, false},
        {"garbage", "garbage", kList, 60, false},
        {"no line end", valid.chopped(1), kList, 60, false},
        {"a line more", valid + "x\n", kList, 60, false},
        {"a list that is no print", FormatFailedInstall({kFailed, "Solvanta"}), "Solvanta", 60, false},
        {"another time form", "2026-01-05T10:00:00Z\n" + kList.toLatin1() + "\n", kList, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record of the previous case has to go, or the case with a null file would find it.
        QFile::remove(path);
        if (!c.file.isNull())
            WriteAll(path, c.file);
        QDateTime until;
        EXPECT_EQ(C_RJFailedInstall(path).Holds(c.list, kFailed.addSecs(c.secondsAfter), until), c.holds);
        if (c.holds) {
            // The end is counted from the failure and not from the moment of asking, so repeated
            // checks cannot prolong the hold.
            EXPECT_EQ(until, kFailed.addSecs(24 * 3600));
        }
    }
}

// Record() without a list leaves the list open. The first Holds() call fills in the list it is
// asked about and writes it to the file; from then on only that list is held back.
TEST_F(FailedInstallRecord, AFailureTakesTheNextListReadAndIsForgotten)
{
    C_RJFailedInstall failed(env.Home() + "LastFailedUpdate");
    failed.Record(kFailed);
    QDateTime until;
    EXPECT_TRUE(failed.Holds(kList, kFailed.addSecs(10), until));
    EXPECT_EQ(ReadAll(env.Home() + "LastFailedUpdate"), FormatFailedInstall({kFailed, kList}));
    EXPECT_FALSE(failed.Holds(C_RJFailedInstall::ListPrint({"Solvanta\t$00000009"}), kFailed.addSecs(20), until));
    // Asking about another list in between must not replace the one already taken.
    EXPECT_TRUE(failed.Holds(kList, kFailed.addSecs(30), until));
    failed.Forget();
    EXPECT_FALSE(failed.Holds(kList, kFailed.addSecs(40), until));
}

// An earlier version kept the record in the program folder: it is read while
// none lies at the record's place, takes its list there, and goes when the
// failure is forgotten. A record that cannot be written says so.
TEST_F(FailedInstallRecord, ARecordAtItsEarlierPlaceIsStillReadAndForgotten)
{
    const QString path = env.Home() + "Installer/LastFailedUpdate";
    const QString earlier = env.Home() + "LastFailedUpdate";
    QDir().mkpath(env.Home() + "Installer");
    // The earlier record has no list yet, so the first check must both read it there and write the
    // completed record to the new place.
    WriteAll(earlier, FormatFailedInstall({kFailed, QString()}));
    C_RJFailedInstall failed(path, earlier);
    QDateTime until;
    EXPECT_TRUE(failed.Holds(kList, kFailed.addSecs(10), until));
    EXPECT_EQ(ReadAll(path), FormatFailedInstall({kFailed, kList}));
    EXPECT_FALSE(failed.Holds(C_RJFailedInstall::ListPrint({"Solvanta\t$00000009"}), kFailed.addSecs(20), until));
    failed.Forget();
    EXPECT_FALSE(QFileInfo::exists(path));
    // If the earlier file outlived Forget(), the next check would find it again and the failure
    // would come back.
    EXPECT_FALSE(QFileInfo::exists(earlier));
    EXPECT_FALSE(failed.Holds(kList, kFailed.addSecs(30), until));

    EXPECT_TRUE(failed.Record(kFailed, kList));
    EXPECT_TRUE(failed.Holds(kList, kFailed.addSecs(40), until));
    failed.Forget();
    // A file below this path makes the path itself a folder with content, which a record file
    // cannot replace.
    WriteAll(path + "/stands", "a folder where the record goes");
    EXPECT_FALSE(failed.Record(kFailed, kList));
}

} // namespace
