// The notification-area icon of the started GUI module, on a recording
// backend in place of the desktop's notification area.
#include "GuiFixture.h"
#include "RecordingTray.h"

#include "base/IAppCenter.h"
#include "gui/Systray.h"
#include "gui/SystemTrayBackend.h"
#include "support/RecordingSink.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A strip of frames 16 pixels wide, each filled with its own colour.
QPixmap Strip(int width)
{
    // A width that is no multiple of 16 leaves a narrower last frame. The red value is 20 plus the
    // frame's left edge, so frame 5, which starts at x = 80, is recognised by red 100.
    QPixmap strip(width, 16);
    QPainter painter(&strip);
    for (int x = 0; x < width; x += 16)
        painter.fillRect(x, 0, 16, 16, QColor(20 + x, 200, 100));
    return strip;
}

} // namespace

class SystrayTest : public GuiTest {
protected:
    void SetUp() override
    {
        // Must come before the modules start, because the icon asks for its backend when it is
        // built. The factory keeps the activation callback in the recorder, and the tests call it
        // to play the user's clicks.
        TrayIcon::SetBackendFactoryForTests([this](I_RJTrayBackend::Activation activation) {
            recorder.activation = std::move(activation);
            return std::make_unique<RecordingBackend>(recorder);
        });
        StartModules();
        InitGui();
        tray = gui->GetTray();
        // Fatal, since the tests use the pointer without asking again.
        ASSERT_NE(tray, nullptr);
    }
    // The icon goes before the recorder it reports to.
    void TearDown() override
    {
        // The factory is reset only after the modules have stopped. It holds this fixture's
        // address and must not outlive it.
        StopModules();
        TrayIcon::SetBackendFactoryForTests(nullptr);
    }

    // The user's selection file of that many bytes.
    void Selection(int bytes) { WriteAll(DataFile("dossiers.txt"), QByteArray(bytes, 'x')); }
    QString DataFile(const QString& name) const { return GetAppCenter()->GetUserDataPath() + name; }

    // The frame numbers of the running animation, or of the still picture.
    QList<int> FramesShown() const
    {
        QList<int> numbers;
        const QList<QPixmap>& frames = tray->Frames();
        // A still picture has no running frames; the icon itself is then the only one to look up.
        const QList<QPixmap> shown = tray->RunningFrames().isEmpty() ? QList<QPixmap>{tray->icon()}
                                                                       : tray->RunningFrames();
        for (const QPixmap& picture : shown) {
            int number = -1;
            for (int i = 0; i < frames.size(); ++i) {
                // Pixmaps are compared by cache key, which copies of one pixmap share. This tells
                // whether it is the same picture without comparing pixels.
                if (frames.at(i).cacheKey() == picture.cacheKey())
                    number = i;
            }
            numbers << number;
        }
        return numbers;
    }

    TrayRecorder recorder;
    C_RJSystray* tray = nullptr;
};

