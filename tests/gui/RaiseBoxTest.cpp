// The pool of rising notices with the look's settings, on a fake clock.
#include "GuiFixture.h"

#include "gui/BackLook.h"
#include "gui/RaiseBox.h"
#include "gui/kit/StyleCrypt.h"
#include "support/FakeClock.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QSplashScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The offscreen screen, all of it available.
const QSize kArea(1024, 768);

} // namespace

// Drives the pool through pending events and a clock that the test moves by hand, so sizes and
// offsets come out as exact pixels. The window itself need not be shown.
class RaiseBoxTest : public GuiTest {
protected:
    // The look makes the pool with the program's settings.
    void SetUp() override
    {
        // The modules come first, then the GUI with its look; the tests read the pool right after
        // this, so it must exist by the end of SetUp.
        StartModules();
        InitGui();
        gui->GetSplash()->hide(); // the screenshots show the popups alone
    }

    // Lets the clock run on by that much; the next step of each box takes it
    // all at once, and the test waits until that step shows.
    bool Advance(qint64 ms, const std::function<bool()>& stepped)
    {
        // Moving the clock runs no step by itself; the pumped events do. The condition therefore
        // has to be something that step changes, otherwise the checks that follow could read the
        // old geometry.
        clock.Advance(ms);
        return PumpUntil(stepped);
    }

    FakeClock clock;
};

// Five boxes take the first five notices, each one box height (79) above the one before. The sixth
// finds none free and is not queued.
TEST_F(RaiseBoxTest, NoticesStackAboveEachOtherAndTheSixthIsDropped)
{
    // Settings after the pool change nothing.
    C_RJRaiseBox::SetSize(10, 10);
    // A count of 1 taken over here would leave one box instead of the five checked below.
    C_RJRaiseBox::SetCount(1);
    C_RJRaiseBox::SetSpeeds(0, 0);
    C_RJRaiseBox::CreatePool();
    const QList<C_RJRaiseBox*> pool = C_RJRaiseBox::Pool();
    ASSERT_EQ(pool.size(), 5);
    for (C_RJRaiseBox* box : pool) {
        EXPECT_EQ(box->State(), C_RJRaiseBox::HIDDEN);
        EXPECT_EQ(box->parentWidget(), gui->GetLook());
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    for (int i = 1; i <= 6; ++i)
        C_RJRaiseBox::Show(QStringLiteral("Avis %1").arg(i));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        C_RJRaiseBox* box = pool[i];
        EXPECT_EQ(box->State(), C_RJRaiseBox::RISING);
        // Offsets run 0, 79, 158, 237, 316 from the bottom, given out at once while the boxes are
        // still rising.
        EXPECT_EQ(box->Offset(), 79 * i);
        EXPECT_TRUE(box->TextLabel()->text().contains(QStringLiteral("Avis %1").arg(i + 1)));
    }
    ASSERT_TRUE(Advance(2000, [&] {
        return std::all_of(pool.begin(), pool.end(), [](C_RJRaiseBox* b) { return b->State() == C_RJRaiseBox::SHOWN; });
    }));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pool[i]->State(), C_RJRaiseBox::SHOWN);
        // For the fifth box: left 1024 - 147 = 877, top 768 - 316 - 79 = 373.
        EXPECT_EQ(pool[i]->geometry(), QRect(kArea.width() - 147, kArea.height() - 79 * i - 79, 147, 79));
    }
    for (C_RJRaiseBox* box : pool)
        EXPECT_FALSE(box->TextLabel()->text().contains("Avis 6"));
}

