#include "CoreActionFixture.h"
#include "Faults.h"
#include "app_core/Core.h"
#include "core/ActionUpdate.h"
#include "core/InitGate.h"
#include "platform/NetState.h"
#include "routes_update.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <utility>

namespace {

// Answers a fixed sequence, then stays online; keeps when it was asked.
class ScriptedNet : public plat::NetState {
public:
    explicit ScriptedNet(std::vector<bool> answers) : m_answers(std::move(answers)) { plat::SetNetState(this); }
    ~ScriptedNet() override { plat::SetNetState(nullptr); }
    bool IsOnline() override
    {
        QMutexLocker lock(&m_mutex);
        m_calls.push_back(plat::MonotonicMs() / 1000);
        return m_calls.size() <= m_answers.size() ? m_answers[m_calls.size() - 1] : true;
    }
    std::vector<qint64> Calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    mutable QMutex m_mutex;
    std::vector<bool> m_answers;
    std::vector<qint64> m_calls;
};


// Monday 5 January 2026 10:00 is the fake clock's start.
const QDateTime kStart(QDate(2026, 1, 5), QTime(10, 0, 0));

class TimedActions : public CoreActionTest {
protected:
    // The text field of the frames the scheduler dispatched for an id.
    std::vector<QString> StartTexts(quint32 id)
    {
        std::vector<QString> texts;
        QMutexLocker lock(&h->board.mutex);
        for (const auto& s : h->board.started) {
            if (s.commandId != id)
                continue;
            C_RJCommand c(s.frame.constData(), quint32(s.frame.size()));
            QString text;
            c.GetQString(0, text);
            texts.push_back(text);
        }
        return texts;
    }
};

TEST_F(TimedActions, CheckOkTriesAtGrowingIntervalsThenRestartsTheWaitingWork)
{
    StartCore({CMD_CHECK_OK});
    FakeClock clock(kStart);
    service().script().Refuse("CHECK_OK", 3, "down");
    h->Deliver(Frame{CMD_CHECK_OK});
    ASSERT_TRUE(h->WaitStarted({CMD_AUTO_WAIT, CMD_GET_CONFIG}));
    ASSERT_TRUE(WaitEnded(CMD_CHECK_OK));
    EXPECT_EQ(Words(), std::vector<std::string>(4, "CHECK_OK"));

    const QList<C_RJCommand> frames = h->GuiFrames();
    const QList<qint64> times = h->gui.Times();
    std::vector<std::pair<qint64, bool>> checking;
    for (int i = 0; i < frames.size(); ++i) {
        if (frames[i].GetId() == CMD_CHECKING)
            checking.emplace_back(times[i] / 1000, BoolOf(frames[i]));
    }
    const std::vector<std::pair<qint64, bool>> expected = {
        {0, true}, {10, true}, {30, true}, {60, true}, {100, true}, {100, false}};
    EXPECT_EQ(checking, expected);
}

TEST_F(TimedActions, CheckOkForARetryStartsTheBackup)
{
    StartCore({CMD_CHECK_OK_RETRY});
    FakeClock clock(kStart);
    h->Deliver(Frame{CMD_CHECK_OK_RETRY, QStringLiteral("R")});
    ASSERT_TRUE(h->WaitStarted({CMD_BACKUP}));
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({"23"}));
    ASSERT_TRUE(WaitEnded(CMD_CHECK_OK_RETRY));
    for (const C_RJCommand& c : Gui(CMD_CHECKING))
        EXPECT_TRUE(BoolOf(c));
}

// --- AutoWait ----------------------------------------------------------------

