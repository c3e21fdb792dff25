/*
 * Checks the date, time and size texts against fixed values and against outside judges: Qt's own
 * parser, the date command and Python. FakeClock stands in for the current time where a result
 * depends on it, and the system clock is used where a child process has to agree. The time zone is
 * process-wide state that outlives a test, so a test whose expected values depend on the zone sets
 * it first.
 */
#include "base/Utils.h"

#include "support/FakeClock.h"
#include "support/TempEnv.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Child processes started later inherit TZ, which lets the date command work in the same zone as
// the tested code. tzset makes the C library read the new value.
void setTimeZone(const char* tz)
{
    ::setenv("TZ", tz, 1);
    ::tzset();
}

TEST(DateUtilsTest, TextsFollowTheClock)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9)));
    EXPECT_EQ(CurrentTimeText(), "08:05:09");
    EXPECT_EQ(CurrentDateTimeText(), "2026-03-07 08:05:09");
    // The seconds are dropped, not rounded: 23:59:58 stays 23:59 and does not move on to the next
    // day.
    EXPECT_EQ(FormatDateTimeShort(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))), "31/12/26 23:59");
    EXPECT_EQ(FormatDateTimeIso(QDateTime(QDate(2026, 1, 2), QTime(13, 4, 5))), "2026-01-02 13:04:05");
}

TEST(DateUtilsTest, ParseDateTimeIsoReadsAsQtDoes)
{
    // Plain dates, the hours clock changes skip or repeat, impossible fields
    // and texts off the plain form.
    const char* const texts[] = {
        "2020-01-28 10:00:00", "1999-12-31 23:59:59", "2024-02-29 00:00:00", "2020-03-29 02:30:00",
        "2020-10-25 02:30:00", "2020-03-08 02:30:00", "2020-11-01 01:30:00", "2023-02-29 10:00:00",
        "2020-13-01 10:00:00", "2020-00-10 10:00:00", "0000-01-01 10:00:00", "2020-01-01 24:00:00",
        "2020-01-01 10:60:00", "2020-1-28 10:00:00",  "2020-01-28 10:00:0",  "2020-01-28T10:00:00",
        " 2020-01-28 10:00:00", "2020-01-28 10:00:00 ", "2020-01-28 10:00:00x", "",
        "2020-01-2\u0661 10:00:00"};  // a digit of another script
    // The zones differ in which texts are odd: 02:30 on 2020-03-29 is skipped in Paris and 02:30
    // on 2020-03-08 in New York, while UTC has both. The autumn texts name times that occur twice
    // in one of the two zones.
    for (const char* tz : {"UTC", "Europe/Paris", "America/New_York"}) {
        setTimeZone(tz);
        for (const char* raw : texts) {
            const QString text = QString::fromUtf8(raw);
            // Qt's answer is computed on the spot, so the rule is to agree with the Qt in use,
            // also on skipped and repeated hours.
            const QDateTime expected = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDateTime read = ParseDateTimeIso(text);
            EXPECT_EQ(read.isValid(), expected.isValid()) << tz << " " << raw;
            // An invalid date has no instant worth comparing, so the milliseconds are checked only
            // for valid ones.
            if (expected.isValid())
                EXPECT_EQ(read.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch()) << tz << " " << raw;
        }
    }
    setTimeZone("Europe/Paris");
    // One fixed value is checked without fromString as the judge.
    EXPECT_EQ(ParseDateTimeIso(QStringLiteral("2020-01-28 10:00:00")), QDateTime(QDate(2020, 1, 28), QTime(10, 0)));
}

TEST(DateUtilsTest, StopwatchWrapsAfterADay)
{
    FakeClock clock;
    const C_RJStopwatch watch = StartStopwatch();
    EXPECT_EQ(SecondsToTimeText(watch), "00:00:00");
    // 3 minutes 7.999 seconds must read 00:03:07: the started second does not count.
    clock.Advance(3 * 60 * 1000 + 7 * 1000 + 999);
    EXPECT_EQ(SecondsToTimeText(watch), "00:03:07");
    // The total is now 25:03:07.999, and the hours wrap at 24, which gives 01:03:07.
    clock.Advance(25LL * 3600 * 1000);
    EXPECT_EQ(SecondsToTimeText(watch), "01:03:07");
}

