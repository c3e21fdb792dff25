/*
 * Holds the start-up greeting and the long-lived loops that wait for the service, the network or
 * the next backup. Init greets once and, without an answer, opens the shared C_RJInitGate and
 * hands over to InitRetry; NetCheck wakes that gate when the network returns. AutoWait compares
 * the clock with the planned time kept in the core state, and CheckOK tries until the service
 * answers, then queues the follow-up work. The loops sleep one second at a time so that a cancel
 * is noticed soon, and they start other work by sending commands to the core.
 */
#include "core/ActionsTimed.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "core/CatchUp.h"
#include "core/ClockJump.h"
#include "core/CoreSettings.h"
#include "core/CoreState.h"
#include "core/InitGate.h"
#include "core/Scheduler.h"
#include "platform/Clock.h"
#include "platform/NetState.h"

#include <QMutex>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// One tick of the loops below; their counters and intervals count these ticks, so time spent in a
// request is not included.
constexpr int kSecondMs = 1000;

// When AutoWait last started a backup, shared by all of them.
QMutex g_triggerMutex;
QDateTime g_lastTrigger;

void SetLastTrigger(const QDateTime& time)
{
    QMutexLocker lock(&g_triggerMutex);
    g_lastTrigger = time;
}

QDateTime LastTrigger()
{
    QMutexLocker lock(&g_triggerMutex);
    return g_lastTrigger;
}

// The catch-up backup when the service's last reply tells of a scheduled time
// missed since the last backup; null when none is due.
std::unique_ptr<C_RJCommand> CatchUpForMissedTime()
{
    // Works only on stored settings, so the result is as fresh as the last reply saved there;
    // callers contact the service first.
    if (!CatchUpDue(CoreSetting(QStringLiteral("last_backup")), CoreSetting(QStringLiteral("system_date")),
                    CoreSetting(QStringLiteral("cron_schedule")), CoreSetting(QStringLiteral("cron_retry"))))
        return nullptr;
    auto backup = std::make_unique<C_RJCommand>(CMD_BACKUP);
    // The same text as the retry in C_RJActionCheckOK, and different from the "10" of a backup
    // started on time by C_RJActionAutoWait::Check.
    backup->AddString("23");
    return backup;
}

} // namespace

// --- Init --------------------------------------------------------------------

int C_RJActionInit::Action()
{
    const bool answered = Greet();
    // Done with or without an answer, so the GUI gets the stored settings even when the service is
    // unreachable.
    Reload();
    if (answered) {
        Answered(true);
    } else if (!IsCancelled()) {
        // The gate must be open before the retry command goes out, because the retry loop ends as
        // soon as it finds the gate closed.
        C_RJInitGate::Instance().Open();
        C_RJCommand retry(CMD_INIT_RETRY);
        SendToCore(&retry);
    }
    return 0;
}

bool C_RJActionInit::Greet()
{
    if (Net().goAnswer(QStringLiteral("INIT"), QString()))
        return true;
    // A 401 or 403 proves that the service was reached, so asking again after a wait would serve
    // no purpose.
    const long status = Net().LastHttpStatus();
    return status == 401 || status == 403;
}

void C_RJActionInit::Reload()
{
    SetCoreSetting(QStringLiteral("login"), CoreSetting(QStringLiteral("serial")));
    SaveCoreSettings();
    SendAnswer(CMD_GET_CONFIG);
}

void C_RJActionInit::Answered(bool catchUp)
{
    // Closing the gate marks the greeting as done; it also ends a retry loop that is still
    // waiting.
    C_RJInitGate::Instance().Close();
    if (CoreSetting(QStringLiteral("send_log")) == QLatin1String("1")) {
        C_RJCommand sendLog(CMD_SEND_LOG);
        SendToCore(&sendLog);
    }
    if (!catchUp)
        return;
    if (std::unique_ptr<C_RJCommand> backup = CatchUpForMissedTime())
        SendToCore(backup.get());
}

// --- InitRetry ---------------------------------------------------------------

namespace {

constexpr int kRetryFirstWait = 10;
constexpr int kRetryWaitStep = 10;
constexpr int kRetryLongestWait = 600;

} // namespace

