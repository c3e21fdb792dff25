/*
 * Checks CatchUpDue, which decides from the last backup's time, the current time, a weekly
 * schedule and a retry flag per weekday whether a missed backup is due. A table pins the edge
 * cases by hand, and a call to the date program confirms the weekday the table is built on. The
 * last test generates 3000 settings, collects CatchUpDue's answers, then has a Python script
 * answer the same settings in one run and compares line by line. It needs Python and
 * SOLVANTA_SOURCE_DIR set to the directory that holds tests/tools.
 */
#include "core/CatchUp.h"

#include "support/Process.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace {

// Monday 5 to Friday 9 January 2026.
const QString kWeekdays20 = QStringLiteral("2000,2000,2000,2000,2000,n,n");
// One flag per weekday, in the same Monday-first order as the schedule; a 0 keeps that day's
// missed time from counting.
const QString kAllRetry = QStringLiteral("1,1,1,1,1,1,1");
const QString kWednesday0900 = QStringLiteral("n,n,0900,n,n,n,n");
const QString kThursday0001 = QStringLiteral("n,n,n,0001,n,n,n");

struct CatchUpCase {
    const char* name;
    // The two times are written differently: last as dd/MM/yy HH:mm, now as dd-MM-yyyy HH:mm:ss. A
    // now in another form expects false, while an unreadable last still lets the past seven days
    // count.
    QString last, now, schedule, retry;
    bool due;
};

// The rows copy the strings above, so those must stay defined first. In DayBetween the last backup
// is Monday 20:00 and now is Wednesday 12:00: today's 20:00 is still to come, but Tuesday's was
// missed, hence true. RetryOffDoesNotCount clears only Tuesday's flag, and the same times give
// false.
const CatchUpCase kCases[] = {
    {"DayBetween", "05/01/26 20:00", "07-01-2026 12:00:00", kWeekdays20, kAllRetry, true},
    {"TodayAfterLast", "07/01/26 19:00", "07-01-2026 21:00:00", kWeekdays20, kAllRetry, true},
    {"TodayBeforeLast", "07/01/26 20:30", "07-01-2026 21:00:00", kWeekdays20, kAllRetry, false},
    {"TodayNotYetAndYesterdayBeforeLast", "06/01/26 20:30", "07-01-2026 19:00:00", kWeekdays20, kAllRetry, false},
    {"YesterdayAfterLast", "06/01/26 19:30", "07-01-2026 19:00:00", kWeekdays20, kAllRetry, true},
    {"RetryOffDoesNotCount", "05/01/26 20:00", "07-01-2026 12:00:00", kWeekdays20, "1,0,1,1,1,1,1", false},
    // The scheduled backup starts up to three minutes before its time and
    // may end before it: that served the time, today as on the day of the
    // last backup. A minute earlier it was another backup.
    {"TodayServedOneMinuteEarly", "07/01/26 19:59", "07-01-2026 20:01:00", kWeekdays20, kAllRetry, false},
    {"TodayServedTwoMinutesEarly", "07/01/26 19:58", "07-01-2026 21:00:00", kWeekdays20, kAllRetry, false},
    {"TodayServedThreeMinutesEarly", "07/01/26 19:57", "07-01-2026 21:00:00", kWeekdays20, kAllRetry, false},
    {"TodayJustOutsideTheEarlyStart", "07/01/26 19:56", "07-01-2026 20:01:00", kWeekdays20, kAllRetry, true},
    {"YesterdayServedThreeMinutesEarly", "06/01/26 19:57", "07-01-2026 19:00:00", kWeekdays20, kAllRetry, false},
    {"YesterdayJustOutsideTheEarlyStart", "06/01/26 19:56", "07-01-2026 19:00:00", kWeekdays20, kAllRetry, true},
    // Early by three minutes across midnight.
    {"ServedTheDayBefore", "07/01/26 23:58", "08-01-2026 08:00:00", kThursday0001, kAllRetry, false},
    {"MissedJustAfterMidnight", "07/01/26 23:57", "08-01-2026 08:00:00", kThursday0001, kAllRetry, true},
    // Ten days back: the walk stops seven days back, on last week's missed Wednesday.
    {"TenDaysAgoLooksAtSevenDays", "28/12/25 10:00", "07-01-2026 08:00:00", kWednesday0900, kAllRetry, true},
    {"UnreadableTimePlansNothing", "05/01/26 20:00", "07-01-2026 21:00:00", "2000,24h0,2400,n,n,n,n", kAllRetry,
     false},
    {"SevenDaysAgoBeforeTheTime", "31/12/25 08:00", "07-01-2026 08:00:00", kWednesday0900, kAllRetry, true},
    {"UnreadableLastCountsSevenDays", "yesterday", "07-01-2026 08:00:00", kWednesday0900, kAllRetry, true},
    {"UnreadableNow", "05/01/26 20:00", "07/01/2026 12:00", kWeekdays20, kAllRetry, false},
    {"LastInTheFuture", "08/01/26 20:00", "07-01-2026 12:00:00", kWeekdays20, kAllRetry, false},
    {"SixEntries", "05/01/26 20:00", "07-01-2026 12:00:00", "2000,2000,2000,2000,2000,n", kAllRetry, false},
    {"SixRetries", "05/01/26 20:00", "07-01-2026 12:00:00", kWeekdays20, "1,1,1,1,1,1", false},
    {"TwoDigitYearIsThisCentury", "05/01/99 20:00", "07-01-2099 12:00:00", kWeekdays20, kAllRetry, true},
};

