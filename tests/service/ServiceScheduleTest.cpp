// What the stand-in works out for the schedule of an account, at the time its
// clock is told: "cron_config" and "system_date" in the client's local time,
// asked with curl as the client asks.
#include "ServiceFixture.h"
#include "support/Process.h"

#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <map>

namespace {

class ScheduleTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        svc::Account account;
        account.serial = "TEST0001";
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
        m_account = *svc::ReadAccount(ServiceDir(), "TEST0001");
        service().SetClock([this] { return QDateTime::fromMSecsSinceEpoch(m_now, Qt::UTC); });
    }

    // The service's clock, told in UTC as "yyyy-MM-dd HH:mm:ss".
    void At(const char* utc)
    {
        const QDateTime time = QDateTime::fromString(utc, "yyyy-MM-dd HH:mm:ss");
        m_now = QDateTime(time.date(), time.time(), Qt::UTC).toMSecsSinceEpoch();
    }

    void Schedule(const std::string& schedule)
    {
        ASSERT_TRUE(svc::WriteSettings(m_account, {{"cron_schedule", schedule}}));
    }

    // The reply's lines by key, for a request sent with the client's own fields.
    std::map<std::string, std::string> Script(const std::string& words, int gmtBias)
    {
        const std::string body = "commande=" + words + "&lang=fr_FR&gmt_bias=" + std::to_string(gmtBias);
        const ProgramResult r = CurlWithPair("user_TEST0001", "/cgi/gonogo.cgi",
                                             {"--data-binary", QString::fromStdString(body)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        std::map<std::string, std::string> lines;
        for (const QString& line : QString::fromLatin1(r.out).split('\n', Qt::SkipEmptyParts))
            lines[line.section('=', 0, 0).toStdString()] = line.section('=', 1).toStdString();
        return lines;
    }

    std::string CronConfig(int gmtBias) { return Script("GET_CONFIG", gmtBias).at("cron_config"); }

    svc::Account m_account;
    std::atomic<qint64> m_now{0};
};

struct CronCase {
    const char* name;
    const char* schedule;
    const char* utc; // the service's clock
    int gmtBias;     // as the client sends it: minutes from its local time to UTC
    const char* systemDate;
    const char* cronConfig;
    const char* shown; // the client's next_backup: now + cron_config minutes + 1 minute
};

// Wednesday 7 January 2026.
const CronCase kCronCases[] = {
    {"LaterToday", "n,n,1400,n,n,n,n", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30", "119", "07/01/26 14:00"},
    {"PastTodayIsNextWeek", "n,n,1000,n,n,n,n", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30", "9959",
     "14/01/26 10:00"},
    {"PastTodayThenLaterThisWeek", "n,n,1000,n,0900,n,n", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30", "2699",
     "09/01/26 09:00"},
    {"EarlierWeekdayIsNextWeek", "0800,n,n,n,n,n,n", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30", "6959",
     "12/01/26 08:00"},
    {"EveryDayOff", "n,n,n,n,n,n,n", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30", "", ""},
    // The current minute's time has come once its first second has.
    {"TheMinuteHasCome", "n,n,1200,n,n,n,n", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30", "10079",
     "14/01/26 12:00"},
    {"ExactlyNow", "n,n,1200,n,n,n,n", "2026-01-07 12:00:00", 0, "07-01-2026 12:00:00", "10079", "14/01/26 12:00"},
    {"OneSecondAhead", "n,n,1200,n,n,n,n", "2026-01-07 11:59:59", 0, "07-01-2026 11:59:59", "0", "07/01/26 12:00"},
    {"WholeMinutesAhead", "n,n,1202,n,n,n,n", "2026-01-07 12:00:00", 0, "07-01-2026 12:00:00", "1",
     "07/01/26 12:02"},
    {"UtcPlusOne", "n,n,1400,n,n,n,n", "2026-01-07 12:00:30", -60, "07-01-2026 13:00:30", "59", "07/01/26 14:00"},
    {"UtcMinusFiveThirty", "n,n,1400,n,n,n,n", "2026-01-07 12:00:30", 330, "07-01-2026 06:30:30", "449",
     "07/01/26 14:00"},
    // Already Thursday for the client.
    {"UtcPlusOneAfterMidnight", "n,n,n,0100,n,n,n", "2026-01-07 23:30:30", -60, "08-01-2026 00:30:30", "29",
     "08/01/26 01:00"},
    {"UnreadableEntriesPlanNothing", "n,n,2400,n,14h0,n,0700", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30",
     "5459", "11/01/26 07:00"},
    {"NotSevenEntries", "1400,1400", "2026-01-07 12:00:30", 0, "07-01-2026 12:00:30", "", ""},
};

TEST_F(ScheduleTest, CronConfigCountsTheMinutesToTheNextScheduledTimeInTheClientsTime)
{
    for (const CronCase& c : kCronCases) {
        SCOPED_TRACE(c.name);
        Schedule(c.schedule);
        At(c.utc);
        for (const char* word : {"INIT", "GET_CONFIG"}) {
            const auto reply = Script(word, c.gmtBias);
            EXPECT_EQ(reply.at("system_date"), c.systemDate) << word;
            EXPECT_EQ(reply.at("cron_config"), c.cronConfig) << word;
        }
        if (*c.cronConfig) {
            const QDateTime clientNow = QDateTime::fromString(c.systemDate, "dd-MM-yyyy HH:mm:ss");
            EXPECT_EQ(clientNow.addSecs(QString(c.cronConfig).toLongLong() * 60 + 60).toString("dd/MM/yy HH:mm"),
                      c.shown);
        }
    }
}

TEST_F(ScheduleTest, WithoutAScheduleNoMinutesAreSent)
{
    At("2026-01-07 12:00:30");
    const auto reply = Script("GET_CONFIG", 0);
    EXPECT_EQ(reply.count("cron_config"), 0u);
    EXPECT_EQ(reply.at("system_date"), "07-01-2026 12:00:30");
}

// The client starts a scheduled backup within the two minutes before its time:
// once one has started, the next time is handed out; a backup of another type
// does not count.
TEST_F(ScheduleTest, AScheduledBackupHandsBackTheNextTime)
{
    Schedule("n,n,1400,n,n,n,1400"); // Wednesday and Sunday, 14:00 in UTC+1
    At("2026-01-07 12:58:40");
    EXPECT_EQ(CronConfig(-60), "1");
    At("2026-01-07 12:58:50");
    EXPECT_EQ(Script("BACKUP_REQUEST_GO&type_backup=20", -60).at("result"), "1");
    EXPECT_EQ(CronConfig(-60), "1");
    At("2026-01-07 12:59:10");
    EXPECT_EQ(Script("BACKUP_REQUEST_GO&type_backup=10", -60).at("result"), "1");
    At("2026-01-07 12:59:40");
    EXPECT_EQ(CronConfig(-60), "5760"); // Sunday 14:00, four days and 20 seconds on
    At("2026-01-07 13:00:20");
    EXPECT_EQ(CronConfig(-60), "5759");
    EXPECT_EQ(service().log().RequestsTo("/cgi/gonogo.cgi").back().time, "2026-01-07T13:00:20Z");

    // A time planned after the start's two minutes is handed out.
    At("2026-01-07 12:59:40");
    Schedule("n,n,1410,n,n,n,1400");
    EXPECT_EQ(CronConfig(-60), "10");
    Schedule("n,n,1401,n,n,n,1400");
    EXPECT_EQ(CronConfig(-60), "5760");
}

} // namespace