TEST_F(SystrayTest, StatesShowTheirAnimationTooltipAndMenu)
{
    // Five bytes count as a selection. With fewer, asking for state 0 would end in state 3 and the
    // first case would fail.
    Selection(5);
    ASSERT_EQ(tray->Frames().size(), 8) << "animlogo.png: 128 pixels in frames of 16";
    const QString offline = "L'application est hors ligne !";
    const QString empty = "Votre sélection de données est vide !";
    // The cases run on one icon and build on each other, so their order matters. A state sets only
    // some of the properties: the empty tip in the row of state 5 is left over from state 4, and
    // the last row repeats all that state 5 left.
    const struct {
        int state;
        QList<int> frames;
        int interval;   // 0: a still picture
        QString tip;
        bool startEnabled, startShown, cancelShown, quitEnabled;
        int stateAfter;
    } cases[] = {
        {0, {0}, 0, "", true, true, false, true, 0},
        {1, {0, 1, 2, 3, 4}, 100, "", false, true, false, true, 1},
        // Offline, the entry asks the core to try the service at once.
        {2, {5, 6}, 500, offline, true, true, false, true, 2},
        {3, {6, 7}, 500, empty, false, true, false, true, 3},
        {4, {0, 1, 2, 3, 4}, 100, "", false, false, true, true, 4},
        {5, {0, 1, 2, 3, 4}, 100, "", false, false, true, false, 5},
        // Unknown: nothing changes.
        {9, {0, 1, 2, 3, 4}, 100, "", false, false, true, false, 5},
    };
    // Created after the start of the modules, so it records nothing but what the loop causes. One
    // line in total is expected, from the unknown state.
    RecordingLogger log(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        tray->SetState(c.state);
        EXPECT_EQ(tray->GetState(), c.stateAfter);
        EXPECT_EQ(FramesShown(), c.frames);
        // The timer runs only for animations; a still picture must not keep it going.
        EXPECT_EQ(tray->AnimationTimer().isActive(), c.interval != 0);
        if (c.interval)
            EXPECT_EQ(tray->AnimationTimer().interval(), c.interval);
        EXPECT_EQ(tray->toolTip(), c.tip);
        EXPECT_EQ(tray->StartAction()->isEnabled(), c.startEnabled);
        EXPECT_EQ(tray->StartAction()->isVisible(), c.startShown);
        EXPECT_EQ(tray->CancelAction()->isVisible(), c.cancelShown);
        EXPECT_EQ(tray->QuitAction()->isEnabled(), c.quitEnabled);
        EXPECT_TRUE(tray->ShowAction()->isEnabled());
    }
    EXPECT_EQ(log.Lines(), QStringList{"-Error-C_RJSystray::SetState() > unknown state 9"});

    // Each tick shows the next frame, round and round.
    tray->SetState(1);
    // The ticks are called directly, so no event loop or waiting is needed. The first tick shows
    // frame 0 and not frame 1, and after frame 4 the sixth tick starts over.
    QList<qint64> shown;
    for (int tick = 0; tick < 7; ++tick) {
        tray->animating();
        shown << tray->icon().cacheKey();
    }
    const QList<QPixmap>& frames = tray->Frames();
    EXPECT_EQ(shown, (QList<qint64>{frames[0].cacheKey(), frames[1].cacheKey(), frames[2].cacheKey(),
                                   frames[3].cacheKey(), frames[4].cacheKey(), frames[0].cacheKey(),
                                   frames[1].cacheKey()}));
}