int C_RJActionInitRetry::Action()
{
    C_RJInitGate& gate = C_RJInitGate::Instance();
    int interval = kRetryFirstWait;
    int n = 0;
    for (;;) {
        plat::Sleep(kSecondMs);
        if (IsCancelled() || !gate.IsOpen())
            break;
        const bool woken = gate.TakeWake();
        // A wake skips the count; otherwise the try comes on the tick where n reaches interval.
        // During a run n keeps growing past interval, so the delayed try follows within about a
        // second of the run's end.
        if ((!woken && ++n < interval) || RunGoing())
            continue;
        n = 0;
        const bool answered = Greet();
        // Taken whether or not the service answered, so a held backup waits for a single try; it
        // is sent further down, after the settings are reloaded.
        std::unique_ptr<C_RJCommand> held = gate.Release();
        if (answered) {
            LogText(2, QStringLiteral("C_RJActionInitRetry::Action() > the service answers"));
            Reload();
            // A backup asked meanwhile serves the missed time as a catch-up would.
            Answered(!held);
            C_RJCommand config(CMD_ASK_CONFIG);
            SendToCore(&config);
            C_RJCommand homePage(CMD_GET_HOME_PAGE);
            SendToCore(&homePage);
        }
        if (held)
            SendToCore(held.get());
        // No Close is needed on this path, as Answered has already closed the gate.
        if (answered)
            return 0;
        // The waits grow 10, 20, 30 and so on, and stay at 600 seconds from the 60th try on.
        interval = std::min(interval + kRetryWaitStep, kRetryLongestWait);
    }
    gate.Close();
    return 0;
}

bool C_RJActionInitRetry::RunGoing()
{
    // Without a scheduler nothing can be reported as running, so the retry is not held back.
    I_RJScheduler* scheduler = GetScheduler();
    if (!scheduler)
        return false;
    for (quint32 id :
         {CMD_BACKUP, CMD_RESTORE_LIST, CMD_DELETE, CMD_PREVIEW, CMD_REQUEST_RESTORE, CMD_REQUEST_DELETE}) {
        if (scheduler->IsRunning(id))
            return true;
    }
    return false;
}

// --- AutoWait ----------------------------------------------------------------

namespace {

constexpr int kFirstCount = -10;    // the first check comes after 60 s
constexpr int kCheckEvery = 50;     // then one every 50 s
// The update check falls between 1700 and 1800 seconds from the planned time, about half an hour.
// The window is two check periods wide, so checks 50 seconds apart cannot step over it.
constexpr qint64 kUpdateWindowLow = 1700;
constexpr qint64 kUpdateWindowHigh = 1800;
constexpr qint64 kTriggerGap = 60;
constexpr qint64 kTriggerBack = 120;

} // namespace

// 120 seconds back is more than the 60 second gap that Check demands, so a new instance is not
// held back by an earlier start.
C_RJActionAutoWait::C_RJActionAutoWait() { SetLastTrigger(plat::Now().addSecs(-kTriggerBack)); }

int C_RJActionAutoWait::Action()
{
    AskPlan();
    C_RJClockJump clock;
    int count = kFirstCount;
    for (;;) {
        plat::Sleep(kSecondMs);
        if (IsCancelled())
            return 0;
        if (const qint64 jump = clock.Check()) {
            LogText(
                2, QStringLiteral("C_RJActionAutoWait::Action() > l'horloge a change : planification redemandee"));
            ClockMoved(jump);
        }
        if (++count < kCheckEvery)
            continue;
        count = 0;
        // Starting a backup ends this action; waiting for the next one takes a new CMD_AUTO_WAIT.
        if (Check())
            return 0;
    }
}

void C_RJActionAutoWait::AskPlan()
{
    Net().go(QStringLiteral("GET_CONFIG"), QString());
    ComputeNextBackup();
    if (I_RJAppCenter* center = GetAppCenter())
        SendAnswerQString(CMD_GET_CONFIG, center->GetInstallPath() + QStringLiteral("config.cfg"));
}

// Shifts the planned time with the clock, then plans again and looks for a missed time. With a
// plan at 22:00 and a jump of +3600000 ms, the plan becomes 23:00 and the remaining wait is
// unchanged until the new plan replaces it.
void C_RJActionAutoWait::ClockMoved(qint64 jumpMs)
{
    // The planned time keeps its moment: a jump over it is no time passing, so
    // it neither comes early nor stays owed while the service plans again.
    // A time the service's own clock has passed is the catch-up's to serve.
    if (I_RJCoreState* core = GetCoreState())
        core->ChangeNextBackup([jumpMs](QDateTime& next) { next = next.addMSecs(jumpMs); });
    AskPlan();
    if (std::unique_ptr<C_RJCommand> backup = CatchUpForMissedTime())
        SendToCore(backup.get());
}