TEST(CatchUp, Table)
{
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    for (const CatchUpCase& c : kCases)
        EXPECT_EQ(CatchUpDue(c.last, c.now, c.schedule, c.retry), c.due) << c.name;
}

TEST(CatchUp, WeekdaysAgreeWithDate)
{
    // The table's Wednesday is a Wednesday for date(1) too (%u: Monday 1).
    const ProgramResult r = RunProgram(QStringLiteral("date"), {QStringLiteral("-d"), QStringLiteral("2026-01-07"),
                                                                QStringLiteral("+%u")});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.trimmed(), QByteArray::number(QDate(2026, 1, 7).dayOfWeek()));
    // Day 3 counted from Monday is the third schedule entry, the one kWednesday0900 fills.
    EXPECT_EQ(r.out.trimmed(), "3");
}

// Random settings against the independent reference.
TEST(CatchUp, AgreesWithTheReference)
{
    // The fixed seed repeats the engine's sequence on each run, so a mismatch can be reproduced.
    std::mt19937 rng(20260107);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    // Adding 0 to 39 days reaches 28 January 2026, so the settings cross a year's end.
    const QDate base(2025, 12, 20);
    // Times a minute apart around 20:00 and midnight aim at the early-start limits; 2400 is no
    // valid time and n plans nothing.
    const QStringList times = {"0000", "0001", "0030", "0900", "1200", "1959",
                               "2000", "2001", "2359", "2400", "n"};
    QStringList lines;
    std::vector<bool> ours;
    for (int n = 0; n < 3000; ++n) {
        const QDate nowDate = base.addDays(pick(40));
        const QString now = pick(30) == 0
            ? QStringLiteral("garbage")
            : QStringLiteral("%1 %2:%3:%4")
                  .arg(nowDate.toString(QStringLiteral("dd-MM-yyyy")))
                  .arg(pick(24), 2, 10, QLatin1Char('0'))
                  .arg(pick(60), 2, 10, QLatin1Char('0'))
                  .arg(pick(60), 2, 10, QLatin1Char('0'));
        // From one day after now to twelve days before it, which covers a last backup in the
        // future and one beyond the seven-day walk.
        const QDate lastDate = nowDate.addDays(-pick(14) + 1);
        const QString last = pick(20) == 0
            ? QString()
            : QStringLiteral("%1 %2:%3")
                  .arg(lastDate.toString(QStringLiteral("dd/MM/yy")))
                  .arg(pick(24), 2, 10, QLatin1Char('0'))
                  .arg(pick(60), 2, 10, QLatin1Char('0'));
        QStringList schedule, retry;
        // One time in fifteen the count is drawn from 4 to 8, usually a wrong one. Both lists get
        // the same length here; unequal lengths are left to the table.
        const int entries = pick(15) == 0 ? 6 + pick(3) * (pick(2) ? 1 : -1) : 7;
        for (int i = 0; i < entries; ++i) {
            schedule << times[pick(times.size())];
            retry << QString::number(pick(4) ? 1 : 0);
        }
        const QString s = schedule.join(QLatin1Char(',')), r = retry.join(QLatin1Char(','));
        // Tabs separate the fields because the lists contain commas and the times spaces.
        lines << QStringList({last, now, s, r}).join(QLatin1Char('\t'));
        ours.push_back(CatchUpDue(last, now, s, r));
    }
    const QString script = QString::fromLocal8Bit(qgetenv("SOLVANTA_SOURCE_DIR")) + "/tests/tools/catchup_ref.py";
    const ProgramResult ref = RunProgram(PythonProgram(), {script}, lines.join(QLatin1Char('\n')).toUtf8());
    ASSERT_EQ(ref.exitCode, 0) << ref.err.constData();
    // Without trimming, a final line feed would add an empty answer and upset the count.
    const QList<QByteArray> answers = ref.out.trimmed().split('\n');
    // Must stop the test on a mismatch, since the loop below indexes answers by line number.
    ASSERT_EQ(answers.size(), lines.size());
    int due = 0;
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(answers[i] == "1", bool(ours[size_t(i)])) << qPrintable(lines[i]);
        due += ours[size_t(i)];
    }
    // Both outcomes are well represented.
    EXPECT_GT(due, 300);
    // Agreement would prove little if nearly all answers were the same, so each outcome must
    // exceed a tenth of the 3000.
    EXPECT_LT(due, 2700);
}

} // namespace
