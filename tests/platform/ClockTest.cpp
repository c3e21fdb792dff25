#include "platform/Clock.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClockReplacesAndRestoresTheSystemClock)
{
    const QDateTime start(QDate(2030, 3, 1), QTime(8, 0));
    {
        FakeClock fake(start);
        plat::Sleep(90 * 60 * 1000);
        EXPECT_EQ(plat::Now(), start.addSecs(90 * 60));
        EXPECT_EQ(plat::MonotonicMs(), 90 * 60 * 1000);
    }
    // Back on the system clock: the real date, not the fake one.
    EXPECT_LT(qAbs(plat::Now().secsTo(QDateTime::currentDateTime())), 5);
}