struct WaitCase {
    const char* name;
    const char* cronMinutes;   // next backup this many minutes after the start
    qint64 startAt;            // virtual seconds from the start to the backup
    int updateChecks;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

const WaitCase kWaitCases[] = {
    {"DueAtTheFirstCheck", "1", 60, 0},
    {"SixtySecondsAheadWaitsForTheNextCheck", "2", 110, 0},
    // 1740 s ahead at the first check: the update check runs and the backup
    // moves one minute earlier, so the check at 1710 s starts it.
    {"NearTheWindowChecksForUpdatesAndMovesEarlier", "30", 1710, 1},
};

class AutoWait : public TimedActions, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(AutoWait, StartsTheBackupAtTheRightCheck)
{
    const WaitCase& c = GetParam();
    FakeClock clock(kStart);
    StartCore({CMD_AUTO_WAIT}, true);
    // The start-up update check has run once 30 starts.
    ASSERT_TRUE(h->WaitStarted({CMD_NET_STATE}));
    const int updatesBefore = Requests("/current_c.cgi");
    Store().Set("cron_config", c.cronMinutes);
    const qint64 t0 = clock.MonotonicMs();
    const QDateTime now0 = clock.Now();
    h->Deliver(Frame{CMD_AUTO_WAIT});
    ASSERT_TRUE(h->WaitStarted({CMD_NET_STATE, CMD_BACKUP}));
    EXPECT_EQ((clock.MonotonicMs() - t0) / 1000, c.startAt);
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({"10"}));
    EXPECT_EQ(Requests("/current_c.cgi") - updatesBefore, c.updateChecks);
    // The trigger moved the time one minute earlier (and the window another).
    const qint64 moved = 60 * (1 + c.updateChecks);
    EXPECT_EQ(now0.secsTo(h->core->NextBackupTime()), QString(c.cronMinutes).toLongLong() * 60 - moved);
    QString sent;
    ASSERT_FALSE(Gui(CMD_GET_CONFIG).isEmpty());
    Gui(CMD_GET_CONFIG)[0].GetQString(0, sent);
    EXPECT_EQ(sent, GetAppCenter()->GetInstallPath() + "config.cfg");
}