TEST_F(SystrayTest, IdleWithAnEmptySelectionShowsTheEmptySelection)
{
    // Asking for state 0 is answered with state 3 when nothing is selected. A selection file of 4
    // bytes still counts as empty and one of 5 does not. Without that file, an included file type
    // in the filter is enough to count as a selection.
    const struct {
        const char* name;
        int selectionBytes;   // -1: no selection file
        QByteArray filter;    // empty: no filter file
        int state;
    } cases[] = {
        {"selection of 4 bytes, no filter", 4, {}, 3},
        {"selection of 5 bytes", 5, {}, 0},
        {"no selection, one included file type", -1, "RJ\x01\x01-Images|1 jpg|0 png\n", 0},
        {"no selection, file types excluded only", -1, "RJ\x01\x01-Images|2 jpg|0 png\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed first so that a case does not inherit what an earlier one wrote.
        QFile::remove(DataFile("dossiers.txt"));
        QFile::remove(DataFile("filtre.txt"));
        if (c.selectionBytes >= 0)
            Selection(c.selectionBytes);
        if (!c.filter.isEmpty())
            WriteAll(DataFile("filtre.txt"), c.filter);
        // Leaves the idle states first, so that the next call enters state 0 afresh in each case
        // instead of repeating the result of the one before.
        tray->SetState(1);
        tray->SetState(0);
        EXPECT_EQ(tray->GetState(), c.state);
        EXPECT_TRUE(tray->StartAction()->isVisible());
        EXPECT_EQ(tray->StartAction()->isEnabled(), c.state == 0);
        EXPECT_FALSE(tray->CancelAction()->isVisible());
        EXPECT_EQ(tray->toolTip(), c.state == 3 ? "Votre sélection de données est vide !" : "");
    }
}

TEST_F(SystrayTest, ALaterStateKeepsWhatItDoesNotSet)
{
    Selection(5);
    tray->SetState(4);
    // State 1 disables the start entry but does not touch which entries are visible. Coming from
    // state 4, the cancel entry therefore stays and the start entry remains hidden.
    tray->SetState(1);
    EXPECT_TRUE(tray->CancelAction()->isVisible());
    EXPECT_FALSE(tray->StartAction()->isVisible());
    EXPECT_FALSE(tray->StartAction()->isEnabled());

    tray->SetState(2);
    // State 5 sets no tip, so the offline text of state 2 is still there. After a state that
    // clears the tip, the same state 5 shows none.
    tray->SetState(5);
    EXPECT_FALSE(tray->QuitAction()->isEnabled());
    EXPECT_FALSE(tray->StartAction()->isEnabled());
    EXPECT_EQ(tray->toolTip(), "L'application est hors ligne !");
}

// Frames the strip lacks are left out; a strip narrower than a frame loads nothing.
TEST_F(SystrayTest, ShortStripsShowTheFramesTheyHave)
{
    // A second icon, built by hand without a strip, so the test decides which frames it gets.
    C_RJSystray shortStrip(gui.get());
    // The arguments are state, first frame, last frame and seconds per frame; .1f is the interval
    // of 100 ms seen in the test of the states. The ranges are registered before there are any
    // frames, so they may point past the end of a later strip.
    for (const auto& [state, first, last, seconds] :
         {std::tuple{0, 0, 0, 0.f}, {1, 0, 4, .1f}, {2, 5, 6, .5f}, {3, 6, 7, .5f}, {4, 0, 4, .1f}, {5, 0, 4, .1f}})
        shortStrip.AddAnimation(state, first, last, seconds);

    EXPECT_FALSE(shortStrip.SetAnimation(Strip(15), 16));
    // A frame width of 0 must be refused before it is used as a divisor.
    EXPECT_FALSE(shortStrip.SetAnimation(Strip(32), 0));
    shortStrip.SetState(1);
    EXPECT_EQ(shortStrip.GetState(), 0) << "no strip: the state stays";
    EXPECT_EQ(shortStrip.icon().cacheKey(), shortStrip.BlankPicture().cacheKey());
    EXPECT_EQ(shortStrip.BlankPicture().size(), QSize(16, 16));
    EXPECT_EQ(shortStrip.BlankPicture().toImage().pixelColor(8, 8), QColor(Qt::white));
    EXPECT_FALSE(shortStrip.StartAction()->isEnabled()) << "the menu follows the state all the same";

    // 100 pixels hold six whole frames of 16; the remaining 4 pixels are dropped.
    ASSERT_TRUE(shortStrip.SetAnimation(Strip(100), 16));
    ASSERT_EQ(shortStrip.Frames().size(), 6);
    EXPECT_EQ(shortStrip.Frames()[5].toImage().pixelColor(0, 0), QColor(100, 200, 100));
    // State 3 wants frames 6 and 7, and the strip ends at 5. Unlike the case without any strip,
    // the state does change, but the picture is the blank one.
    shortStrip.SetState(3);
    EXPECT_EQ(shortStrip.GetState(), 3);
    EXPECT_EQ(shortStrip.icon().cacheKey(), shortStrip.BlankPicture().cacheKey());
    EXPECT_FALSE(shortStrip.AnimationTimer().isActive());
    // Of frames 5 and 6 only 5 exists. A single frame is shown as a still picture, so the timer
    // stays off.
    shortStrip.SetState(2);
    EXPECT_EQ(shortStrip.icon().cacheKey(), shortStrip.Frames()[5].cacheKey());
    EXPECT_FALSE(shortStrip.AnimationTimer().isActive());
}

TEST_F(SystrayTest, TheDesktopGetsAShortTipAndBlackAsTransparent)
{
    tray->show();
    ASSERT_FALSE(recorder.calls.isEmpty());
    EXPECT_EQ(recorder.calls.last().op, "Add");

    // 71 characters in all. The icon keeps the whole text, while the backend receives the first
    // 63.
    const QString longTip = QString(60, QLatin1Char('a')) + "bcdefghijk";
    tray->setToolTip(longTip);
    EXPECT_EQ(tray->toolTip(), longTip);
    EXPECT_EQ(recorder.calls.last().tip, QString(60, QLatin1Char('a')) + "bcd");
    const qsizetype calls = recorder.calls.size();
    tray->setToolTip(longTip);
    EXPECT_EQ(recorder.calls.size(), calls) << "an unchanged tip reaches nobody";

    // Four kinds of pixel: exactly black, almost black, already transparent and an ordinary
    // colour. Only exact black may turn transparent, so (1, 0, 0) has to come through unchanged.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    picture.setPixelColor(1, 1, QColor(0, 0, 0));
    picture.setPixelColor(2, 2, QColor(1, 0, 0));
    picture.setPixelColor(3, 3, QColor(200, 0, 0, 0));
    tray->setIcon(QPixmap::fromImage(picture));
    const QImage handed = recorder.calls.last().icon.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(handed.pixel(1, 1)), 0) << "exactly black";
    EXPECT_EQ(handed.pixelColor(2, 2), QColor(1, 0, 0));
    EXPECT_EQ(qAlpha(handed.pixel(3, 3)), 0) << "transparent already";
    EXPECT_EQ(handed.pixelColor(0, 0), QColor(10, 20, 30));

    tray->hide();
    EXPECT_EQ(recorder.calls.last().op, "Remove");
    // The tip changes while the icon is hidden. It is kept and reaches the backend with the next
    // "Add", as the last check shows.
    tray->setToolTip("x");
    EXPECT_EQ(recorder.calls.last().op, "Remove") << "hidden: nothing reaches the desktop";
    tray->newTrayOwner();
    EXPECT_EQ(recorder.calls.last().op, "Add");
    EXPECT_EQ(recorder.calls.last().tip, "x");
}

