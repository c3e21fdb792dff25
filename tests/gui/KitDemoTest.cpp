// The kit window offscreen: a screenshot to look at.

#include "KitWindow.h"
#include "WidgetFixture.h"

#include "support/FakeClock.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>

TEST_F(WidgetTest, KitWindowScreenshot)
{
    RegisterSkinResource();
    FakeClock clock;
    KitWindow window(clock);
    EXPECT_TRUE(window.SkinLoaded());
    window.show();
    // Runs the pending show and paint events first, so the screen capture finds the window drawn.
    // The grab after it renders the widget itself, without the screen around it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(QStringLiteral("kit-demo")));
    EXPECT_TRUE(SaveScreenshotImage(window.grab().toImage(), QStringLiteral("kit-demo-window")));
}