INSTANTIATE_TEST_SUITE_P(Table, AutoWait, ::testing::ValuesIn(kWaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimedActions, ANewWaitIsNotHeldBackByTheLastTrigger)
{
    FakeClock clock(kStart);
    StartCore({CMD_AUTO_WAIT});
    Store().Set("cron_config", "1");
    h->Deliver(Frame{CMD_AUTO_WAIT});
    ASSERT_TRUE(h->WaitStarted({CMD_BACKUP}));
    ASSERT_TRUE(WaitEnded(CMD_AUTO_WAIT));
    // Sixty seconds after the trigger, a fresh wait starts the next backup.
    h->board.Release(CMD_BACKUP);
    ASSERT_TRUE(WaitEnded(CMD_BACKUP));
    h->Deliver(Frame{CMD_AUTO_WAIT});
    ASSERT_TRUE(PumpUntil([&] { return StartTexts(CMD_BACKUP).size() == 2; }));
}

// The clock was two days ahead when the service planned the next backup; put
// right, the wait asks again and plans from the right time. A suspend (wall
// and elapsed time move together) asks nothing.
TEST_F(TimedActions, AClockPutRightAsksForThePlanAgain)
{
    const QDateTime ahead = kStart.addDays(2);
    FakeClock clock(ahead);
    clock.PaceSleeps(1);
    StartCore({CMD_AUTO_WAIT});
    service().script().ReplyOnce("GET_CONFIG", "result=1\ncron_config=120\n");
    h->Deliver(Frame{CMD_AUTO_WAIT});
    ASSERT_TRUE(PumpUntil([&] { return h->core->NextBackupTime().isValid(); }));
    EXPECT_EQ(h->core->NextBackupTime(), ahead.addSecs(7200));
    ASSERT_TRUE(PumpUntil([&] { return clock.MonotonicMs() > 5000; }));
    clock.Advance(3600 * 1000); // a suspend of an hour
    ASSERT_TRUE(PumpUntil([&] { return clock.MonotonicMs() > 3600 * 1000 + 10000; }));
    EXPECT_EQ(Words(), std::vector<std::string>({"GET_CONFIG"}));

    service().script().ReplyOnce("GET_CONFIG", "result=1\ncron_config=120\n");
    const QDateTime right = clock.Now().addDays(-2);
    clock.Set(right);
    ASSERT_TRUE(PumpUntil([&] { return Words().size() == 2; }));
    // The old plan first moves with the clock, then the service's reply replaces it.
    ASSERT_TRUE(PumpUntil([&] {
        const QDateTime next = h->core->NextBackupTime();
        return next >= right.addSecs(7200) && next <= right.addSecs(7200 + 5);
    }));
    EXPECT_EQ(Words(), std::vector<std::string>({"GET_CONFIG", "GET_CONFIG"}));
    EXPECT_TRUE(StartTexts(CMD_BACKUP).empty());
    h->Shut();
}

// The clock jumps three hours forward over the time planned for the 12:00
// backup. Put right while the service's clock stayed right, the time has not
// come: it runs at 12:00 by the service's clock. When the service's clock
// moved along, 12:00 has passed: one catch-up. Either way the time is served
// once.
struct JumpCase {
    const char* name;
    bool serviceMoves;
    const char* type;
};

void PrintTo(const JumpCase& c, std::ostream* os)
{
    *os << c.name;
}

class AClockJumpingForward : public TimedActions, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(AClockJumpingForward, ServesThePlannedTimeOnce)
{
    const JumpCase& c = GetParam();
    const QDateTime slot(kStart.date(), QTime(12, 0));
    // The program's clock runs three hours behind the service's until the jump.
    FakeClock clock(c.serviceMoves ? kStart : kStart.addSecs(-3 * 3600));
    clock.PaceSleeps(1);
    StartCore({CMD_CHECK_OK, CMD_AUTO_WAIT, CMD_GET_CONFIG});
    if (c.serviceMoves)
        service().SetClock([&clock] { return clock.Now().toUTC(); });
    else
        service().SetClock([&clock] { return kStart.addMSecs(clock.MonotonicMs()).toUTC(); });
    ASSERT_TRUE(svc::WriteSettings(account, {{"cron_schedule", "1200,1200,1200,1200,1200,1200,1200"},
                                             {"cron_retry", "1,1,1,1,1,1,1"},
                                             {"last_backup", "05/01/26 09:00"}}));
    h->Deliver(Frame{CMD_AUTO_WAIT});
    ASSERT_TRUE(PumpUntil([&] { return h->core->NextBackupTime().isValid() && clock.MonotonicMs() > 5000; }));
    const qint64 jumpedAt = clock.MonotonicMs();
    clock.Jump(clock.Now().addSecs(3 * 3600));
    ASSERT_TRUE(PumpUntil([&] { return !StartTexts(CMD_BACKUP).empty(); }));
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({c.type}));
    // The catch-up starts at once; the scheduled backup in the two minutes
    // before its time by the service's clock (kStart plus the time passed).
    if (c.serviceMoves) {
        EXPECT_LE(clock.MonotonicMs() - jumpedAt, 60000);
    } else {
        const QDateTime started = kStart.addMSecs(clock.MonotonicMs());
        EXPECT_GE(started, slot.addSecs(-180)) << started.toString().toStdString();
        EXPECT_LE(started, slot.addSecs(-60)) << started.toString().toStdString();
    }
    // The backup runs five minutes, past the scheduled minute.
    clock.Advance(300 * 1000);
    h->board.Release(CMD_BACKUP);
    ASSERT_TRUE(PumpUntil([&] { return h->core->NextBackupTime().date() == kStart.date().addDays(1); }));
    const QDateTime replanned = clock.Now();
    ASSERT_TRUE(PumpUntil([&] { return clock.Now() > replanned.addSecs(300); }));
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({c.type}));
    h->Shut();
}