TEST_F(SystrayTest, ClicksShowTheWindowAndTheMenu)
{
    tray->show();
    gui->move(100, 50);
    ASSERT_FALSE(gui->isVisible());
    // The click lies far from the window's place, which shows that its position has no influence
    // on where the window appears.
    recorder.activation(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(500, 700));
    EXPECT_TRUE(gui->isVisible());
    EXPECT_EQ(gui->pos(), QPoint(100, 50)) << "where it was";

    gui->hide();
    // The menu entry centres the window instead of leaving it at (100, 50). A window of 760 x 603
    // on the screen of 1024 x 768 lands at (132, 82), the half pixel being cut off.
    tray->ContextActionClicked(tray->ShowAction());
    EXPECT_TRUE(gui->isVisible());
    // The offscreen screen is 1024 x 768, all of it available.
    EXPECT_EQ(gui->pos(), QPoint((1024 - 760) / 2, (768 - 603) / 2));

    // The menu opens with its corner at the point of the click, so the position passed in must
    // arrive unchanged.
    recorder.activation(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(300, 400));
    ASSERT_TRUE(tray->Menu()->isVisible());
    EXPECT_EQ(tray->Menu()->pos(), QPoint(300, 400));
    tray->Menu()->hide();

    QList<QPoint> doubleClicks;
    QObject::connect(tray, &TrayIcon::doubleClicked, [&](const QPoint& at) { doubleClicks << at; });
    recorder.activation(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(7, 8));
    EXPECT_EQ(doubleClicks, QList<QPoint>{QPoint(7, 8)});

    // The trigger waits in the queue until exec() runs, since quitting before the loop has started
    // would have no effect on it. The second timer ends a loop that did not quit after 20 seconds,
    // with code 9 so that the test fails instead of hanging.
    QTimer::singleShot(0, [this] { tray->QuitAction()->trigger(); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(9); });
    EXPECT_EQ(app->exec(), 0) << "Quitter ends the event loop";
}

