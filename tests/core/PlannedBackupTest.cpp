#include "core/PlannedBackup.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QDateTime kPlanned(QDate(2026, 1, 5), QTime(11, 59));

// A planned time, a backup perhaps started some seconds from it, then at `at`
// seconds from it what is owed and what the service's next plan changes.
struct PlanCase {
    const char* name;
    std::optional<qint64> backupAt;
    qint64 at;
    bool owed, missed;
    bool kept; // the planned time stays against the service's next one
};

const PlanCase kPlanCases[] = {
    {"NotComeYet", std::nullopt, -60, false, false, false},
    {"ComeWithinTheWaitsEarlyStart", std::nullopt, -59, true, false, true},
    // The scheduled minute lies up to two minutes after the planned time.
    {"ItsMinuteMayStillBeAhead", std::nullopt, 120, true, false, true},
    {"ItsMinuteHasPassed", std::nullopt, 121, true, true, true},
    {"ServedByABackupStartedOnceItCame", -59, 3600, false, false, false},
    {"ABackupStartedBeforeItCameServesNothing", -600, 3600, true, true, true},
};

TEST(PlannedBackup, ATimeThatHasComeStaysUntilABackupStartsForIt)
{
    const QDateTime next = kPlanned.addDays(1);
    for (const PlanCase& c : kPlanCases) {
        SCOPED_TRACE(c.name);
        C_RJPlannedBackup plan;
        plan.Set(kPlanned);
        if (c.backupAt)
            plan.BackupStarted(kPlanned.addSecs(*c.backupAt));
        const QDateTime now = kPlanned.addSecs(c.at);
        EXPECT_EQ(plan.IsOwed(now), c.owed);
        EXPECT_EQ(plan.IsMissed(now), c.missed);
        plan.Plan(next, now);
        EXPECT_EQ(plan.Time(), c.kept ? kPlanned : next);
    }
}

} // namespace