INSTANTIATE_TEST_SUITE_P(Table, AClockJumpingForward,
                         ::testing::Values(JumpCase{"PutRightBeforeTheServicesTime", false, "10"},
                                           JumpCase{"OverTheServicesTimeToo", true, "23"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Times that pass during other actions ------------------------------------

// An action holds backups back while the planned time comes: a restore, a
// deletion or a manual backup stops the wait; during a restore's listing the
// wait starts the scheduled backup, which the listing holds back. Once the
// scheduled minute has passed, the action's end starts a catch-up at once;
// before it, the wait comes back and starts the scheduled backup.
struct HeldBackCase {
    const char* name;
    quint32 id;
    const char* text; // the start command's one text, or none
    bool stopsTheWait;
    qint64 endAfterPlanned;       // seconds from the planned time to the action's end
    std::vector<QString> backups; // the backups' types, in order
};

void PrintTo(const HeldBackCase& c, std::ostream* os)
{
    *os << c.name;
}

const HeldBackCase kHeldBackCases[] = {
    {"Restore", CMD_RESTORE_LIST, nullptr, true, 3600, {"23"}},
    {"Deletion", CMD_DELETE, nullptr, true, 3600, {"23"}},
    {"ManualBackup", CMD_BACKUP, "20", true, 3600, {"20", "23"}},
    {"RestoreListing", CMD_REQUEST_RESTORE, nullptr, false, 3600, {"23"}},
    {"RestoreListingEndingBeforeTheMinute", CMD_REQUEST_RESTORE, nullptr, false, -30, {"10"}},
};

class TimePassesDuring : public TimedActions, public ::testing::WithParamInterface<HeldBackCase> {};

TEST_P(TimePassesDuring, TheScheduledBackupRunsOnceWhenItEnds)
{
    const HeldBackCase& c = GetParam();
    FakeClock clock(kStart);
    // A thousand virtual seconds of waiting take one real second.
    clock.PaceSleeps(1);
    StartCore({CMD_CHECK_OK, CMD_AUTO_WAIT, CMD_GET_CONFIG});
    service().SetClock([&clock] { return clock.Now().toUTC(); });
    ASSERT_TRUE(svc::WriteSettings(account, {{"cron_schedule", "1200,1200,1200,1200,1200,1200,1200"}}));
    h->Deliver(Frame{CMD_AUTO_WAIT});
    ASSERT_TRUE(PumpUntil([&] { return h->core->NextBackupTime().isValid(); }));
    const QDateTime planned = h->core->NextBackupTime();
    ASSERT_EQ(planned.date(), kStart.date());

    h->Deliver(c.text ? Frame{c.id, QString::fromLatin1(c.text)} : Frame{c.id});
    ASSERT_TRUE(h->WaitStarted({c.id}));
    if (c.stopsTheWait)
        ASSERT_TRUE(WaitEnded(CMD_AUTO_WAIT));
    clock.Set(planned.addSecs(c.endAfterPlanned));
    // A wait still running starts the scheduled backup at its next check, and
    // the listing drops it.
    ASSERT_TRUE(WaitEnded(CMD_AUTO_WAIT));
    EXPECT_EQ(StartTexts(CMD_BACKUP).size(), c.id == CMD_BACKUP ? 1u : 0u);

    h->board.Release(c.id);
    ASSERT_TRUE(PumpUntil([&] { return StartTexts(CMD_BACKUP) == c.backups; }))
        << ::testing::PrintToString(StartTexts(CMD_BACKUP));
    EXPECT_EQ(h->CoreLog().contains(QStringLiteral("passee pendant la commande %1 : rattrapage").arg(c.id)),
              c.backups.back() == "23");
    h->board.Release(CMD_BACKUP);
    // The wait comes back after the backup and plans the next day's time;
    // five minutes of its checks start nothing more.
    ASSERT_TRUE(PumpUntil([&] { return h->core->NextBackupTime().date() == kStart.date().addDays(1); }));
    const QDateTime replanned = clock.Now();
    ASSERT_TRUE(PumpUntil([&] { return clock.Now() > replanned.addSecs(300); }));
    EXPECT_EQ(StartTexts(CMD_BACKUP), c.backups);
    EXPECT_TRUE(h->scheduler->IsRunning(CMD_AUTO_WAIT));
}

INSTANTIATE_TEST_SUITE_P(Table, TimePassesDuring, ::testing::ValuesIn(kHeldBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Update decisions --------------------------------------------------------

class UpdateDecisions : public TimedActions {
protected:
    void SetUp() override
    {
        TimedActions::SetUp();
        StartCore({});
        action = std::make_unique<C_RJActionUpdate>();
    }
    // 13 codes and 27 values sent, in order.
    std::vector<QString> Sent()
    {
        std::vector<QString> out;
        for (const C_RJCommand& c : h->GuiFrames()) {
            quint32 code = 0;
            if (c.GetId() == CMD_NOTICE && c.GetUInt32(0, code))
                out.push_back(QStringLiteral("13/%1").arg(code));
            else if (c.GetId() == CMD_UPDATE_RESULT)
                out.push_back(QStringLiteral("27 %1").arg(BoolOf(c)));
        }
        return out;
    }
    std::unique_ptr<C_RJActionUpdate> action;
};

// Refusals and "nothing found" are covered with a real checker in ActionUpdateTest.
TEST_F(UpdateDecisions, OutcomesAfterAnAllowedUpdate)
{
    bool proceed = true;
    action->UpdateBegin(proceed);
    EXPECT_TRUE(proceed);
    bool unused = false;
    action->UpdateEnd(true, unused);
    action->UpdateBegin(proceed);
    action->UpdateEnd(false, unused);
    EXPECT_EQ(Sent(), std::vector<QString>({"13/37", "13/38", "27 1", "13/37", "13/36", "27 0"}));
}

// --- Start and greeting ------------------------------------------------------

TEST_F(TimedActions, GreetingDuringABackupTellsTheGuiAndRefreshesIt)
{
    StartCore({});
    h->Deliver(Frame{CMD_BACKUP, QStringLiteral("20")});
    ASSERT_TRUE(h->WaitStarted({CMD_BACKUP}));
    h->scheduler->ConnectionEvent(RJConnectTCPState_Connected);
    ASSERT_FALSE(Gui(CMD_RUNNING).isEmpty());
    quint32 busy = 0;
    EXPECT_TRUE(Gui(CMD_RUNNING)[0].GetUInt32(0, busy));
    EXPECT_EQ(busy, 15u);
    QMutexLocker lock(&h->board.mutex);
    EXPECT_EQ(h->board.refreshes, QList<quint32>({h->board.started[0].actionId}));
}

// Settings the core could not read at start are told to the first GUI that
// connects, with the name they were kept under and whether the account was
// lost with them, before anything else it hears of the start; a later
// connection hears nothing more of them.
TEST_F(TimedActions, GreetingTellsOnceWhereUnreadableSettingsWereKept)
{
    WriteAll(env.Home() + "config.cfg", QByteArray("RJ\x06\x02\x00\x00\x01\x00cut short", 17));
    StartCore({});
    h->scheduler->ConnectionEvent(RJConnectTCPState_Connected);
    h->scheduler->ConnectionEvent(RJConnectTCPState_Connected);
    const QStringList aside = QDir(env.Home()).entryList({"config.cfg.bad-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(h->GuiIds(), std::vector<quint32>({CMD_RUNNING, CMD_SETTINGS_RESET, CMD_RUNNING}));
    const QList<C_RJCommand> told = Gui(CMD_SETTINGS_RESET);
    ASSERT_EQ(told.size(), 1);
    QString kept;
    EXPECT_TRUE(told[0].GetQString(0, kept));
    EXPECT_EQ(kept, env.Home() + aside[0]);
    bool accountLost = false;
    EXPECT_TRUE(told[0].GetBool(1, accountLost));
    EXPECT_TRUE(accountLost) << "nothing of the account could be read";
}

// --- Locks -------------------------------------------------------------------

TEST_F(TimedActions, InitGreetsReloadsAsksForTheReportAndCatchesUp)
{
    StartCore({CMD_INIT});
    Store().Set("serial", "TEST0001");
    Store().Set("send_log", "1");
    Store().Set("cron_schedule", "2000,2000,2000,2000,2000,n,n");
    Store().Set("cron_retry", "1,1,1,1,1,1,1");
    Store().Set("last_backup", "05/01/26 20:00");
    // The service's date comes with its reply to INIT.
    service().script().ReplyOnce("INIT", "result=1\nsystem_date=07-01-2026 12:00:00\n");
    h->Deliver(Frame{CMD_INIT});
    // The catch-up backup is running when 7's follow-ups come: it blocks the
    // wait (11) and the configuration (8); the home page (35) still starts.
    ASSERT_TRUE(h->WaitStarted({CMD_SEND_LOG, CMD_BACKUP, CMD_GET_HOME_PAGE}))
        << ::testing::PrintToString(h->Started());
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({"23"}));
    EXPECT_EQ(Words(), std::vector<std::string>({"INIT"}));
    EXPECT_EQ(Store().Get("login"), QStringLiteral("TEST0001"));
    ASSERT_FALSE(Gui(CMD_GET_CONFIG).isEmpty());
    EXPECT_EQ(Gui(CMD_GET_CONFIG)[0].GetCount(), 0u);
}

// The GUI's status codes with their virtual times in seconds.
std::vector<std::pair<quint32, qint64>> StatusTimes(const CoreHarness& h)
{
    std::vector<std::pair<quint32, qint64>> out;
    const QList<C_RJCommand> frames = h.GuiFrames();
    const QList<qint64> times = h.gui.Times();
    for (int i = 0; i < frames.size(); ++i) {
        quint32 code = 0;
        if (frames[i].GetId() == CMD_STATUS && frames[i].GetUInt32(0, code))
            out.emplace_back(code, times[i] / 1000);
    }
    return out;
}

// The service closes the connection without a reply: to the command script and
// to the reachability test, so that each failed greeting tells of an outage.
void CutOffService(svc::ServiceStandIn& service, int count)
{
    service.faults().Add({svc::Fault::Kind::Close, "/cgi/gonogo.cgi", count});
    service.faults().Add({svc::Fault::Kind::Close, "/current_c.cgi", count});
}

TEST_F(TimedActions, InitWithoutAnAnswerIsTriedAgainUntilTheServiceAnswersThenCatchesUpOnce)
{
    StartCore({CMD_INIT, CMD_INIT_RETRY});
    FakeClock clock(kStart);
    Store().Set("serial", "TEST0001");
    Store().Set("cron_schedule", "2000,2000,2000,2000,2000,n,n");
    Store().Set("cron_retry", "1,1,1,1,1,1,1");
    Store().Set("last_backup", "05/01/26 20:00");
    CutOffService(service(), 3);
    service().script().ReplyOnce("INIT", "result=1\nsystem_date=07-01-2026 12:00:00\n");
    h->Deliver(Frame{CMD_INIT});
    ASSERT_TRUE(PumpUntil([&] { return !StartTexts(CMD_BACKUP).empty(); }))
        << ::testing::PrintToString(h->Started());
    ASSERT_TRUE(WaitEnded(CMD_INIT_RETRY));
    ASSERT_TRUE(h->Settle());
    // Out of reach at the start, then after 10 and 20 more seconds; the answer
    // after 30 more ends the outage.
    const std::vector<std::pair<quint32, qint64>> expected = {{28, 0}, {28, 10}, {28, 30}, {42, 60}};
    EXPECT_EQ(StatusTimes(*h), expected);
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({"23"}));
    const std::vector<std::string> words = Words();
    EXPECT_EQ(std::count(words.begin(), words.end(), "INIT"), 4) << ::testing::PrintToString(words);
    EXPECT_FALSE(C_RJInitGate::Instance().IsOpen());
}

TEST_F(TimedActions, InitRetryWaitsAtMostTenMinutes)
{
    StartCore({CMD_INIT, CMD_INIT_RETRY});
    FakeClock clock(kStart);
    CutOffService(service(), -1);
    h->Deliver(Frame{CMD_INIT});
    ASSERT_TRUE(PumpUntil([&] { return StatusTimes(*h).size() >= 64; }));
    h->Shut();
    const std::vector<std::pair<quint32, qint64>> told = StatusTimes(*h);
    // 10, 20 ... 600 s apart, then 600 s on.
    for (std::size_t i = 1; i < 64; ++i)
        EXPECT_EQ(told[i].second - told[i - 1].second, std::min<qint64>(10 * qint64(i), 600)) << i;
}

TEST_F(TimedActions, ABackupAskedDuringTheRetryWaitsForOneGreetingAndGoes)
{
    StartCore({CMD_INIT, CMD_INIT_RETRY});
    FakeClock clock(kStart);
    clock.PaceSleeps(2);
    // Tries at 0, 10, 30, 60 and 100 s: the next one would come at 150 s. The
    // loop is held in its wait at 110 s until the backup is asked, so that a
    // slow test thread lets no virtual time pass meanwhile.
    std::atomic<bool> held{false}, asking{true};
    clock.OnSleep([&] {
        if (!asking || clock.MonotonicMs() < 110 * 1000)
            return;
        held = true;
        for (int ms = 0; asking && ms < 30000; ++ms)
            QThread::msleep(1);
    });
    const auto letGo = qScopeGuard([&] { asking = false; });
    CutOffService(service(), -1);
    h->Deliver(Frame{CMD_INIT});
    ASSERT_TRUE(PumpUntil([&] { return held && StatusTimes(*h).size() >= 5; }));
    EXPECT_EQ(StatusTimes(*h).size(), 5u);
    service().faults().Clear();
    const qint64 asked = clock.MonotonicMs() / 1000;
    bool answeredFirst = false;
    h->Deliver(Frame{CMD_BACKUP, QStringLiteral("20")});
    // Handled here, before the loop goes on: the gate holds it and wakes the loop.
    QCoreApplication::sendPostedEvents();
    asking = false;
    ASSERT_TRUE(PumpUntil([&] {
        if (StartTexts(CMD_BACKUP).empty())
            return false;
        answeredFirst = !Gui(CMD_STATUS).isEmpty() && StatusTimes(*h).back().first == 42;
        return true;
    }));
    EXPECT_TRUE(answeredFirst);
    EXPECT_LE(StatusTimes(*h).back().second - asked, 3);
    ASSERT_TRUE(WaitEnded(CMD_INIT_RETRY));
    ASSERT_TRUE(h->Settle());
    // The backup asked serves the missed time: no catch-up beside it.
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({"20"}));
}

// How fast the woken loop tries is the backup's case above: here, that the
// network's return wakes it.
TEST_F(TimedActions, TheNetworksReturnWakesTheRetry)
{
    StartCore({CMD_NET_STATE});
    FakeClock clock(kStart);
    ScriptedNet net({false, false});
    C_RJInitGate& gate = C_RJInitGate::Instance();
    gate.Open();
    h->Deliver(Frame{CMD_NET_STATE});
    ASSERT_TRUE(PumpUntil([&] { return gate.TakeWake(); }));
    EXPECT_GE(net.Calls().size(), 3u);
    h->Shut();
    gate.Close();
}

// The stand-in's own answer to INIT: its date in the client's local time (from
// the gmt_bias the client sends: -330 in UTC+5:30) beside the last backup, a
// Monday at 20:00. Wednesday's 10:00 has passed at 05:00 UTC (10:30 for the
// client), not at 04:00 UTC (09:30).
struct CatchUpCase {
    const char* name;
    QTime utc;
    std::vector<quint32> started;
};

void PrintTo(const CatchUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class CatchUpFromTheService : public TimedActions, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUpFromTheService, InitComparesTheServicesDateInTheClientsTime)
{
    const CatchUpCase& c = GetParam();
    qputenv("TZ", "Asia/Kolkata");
    ::tzset();
    StartCore({CMD_INIT});
    ASSERT_TRUE(svc::WriteSettings(account, {{"cron_schedule", "n,n,1000,n,n,n,n"},
                                             {"cron_retry", "1,1,1,1,1,1,1"},
                                             {"last_backup", "05/01/26 20:00"}}));
    service().SetClock([&c] { return QDateTime(QDate(2026, 1, 7), c.utc, Qt::UTC); });
    h->Deliver(Frame{CMD_INIT});
    ASSERT_TRUE(h->WaitStarted(c.started)) << ::testing::PrintToString(h->Started());
    EXPECT_EQ(Store().Get("system_date"),
              QDateTime(QDate(2026, 1, 7), c.utc.addSecs(330 * 60)).toString("dd-MM-yyyy HH:mm:ss"));
    if (c.started.front() == CMD_BACKUP)
        EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({"23"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatchUpFromTheService,
    ::testing::Values(CatchUpCase{"Missed", QTime(5, 0), {CMD_BACKUP, CMD_GET_HOME_PAGE}},
                      CatchUpCase{"NotYetDue", QTime(4, 0), {CMD_AUTO_WAIT, CMD_GET_CONFIG, CMD_GET_HOME_PAGE}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimedActions, NetCheckReportsLossAndReturnOnly)
{
    StartCore({CMD_NET_STATE});
    FakeClock clock(kStart);
    ScriptedNet net({false, false, true, true});
    h->Deliver(Frame{CMD_NET_STATE});
    ASSERT_TRUE(PumpUntil([&] { return net.Calls().size() >= 6; }));
    // The poll thread runs ahead in virtual time; the 35 it handed over is
    // started once the main thread gets to it.
    ASSERT_TRUE(h->WaitStarted({CMD_GET_HOME_PAGE}));
    h->Shut();
    const std::vector<qint64> all = net.Calls();
    const std::vector<qint64> calls(all.begin(), all.begin() + 6);
    EXPECT_EQ(calls, std::vector<qint64>({5, 12, 19, 34, 49, 64}));
    const QList<C_RJCommand> state = Gui(CMD_NET_STATE);
    ASSERT_EQ(state.size(), 2);
    EXPECT_FALSE(BoolOf(state[0]));
    EXPECT_TRUE(BoolOf(state[1]));
    EXPECT_EQ(h->gui.Times()[1] / 1000, 19);
}

TEST_F(TimedActions, StartChecksForUpdatesOffTheMainThreadThenGreets)
{
    svc::Fault stall;
    stall.kind = svc::Fault::Kind::Stall;
    stall.prefix = "/current_c.cgi";
    stall.stallMs = 2000;
    stall.count = 1;
    service().faults().Add(stall);
    service().update().Raw("<html></html>\n");   // nothing offered, but a reply to stall in
    int ticks = 0;
    StartCore({}, true);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    ASSERT_TRUE(h->WaitStarted({CMD_NET_STATE}));
    EXPECT_GE(ticks, 20);   // the window kept running through the stalled check

    h->scheduler->ConnectionEvent(RJConnectTCPState_Connected);
    ASSERT_TRUE(PumpUntil([&] { return !Gui(CMD_PEER_READY).isEmpty(); }));
    // The check found nothing (27 false), then the greeting.
    EXPECT_EQ(h->GuiIds(), std::vector<quint32>({CMD_UPDATE_RESULT, CMD_RUNNING, CMD_PEER_READY}));
    EXPECT_FALSE(BoolOf(Gui(CMD_UPDATE_RESULT)[0]));
    EXPECT_EQ(Gui(CMD_RUNNING)[0].GetCount(), 0u);
    EXPECT_TRUE(BoolOf(Gui(CMD_PEER_READY)[0]));
    std::vector<std::string> order;
    for (const auto& r : service().log().Requests()) {
        if (r.path == "/current_c.cgi")
            order.push_back("update");
        else if (r.body.find("commande=INIT") == 0)
            order.push_back("INIT");
    }
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.front(), "update");
    EXPECT_EQ(order.back(), "INIT");
}

TEST_F(TimedActions, WaitUpdateCheckConfigAnswersAndRunningQueriesDoNotDeadlock)
{
    FakeClock clock(kStart);
    // Virtual time runs on while a request waits on the network: paced, it
    // leaves the requests time to overlap the wait's checks under any load.
    clock.PaceSleeps(1);
    StartCore({CMD_AUTO_WAIT, CMD_GET_CONFIG}, true);
    ASSERT_TRUE(h->WaitStarted({CMD_NET_STATE}));
    // Every answer 8 plans the backup 30 minutes ahead again, so the wait's
    // checks keep falling in the update window while 8 is being sent.
    Store().Set("cron_config", "30");
    Store().Set("cron_getconfig", "1");
    const int updatesBefore = Requests("/current_c.cgi");
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop)
            h->scheduler->IsRunning(CMD_BACKUP);
    }));
    reader->start();
    const auto backupStarted = [&] {
        const std::vector<quint32> ids = h->Started();
        return std::find(ids.begin(), ids.end(), CMD_BACKUP) != ids.end();
    };
    h->Deliver(Frame{CMD_GET_CONFIG});
    h->Deliver(Frame{CMD_AUTO_WAIT});
    // The watchdog; the wait may still reach the backup by itself.
    const bool overlapped = PumpUntil(
        [&] {
            return (Requests("/current_c.cgi") >= updatesBefore + 2 && Gui(CMD_GET_CONFIG).size() >= 3)
                   || backupStarted();
        },
        60000);
    EXPECT_GE(Requests("/current_c.cgi"), updatesBefore + 1);
    EXPECT_GE(Gui(CMD_GET_CONFIG).size(), 2);
    // A backup one minute ahead: the wait starts it, which stops both.
    Store().Set("cron_config", "1");
    const bool ended = overlapped && PumpUntil([&] {
        return backupStarted() && !h->scheduler->IsRunning(CMD_AUTO_WAIT) && !h->scheduler->IsRunning(CMD_GET_CONFIG);
    }, 60000);
    stop = true;
    reader->wait();
    ASSERT_TRUE(overlapped);
    ASSERT_TRUE(ended);
    EXPECT_EQ(StartTexts(CMD_BACKUP), std::vector<QString>({"10"}));
    EXPECT_TRUE(h->Shut());
}

} // namespace
