#include "app/Core.h"
#include "core/ActionUpdate.h"
#include "support/FakeClock.h"
#include "CoreActionFixture.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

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

// --- Locks -------------------------------------------------------------------

} // namespace