bool C_RJActionAutoWait::Check()
{
    I_RJCoreState* core = GetCoreState();
    if (!core)
        return false;
    bool checkUpdate = false, start = false;
    const QDateTime now = plat::Now();
    const QDateTime lastTrigger = LastTrigger();
    // The time moves under the core's mutex; the update check and the backup
    // start only once it is released.
    core->ChangeNextBackup([&](QDateTime& next) {
        // Negative while the planned time is still ahead: at 11:31 for a plan at 12:00, d is -1740
        // and falls in the update window.
        const qint64 d = next.secsTo(now);
        if (std::llabs(d) > kUpdateWindowLow && std::llabs(d) < kUpdateWindowHigh) {
            next = next.addSecs(-kEarlyStartSeconds);
            checkUpdate = true;
        }
        // True from kEarlyStartSeconds before the planned time onwards. The absolute value keeps a
        // clock set back from blocking the start: a last trigger one hour in the future counts as
        // 3600 seconds, beyond the gap.
        if (next.secsTo(now) > -kEarlyStartSeconds && std::llabs(lastTrigger.secsTo(now)) > kTriggerGap) {
            next = next.addSecs(-kEarlyStartSeconds);
            start = true;
        }
    });
    if (checkUpdate)
        core->CheckUpdateNow();
    if (!start)
        return false;
    C_RJCommand backup(CMD_BACKUP);
    backup.AddString("10");
    SendToCore(&backup);
    SetLastTrigger(now);
    return true;
}

// --- CheckOK -----------------------------------------------------------------

namespace {

constexpr int kCheckFirstWait = 10;
constexpr int kCheckWaitStep = 10;

} // namespace

// Tries after waits of 10, 20, 30 seconds and so on, with no upper limit, unlike the greeting's
// retry loop. Only a result of 1 from the service ends the loop, and the start command then
// decides what is queued.
int C_RJActionCheckOK::Action()
{
    I_RJCommand* start = GetStartCommand();
    if (LogEnabled(2))
        LogText(2, QStringLiteral("C_RJActionCheckOK::Action() > ") + QString::number(start ? start->GetCount() : 0));
    SendAnswerBool(CMD_CHECKING, true);
    int interval = kCheckFirstWait;
    int n = 0;
    for (;;) {
        plat::Sleep(kSecondMs);
        if (IsCancelled())
            return 0;
        if (++n < interval)
            continue;
        // Sent again before each try, so the GUI keeps showing that the check is going on.
        SendAnswerBool(CMD_CHECKING, true);
        if (Net().go(QStringLiteral("CHECK_OK"), QString()) == 1)
            break;
        interval += kCheckWaitStep;
        n = 0;
    }
    // A retry asked by the GUI (CMD_CHECK_OK_RETRY) carries one text; its words
    // do not matter.
    QString retryText;
    if (start && SingleText(*start, retryText)) {
        C_RJCommand backup(CMD_BACKUP);
        backup.AddString("23");
        SendToCore(&backup);
    } else {
        C_RJCommand wait(CMD_AUTO_WAIT);
        SendToCore(&wait);
        C_RJCommand config(CMD_GET_CONFIG);
        SendToCore(&config);
        SendAnswerBool(CMD_CHECKING, false);
    }
    return 0;
}

// --- NetCheck ----------------------------------------------------------------

namespace {

constexpr qint32 kOnlinePoll = 15;
constexpr qint32 kOfflinePoll = 7;
constexpr qint32 kFirstPollCount = 5;   // the first poll comes after 5 s

} // namespace

int C_RJActionNetCheck::Action()
{
    qint32 n = kFirstPollCount;
    for (;;) {
        plat::Sleep(kSecondMs);
        if (IsCancelled())
            return 0;
        // The equality test is enough because n restarts at 0 after each Poll, the only place
        // where m_interval changes. At first n is 5 and m_interval 10, so the fifth tick polls.
        if (n + 1 == m_interval) {
            Poll();
            n = 0;
        } else {
            ++n;
        }
    }
}

// Messages go out only on a change of state. m_online starts as true, so a program started online
// sends nothing, while one started offline reports it at the first poll.
void C_RJActionNetCheck::Poll()
{
    if (plat::IsOnline()) {
        if (!m_online) {
            // Lets a waiting greeting try again without sitting out its interval, which may have
            // grown to ten minutes.
            C_RJInitGate::Instance().Wake();
            C_RJCommand homePage(CMD_GET_HOME_PAGE);
            SendToCore(&homePage);
            SendAnswerBool(CMD_NET_STATE, true);
        }
        m_interval = kOnlinePoll;
        m_online = true;
    } else {
        if (m_online)
            SendAnswerBool(CMD_NET_STATE, false);
        m_interval = kOfflinePoll;
        m_online = false;
    }
}
