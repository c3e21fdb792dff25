/*
 * Checks that a RecordingPower takes over GetPower() while it lives and that its destructor
 * restores the previous object.
 */
#include "platform/Power.h"

#include "support/PlatformSeeds.h"

#include <gtest/gtest.h>

TEST(Power, ARecordingFakeStandsInAndPutsBackTheSeamItReplaced)
{
    plat::Power* before = &plat::GetPower();
    {
        // Constructed with false, the fake records both calls yet reports them as failed.
        RecordingPower power(false);
        EXPECT_EQ(&plat::GetPower(), &power);
        EXPECT_FALSE(plat::GetPower().Reboot());
        EXPECT_FALSE(plat::GetPower().PowerOff());
        EXPECT_EQ(power.calls, (QList<QString>{QStringLiteral("reboot"), QStringLiteral("poweroff")}));
    }
    EXPECT_EQ(&plat::GetPower(), before);
    EXPECT_NE(dynamic_cast<ForbiddenPower*>(before), nullptr) << "tests never reach the real power-off";
}