TEST(SystemTrayBackend, ActivationsBecomeMouseEventsLeftOfTheCursor)
{
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        QEvent::Type type;
        Qt::MouseButton button;
    } cases[] = {
        {QSystemTrayIcon::Trigger, QEvent::MouseButtonRelease, Qt::LeftButton},
        {QSystemTrayIcon::MiddleClick, QEvent::MouseButtonRelease, Qt::MiddleButton},
        {QSystemTrayIcon::Context, QEvent::MouseButtonRelease, Qt::RightButton},
        {QSystemTrayIcon::DoubleClick, QEvent::MouseButtonDblClick, Qt::LeftButton},
        {QSystemTrayIcon::Unknown, QEvent::None, Qt::NoButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.reason));
        // The click is reported 80 pixels to the left of the cursor at the same height: x goes
        // from 1000 to 920.
        const S_RJTrayClick click = TrayClickOf(c.reason, QPoint(1000, 740));
        EXPECT_EQ(click.type, c.type);
        EXPECT_EQ(click.button, c.button);
        // An unknown reason makes no event, so its position is left open.
        if (c.type != QEvent::None)
            EXPECT_EQ(click.global, QPoint(920, 740));
    }
}

// ---- The icon through the module's start and stop ----------------------

class TrayStartTest : public SystrayTest {
protected:
    // Replaces the inherited set-up without starting anything. A test can first choose the skin
    // folder and then call Start(). The hook is set here so that error boxes raised during the
    // start land in the list.
    void SetUp() override
    {
        C_RJBackGUI::SetFatalBoxHook([this](const QString&, const QString& text) { boxes << text; });
    }
    void TearDown() override
    {
        // The modules stop while the hook is still in place, so a box raised during the shutdown
        // is collected too. Hook and skin folder are static and must be cleared for the tests that
        // follow.
        SystrayTest::TearDown();
        C_RJBackGUI::SetFatalBoxHook(nullptr);
        C_RJBackGUI::SetSkinFolderForTests(QString());
    }
    void Start() { SystrayTest::SetUp(); }

    QStringList boxes;
};

TEST_F(TrayStartTest, HiddenUntilTheWindowIsShownAndGoneAtTheEnd)
{
    Start();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(tray->IsShown());
    // At least two, because the following lines read the first two entries and the start may cause
    // more.
    ASSERT_GE(recorder.calls.size(), 2);
    EXPECT_EQ(recorder.calls[0].op, "Add") << "the constructor shows it";
    EXPECT_EQ(recorder.calls[1].op, "Remove") << "the module hides it";
    EXPECT_EQ(tray->GetState(), 3) << "a new user has nothing selected";
    gui->ShowAtStart();
    EXPECT_TRUE(tray->IsShown());
    // Shutting the module down must take the icon away by itself, before the fixture's tear-down
    // stops the modules.
    gui->ModuleShut();
    EXPECT_FALSE(tray->IsShown());
}

TEST_F(TrayStartTest, WithoutTheStripTheStartGoesOnWithTheBlankPicture)
{
    // The list names the pictures left out of the copied skin. The folder has to be set before
    // Start(), as the strip is loaded while the module starts.
    C_RJBackGUI::SetSkinFolderForTests(CopyPackedSkin(env.Path("skin/"), {"animlogo.png"}));
    Start();
    EXPECT_EQ(boxes, QStringList{"Erreur lors du chargement de l'application. Veuillez reinstaller Solvanta"});
    EXPECT_TRUE(gui->IsReady());
    EXPECT_TRUE(tray->Frames().isEmpty());
    EXPECT_EQ(tray->icon().cacheKey(), tray->BlankPicture().cacheKey());
    // Nothing is selected here either, but without frames a state change is not taken over. The
    // state therefore stays 0 where a start with the strip gives 3.
    EXPECT_EQ(tray->GetState(), 0);
}