TEST(DateUtilsTest, GmtBiasAgainstDateCommand)
{
    // The bias is what must be added to local time to reach UTC, in minutes: negative east of
    // Greenwich, positive west of it.
    const struct {
        const char* tz;
        int winter;   // in January
    } zones[] = {{"UTC", 0}, {"Europe/Paris", -60}, {"America/New_York", 300}, {"Asia/Kolkata", -330}};
    for (const auto& zone : zones) {
        setTimeZone(zone.tz);
        {
            // The inner block ends the fake clock's life before the comparison with the date
            // command, which knows only the system clock.
            FakeClock clock(QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
            EXPECT_EQ(GetGmtBias(), zone.winter) << zone.tz;
        }
        // Now, on the system clock, against date +%z ("+0530" is 330 minutes east).
        QProcess date;
        date.start(QStringLiteral("date"), {QStringLiteral("+%z")});
        ASSERT_TRUE(date.waitForFinished(10000));
        const QString z = QString::fromLatin1(date.readAllStandardOutput()).trimmed();
        ASSERT_EQ(z.size(), 5) << z.toStdString();
        // "-0500" gives (5 * 60 + 0) * -1 = -300 minutes east, so the expected bias is 300. The
        // sign has to cover hours and minutes alike.
        const int east = (z.mid(1, 2).toInt() * 60 + z.mid(3, 2).toInt()) * (z[0] == QLatin1Char('-') ? -1 : 1);
        EXPECT_EQ(GetGmtBias(), -east) << zone.tz;
    }
    setTimeZone("Europe/Paris");
    // The bias follows the date on the clock: summer time makes it -120 where January gave -60.
    FakeClock summer(QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
    EXPECT_EQ(GetGmtBias(), -120);
}

TEST(DateUtilsTest, FileDateAgainstDateCommand)
{
    TempEnv env;
    const QString path = env.Path(QStringLiteral("dated.txt"));
    WriteAll(path, "x");
    QProcess touch;
    // touch reads this stamp as local time, and FileDate and date -r give it back as local time,
    // so the result holds in whichever zone an earlier test left.
    touch.start(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2024-02-29 23:58:07"), path});
    ASSERT_TRUE(touch.waitForFinished(10000));

    QString text;
    ASSERT_TRUE(FileDate(path, text));
    QProcess date;
    date.start(QStringLiteral("date"), {QStringLiteral("-r"), path, QStringLiteral("+%Y-%m-%d %H:%M:%S")});
    ASSERT_TRUE(date.waitForFinished(10000));
    EXPECT_EQ(text, QString::fromLatin1(date.readAllStandardOutput()).trimmed());
    EXPECT_EQ(text, "2024-02-29 23:58:07");

    // The old content shows that a failed call empties the text instead of leaving it as it was.
    QString missing = QStringLiteral("stale");
    EXPECT_FALSE(FileDate(env.Path(QStringLiteral("none")), missing));
    EXPECT_EQ(missing, QString());
}

TEST(FormatByteSizeTest, FiguresAgainstPython)
{
    // The counts lie around the unit limits and far beyond the last one: 1LL << 50 is still
    // divided by 2^30, giving 1048576, printed as 1.05e+06.
    const qint64 counts[] = {1001, 4095, 999999, 1000001, 123456789, 1000000001, 5000000000LL,
                             999999999999LL, 1LL << 40, 1LL << 50};
    QString script = QStringLiteral("for n in [");
    // The comma after the last number is harmless, as Python allows it in a list.
    for (qint64 n : counts)
        script += QString::number(n) + QLatin1Char(',');
    script += QStringLiteral("]:\n"
                             "  k = 30 if n > 10**9 else 20 if n > 10**6 else 10\n"
                             "  print('%.3g' % (n / 2**k))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    ASSERT_TRUE(python.waitForFinished(20000));
    const QStringList figures = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(figures.size(), static_cast<int>(std::size(counts)));
    // Only the figure before the space is compared, because the script prints no unit.
    for (size_t i = 0; i < std::size(counts); ++i)
        EXPECT_EQ(FormatByteSize(counts[i]).section(QLatin1Char(' '), 0, 0), figures[static_cast<int>(i)]) << counts[i];
}

} // namespace