TEST_F(RaiseBoxTest, ABoxRisesHoldsSinksAndHides)
{
    C_RJRaiseBox* box = C_RJRaiseBox::Pool().first();
    C_RJRaiseBox::Show("Sauvegarde <img src=x> & fin");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->size(), QSize(34, 17));
    EXPECT_EQ(box->TextLabel()->text(),
              "<font color=\"#FFFFFF\"><b>Sauvegarde &lt;img src=x&gt; &amp; fin</b></font>");
    // The label is laid out for the full 147 x 79 box from the start (15 + 117 + 15 wide, 25 + 39
    // + 15 high), so the text does not move while the box grows around it.
    EXPECT_EQ(box->TextLabel()->geometry(), QRect(15, 25, 117, 39));

    ASSERT_TRUE(Advance(500, [&] { return box->size() != QSize(34, 17); }));
    EXPECT_EQ(box->State(), C_RJRaiseBox::RISING);
    // Growth is 147 x 79 per second on top of the starting 34 x 17. Half a second adds 73.5 and
    // 39.5, cut to 73 and 39, which gives 107 x 56.
    EXPECT_EQ(box->size(), QSize(34 + 73, 17 + 39));
    EXPECT_EQ(box->pos(), QPoint(kArea.width() - 107, kArea.height() - 56)) << "bottom right";
    ASSERT_TRUE(Advance(480, [&] { return box->State() == C_RJRaiseBox::SHOWN; })) << "full size within a second";
    EXPECT_EQ(box->size(), QSize(147, 79));

    // Held for the display time, whatever the clock says.
    clock.Advance(5000);
    EXPECT_EQ(box->State(), C_RJRaiseBox::SHOWN);
    ASSERT_TRUE(PumpUntil([&] { return box->State() == C_RJRaiseBox::SINKING; }));
    ASSERT_TRUE(Advance(500, [&] { return box->size() != QSize(147, 79); }));
    EXPECT_EQ(box->State(), C_RJRaiseBox::SINKING);
    EXPECT_EQ(box->size(), QSize(int(147 - 73.5), int(79 - 39.5)));
    // With the 500 ms before, 1100 ms have passed, more than the second a full box needs to shrink
    // to nothing.
    ASSERT_TRUE(Advance(600, [&] { return box->State() == C_RJRaiseBox::HIDDEN; }));
    EXPECT_FALSE(box->isVisible());

    // Free again for the next notice.
    C_RJRaiseBox::Show("Suivant");
    EXPECT_EQ(box->State(), C_RJRaiseBox::RISING);
}

TEST_F(RaiseBoxTest, AHigherBoxSinksToTheBottomBeforeItShrinks)
{
    for (const char* text : {"Un", "Deux", "Trois"})
        C_RJRaiseBox::Show(text);
    const QList<C_RJRaiseBox*> pool = C_RJRaiseBox::Pool();
    // Anything but RISING is accepted, since a box may already have gone past SHOWN when the
    // condition is read.
    ASSERT_TRUE(Advance(1000, [&] {
        return std::all_of(pool.begin(), pool.begin() + 3, [](C_RJRaiseBox* b) { return b->State() != C_RJRaiseBox::RISING; });
    }));
    SaveScreenshot("raise-box-stack");
    C_RJRaiseBox* third = pool[2];
    ASSERT_TRUE(PumpUntil([&] { return third->State() == C_RJRaiseBox::SINKING; }));
    // The third box starts at offset 158. One second takes 79 off the offset and the whole 147 off
    // the width, leaving offset 79 and width 0.
    ASSERT_TRUE(Advance(1000, [&] { return third->width() == 0; }));
    EXPECT_EQ(third->Offset(), 158 - 79);
    EXPECT_EQ(third->height(), 79) << "the height stays while it sinks";
    EXPECT_EQ(third->width(), 0);
    // Two more seconds bring the offset to 79 - 158 = -79. The height starts to shrink only in a
    // later step, so the box is still SINKING at 79 high.
    ASSERT_TRUE(Advance(2000, [&] { return third->Offset() < 0; }));
    EXPECT_EQ(third->State(), C_RJRaiseBox::SINKING);
    EXPECT_EQ(third->height(), 79);
    ASSERT_TRUE(Advance(1000, [&] { return third->State() == C_RJRaiseBox::HIDDEN; }));
}
