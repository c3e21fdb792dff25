// The widget kit: labels, the animated label, the fading button, the panel's
// title and children, the time editor, the progress box and the icon cache.

#include "WidgetFixture.h"

#include "gui/kit/AnimatedLabel.h"
#include "gui/kit/Button.h"
#include "gui/kit/IconCache.h"
#include "gui/kit/Label.h"
#include "gui/kit/Panel.h"
#include "gui/kit/ProgressBox.h"
#include "gui/kit/TimeEdit.h"
#include "support/FakeClock.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using KitTest = WidgetTest;

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // Does not call the base class, so the event counts as handled and climbs no further. A press
    // on the label gets here only if the label lets it through.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST_F(KitTest, LabelClicksAndTheCheatPress)
{
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The last three columns are the expected signal counts. The cheat press wants Ctrl and Shift
    // and nothing else: adding Alt brings it back to 0, while right_clicked still counts 1. A
    // cheat press is also an ordinary right click, so its row expects both.
    const struct {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int cheat, clicked, rightClicked;
    } cases[] = {
        {"right with Ctrl and Shift", Qt::RightButton, ctrlShift, 1, 0, 1},
        {"right with Ctrl, Shift and Alt", Qt::RightButton, ctrlShift | Qt::AltModifier, 0, 0, 1},
        {"right with Ctrl", Qt::RightButton, Qt::ControlModifier, 0, 0, 1},
        {"left with Ctrl and Shift", Qt::LeftButton, ctrlShift, 0, 1, 0},
        {"left", Qt::LeftButton, Qt::NoModifier, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parent, label and set of spies for each row, so the counts start from 0. The
        // label belongs to the parent and goes with it at the end of the round.
        PressCounter parent;
        auto* label = new C_RJLabel(QStringLiteral("Aide ?"), &parent);
        label->resize(60, 20);
        QSignalSpy cheat(label, &C_RJLabel::cheat_clicked), clicked(label, &C_RJLabel::clicked),
            rightClicked(label, &C_RJLabel::right_clicked);
        QTest::mouseClick(label, c.button, c.modifiers, QPoint(10, 10));
        EXPECT_EQ(cheat.count(), c.cheat);
        EXPECT_EQ(clicked.count(), c.clicked);
        EXPECT_EQ(rightClicked.count(), c.rightClicked);
        EXPECT_EQ(parent.presses, 1);   // the press goes on to the parent
    }
}

TEST_F(KitTest, LabelTextStyleAndColour)
{
    const TextStyle style(QStringLiteral("Verdana"), QColor(203, 108, 0), 8, QFont::Bold);
    C_RJLabel label(QStringLiteral("Sauvegarde"), style);
    EXPECT_EQ(label.font(), style.Font());
    EXPECT_TRUE(label.hasMouseTracking());
    label.setTextColor(QColor(1, 2, 3));
    // The colour has to reach all three palette groups; otherwise the text would change colour
    // when the window loses focus or the label is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(label.palette().color(group, QPalette::WindowText), QColor(1, 2, 3));
}

TEST_F(KitTest, AnimatedLabelCutsWholeFrames)
{
    // The frame count is the strip width divided by the frame width, cut to a whole number: 80 /
    // 17 gives 4 frames and the last 12 pixels are left out. A strip narrower than one frame (15 /
    // 16) and a width of zero or less are refused, with a count of 0.
    const struct {
        int stripWidth, frameWidth;
        bool loaded;
        int frames;
    } cases[] = {{80, 16, true, 5}, {80, 17, true, 4}, {80, 80, true, 1}, {80, 0, false, 0},
                 {80, -16, false, 0}, {15, 16, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stripWidth << " / " << c.frameWidth);
        C_RJAnimatedLabel label;
        QPixmap strip(c.stripWidth, 16);
        strip.fill(Qt::green);
        EXPECT_EQ(label.LoadFrames(strip, c.frameWidth), c.loaded);
        EXPECT_EQ(label.FrameCount(), c.frames);
    }
}

// What the label shows, converted to the format of the images painted in the test, so that a
// comparison depends on the pixels and not on the format the pixmap happens to use.
QImage Shown(const QLabel& label)
{
    return label.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(KitTest, AnimatedLabelPlays)
{
    C_RJAnimatedLabel label;
    // Added before any frames exist, and kept by LoadFrames: the second Play(0) below shows frame
    // 1 without a new AddAnimation.
    label.AddAnimation(0, 1, 1, 0);
    label.Play(0);   // no frames yet: the white square
    QImage white(16, 16, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(Shown(label), white);

    // Frame i is grey level 20 * i.
    QImage strip(128, 16, QImage::Format_RGB32);
    // The grey levels run from 0 to 140, so they fit a byte, and red / 20 gives the frame number
    // back: level 60 is frame 3.
    for (int i = 0; i < 8; ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                strip.setPixel(16 * i + x, y, qRgb(20 * i, 20 * i, 20 * i));
    ASSERT_TRUE(label.LoadFrames(QPixmap::fromImage(strip), 16));
    // The second and third arguments are the first and last frame, both included: 0 to 4 plays
    // five frames.
    label.AddAnimation(1, 0, 4, 0.01f);
    label.AddAnimation(2, 6, 5, 0.5f);   // ends before it starts

    label.Play(0);   // a still frame: no timer
    EXPECT_EQ(label.CurrentAnimation(), 0);
    EXPECT_FALSE(label.IsAnimating());
    // Frame 1 starts at x = 16 in the strip, which is the piece copied here.
    EXPECT_EQ(Shown(label), strip.copy(16, 0, 16, 16));

    label.Play(1);
    EXPECT_EQ(label.CurrentAnimation(), 1);
    EXPECT_TRUE(label.IsAnimating());
    QSet<int> seen;
    // qWaitFor runs the event loop between the checks, which lets the label's timer fire. A frame
    // missed between two checks can be caught on a later lap, as the set only gathers distinct
    // numbers. The comparison after it then shows that no frame outside 0 to 4 turned up, such as
    // 5 from running past the end.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        seen.insert(qRed(Shown(label).pixel(0, 0)) / 20);
        return seen.size() == 5;
    }, 5000));
    EXPECT_EQ(seen, (QSet<int>{0, 1, 2, 3, 4}));

    // Number 2 has its last frame before its first, 3 was never added and -1 is no valid number. A
    // refused Play must leave the running animation and its timer as they were.
    for (const int refused : {2, 3, -1}) {
        label.Play(refused);
        EXPECT_EQ(label.CurrentAnimation(), 1) << refused;
        EXPECT_TRUE(label.IsAnimating()) << refused;
    }
    // Going over to a still frame has to stop the timer of the animation that was playing.
    label.Play(0);
    EXPECT_FALSE(label.IsAnimating());
}

// The hover level on the clock seam: about 200 ms to full, the same back,
// and a new entry starts again from 0.
TEST_F(KitTest, ButtonFadesInAndOut)
{
    FakeClock clock;
    C_RJButton button(QStringLiteral("Calculer"));
    enum Action { Enter, Leave, Wait };
    // Each step starts from the level the one before left, so a new row changes what the later
    // rows must expect. The levels fit a change of ms * 255 / 200, cut to a whole number at each
    // fade() call: 100 ms adds 127, so two such waits reach 254, while a single wait of 200 ms
    // reaches 255. On the way down 50 ms takes off 63, which leaves 192. A button that lands
    // exactly on 255 still counts as fading until the next call, even one with 0 ms.
    const struct {
        Action action;
        int ms;
        int level;
        bool fading;
    } steps[] = {
        {Enter, 0, 0, true},    {Wait, 100, 127, true}, {Wait, 100, 254, true}, {Wait, 100, 255, false},
        {Leave, 0, 255, true},  {Wait, 50, 192, true},  {Enter, 0, 0, true},    {Wait, 200, 255, true},
        {Wait, 0, 255, false},  {Leave, 0, 255, true},  {Wait, 100, 128, true}, {Wait, 400, 0, false},
        {Wait, 30, 0, false},
    };
    int i = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        if (step.action == Enter) {
            // The event is sent straight to the button, which handles it before sendEvent returns.
            // No window has to be shown and no pointer moved.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(&button, &enter);
        } else if (step.action == Leave) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&button, &leave);
        } else {
            // Time passes only here, and fade() is called by hand because no event loop runs
            // between the steps. The levels therefore do not depend on the speed of the machine.
            clock.Advance(step.ms);
            button.fade();
        }
        EXPECT_EQ(button.FadeLevel(), step.level);
        EXPECT_EQ(button.IsFading(), step.fading);
    }
}

TEST_F(KitTest, PanelTitleKeepsItsOffset)
{
    C_RJPanel panel;
    panel.SetGeometry(0, 0, 240, 210);
    // The title keeps the same gap on opposite sides: with the default offset (8, 1) it is 240 - 2
    // * 8 = 224 wide and 210 - 2 * 1 = 208 high.
    EXPECT_EQ(panel.TitleLabel()->geometry(), QRect(8, 1, 224, 208));
    panel.SetTitle(QStringLiteral("Filtre"), QPoint(20, 10));
    // Without a point, SetTitle changes only the text and the offset (20, 10) stays. It also holds
    // through a resize: at 300 x 100 the title becomes 260 x 80.
    panel.SetTitle(QStringLiteral("Filtre personnel"));
    EXPECT_EQ(panel.TitleLabel()->text(), QStringLiteral("Filtre personnel"));
    EXPECT_EQ(panel.TitleLabel()->geometry(), QRect(20, 10, 200, 190));
    panel.SetGeometry(0, 0, 300, 100);
    EXPECT_EQ(panel.TitleLabel()->geometry(), QRect(20, 10, 260, 80));
    panel.SetTitleColor(QStringLiteral("Titre"), Qt::white);
    EXPECT_EQ(panel.TitleLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(panel.TitleLabel()->geometry(), QRect(20, 10, 260, 80));
    EXPECT_TRUE(panel.TitleLabel()->wordWrap());
    EXPECT_EQ(panel.TitleLabel()->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

TEST_F(KitTest, PanelChildrenAreListedAndDetached)
{
    QWidget other;
    // A QPointer turns null when its widget is deleted, so the test can tell a detached child from
    // a destroyed one.
    QPointer<QWidget> first = new QWidget(&other), second = new QWidget, stranger = new QWidget;
    first->setGeometry(5, 6, 70, 20);
    auto* panel = new C_RJPanel;
    EXPECT_FALSE(panel->AddChild(nullptr));
    EXPECT_FALSE(panel->RemoveChild(first));   // the list is empty
    EXPECT_TRUE(panel->AddChild(first));
    EXPECT_TRUE(panel->AddChild(second));
    EXPECT_EQ(first->parentWidget(), panel);
    // The change of parent must not move the child: it keeps the position and size it had under
    // the other widget.
    EXPECT_EQ(first->geometry(), QRect(5, 6, 70, 20));
    EXPECT_FALSE(panel->RemoveChild(stranger));
    EXPECT_TRUE(panel->RemoveChild(second));
    EXPECT_EQ(second->parentWidget(), nullptr);
    // The first removal took the widget off the list, so a second one finds nothing and returns
    // false.
    EXPECT_FALSE(panel->RemoveChild(second));

    // Destroying the panel detaches what it holds; deleting it is the owner's business.
    panel->AddChild(second);
    // Qt deletes the children a widget still has when it is destroyed. The panel must therefore
    // unparent its listed children first, or both pointers would be null here.
    delete panel;
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(first->parentWidget(), nullptr);
    EXPECT_EQ(second->parentWidget(), nullptr);
    // The widgets have no parent any more, so nothing else would free them.
    delete first;
    delete second;
    delete stranger;
}

// Shows an editor holding 21:30. In that text the hour digits are at positions 0 and 1, the colon
// at 2 and the minute digits at 3 and 4; the expected selections below are such positions. It has
// to be visible, as the tests click at pixel positions inside its line.
class TimeEditTest : public WidgetTest {
protected:
    TimeEditTest()
    {
        edit.setDisplayFormat(QStringLiteral("hh:mm"));
        edit.setTime(QTime(21, 30));
        edit.resize(80, 22);
        edit.show();
    }
    // The line edit that Qt's spin box classes keep as a child; the selection and the clicks
    // belong to it, not to the editor around it.
    QLineEdit* Line() const { return edit.findChild<QLineEdit*>(); }
    // Start and text of the selection; with nothing selected the start is -1 and the text empty.
    std::pair<int, QString> Selection() const { return {Line()->selectionStart(), Line()->selectedText()}; }

    C_RJTavelTimeEdit edit;
};

TEST_F(TimeEditTest, FocusSelectsTheFirstDigitOfTheSection)
{
    const struct {
        QDateTimeEdit::Section section;
        std::pair<int, QString> selected;
    } cases[] = {{QDateTimeEdit::HourSection, {0, "2"}}, {QDateTimeEdit::MinuteSection, {3, "3"}}};
    for (const auto& c : cases) {
        edit.setCurrentSection(c.section);
        // Leaving first must clear the selection, so that the one checked afterwards can only come
        // from the focus-in event. Both events are sent directly, which spares the test from
        // depending on which window is active.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(&edit, &out);
        EXPECT_FALSE(Line()->hasSelectedText());
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&edit, &in);
        EXPECT_EQ(Selection(), c.selected);
    }
}

TEST_F(TimeEditTest, ClickOnTheColonSelectsTheFirstMinuteDigit)
{
    // The ':' spans the x where the cursor position turns from 2 to 3.
    const int y = Line()->height() / 2;
    int colonMiddle = 0;
    // The cursor position goes to the nearer gap between characters, so it turns to 3 halfway
    // through the colon. The pixel before that point is on the colon's left half, the point itself
    // on its right half, and both clicks must select the same digit. The width check ends the
    // search if no pixel gives 3.
    while (colonMiddle < Line()->width() && Line()->cursorPositionAt(QPoint(colonMiddle, y)) < 3)
        ++colonMiddle;
    ASSERT_LT(colonMiddle, Line()->width());
    for (const int x : {colonMiddle - 1, colonMiddle}) {
        // Clears the selection of the previous round, so the second click cannot pass on what the
        // first one left.
        Line()->setCursorPosition(0);
        QTest::mouseClick(Line(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        EXPECT_EQ(Selection(), std::make_pair(3, QStringLiteral("3"))) << x;
    }
    // Any other click keeps one digit selected.
    QTest::mouseClick(Line(), Qt::LeftButton, Qt::NoModifier, QPoint(1, y));
    EXPECT_EQ(Selection(), std::make_pair(0, QStringLiteral("2")));
}

TEST_F(KitTest, ProgressBoxLayout)
{
    QWidget owner;
    C_RJProgressBox box(&owner);
    EXPECT_TRUE(box.windowFlags() & Qt::SplashScreen);
    QPixmap picture(20, 20);
    picture.fill(Qt::white);
    box.Build(picture, TextStyle());
    box.SetText(QStringLiteral("Arborescence en cours de construction"));
    EXPECT_EQ(box.size(), QSize(241, 178));
    // Each geometry is relative to the parent in the same row. The text label covers its whole
    // panel, and its margin of 20 leaves 112 x 40 of the 152 x 80 for the words.
    const struct {
        const char* name;
        QWidget* widget;
        QWidget* parent;
        QRect geometry;
    } cases[] = {
        {"background", box.BackgroundPanel(), &box, {0, 0, 241, 178}},
        {"bar", box.Bar(), box.BackgroundPanel(), {34, 40, 174, 12}},
        {"picture", box.PicturePanel(), &box, {45, 64, 152, 80}},
        {"text", box.TextLabel(), box.PicturePanel(), {0, 0, 152, 80}},
        {"picture label", box.PictureLabel(), &box, {0, 0, 241, 35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->parentWidget(), c.parent);
        EXPECT_EQ(c.widget->geometry(), c.geometry);
    }
    EXPECT_FALSE(box.Bar()->isTextVisible());
    EXPECT_EQ(box.TextLabel()->margin(), 20);
    EXPECT_EQ(box.TextLabel()->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(box.TextLabel()->wordWrap());
    EXPECT_EQ(box.PictureLabel()->alignment(), Qt::AlignCenter);

    box.show();   // a hidden widget gets its resize event only when shown
    box.resize(300, 200);
    EXPECT_EQ(box.BackgroundPanel()->geometry(), QRect(0, 0, 300, 200));
}

TEST_F(KitTest, ProgressBoxFollowsTheWidgetItIsShownOver)
{
    QWidget tree;
    tree.resize(501, 300);
    tree.show();
    C_RJProgressBox box(nullptr);
    box.Build(QPixmap(), TextStyle());
    // Remembered and not assumed, since the test only needs to see that SetValue leaves it alone
    // while the box has no parent.
    const int initial = box.Bar()->value();
    box.SetValue(10);   // without a parent: nothing
    EXPECT_EQ(box.Bar()->value(), initial);

    box.ShowOver(&tree);
    EXPECT_EQ(box.parentWidget(), &tree);
    EXPECT_FALSE(box.isWindow());
    // The box is centred with whole-number halves: 501 / 2 - 241 / 2 is 250 - 120 = 130, and 300 /
    // 2 - 178 / 2 is 150 - 89 = 61. As a child its position counts from the tree's corner.
    EXPECT_EQ(box.pos(), QPoint(250 - 120, 150 - 89));
    EXPECT_TRUE(box.isVisible());
    box.SetValue(42);
    EXPECT_EQ(box.Bar()->value(), 42);

    tree.hide();
    box.SetValue(60);   // the tree is gone from the screen: the box leaves it
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_FALSE(box.isVisible());
    // The 60 was dropped: the call that finds the tree hidden detaches the box and leaves the bar
    // at its last value.
    EXPECT_EQ(box.Bar()->value(), 42);
}

// Offscreen there is no icon theme, so only keys and counts are checked.
TEST_F(KitTest, IconCacheKeys)
{
    for (const char* file : {"a.TXT", "b.txt", "c.txt", "x/setup.exe", "y/other.EXE", "z/link.lnk"})
        WriteAll(env.Path(file), "x");
    C_RJIconCache cache;
    const int upper = cache.FileIconIndex(env.Path("a.TXT"));
    const int lower = cache.FileIconIndex(env.Path("b.txt"));
    EXPECT_NE(upper, lower);   // one key per written form
    EXPECT_EQ(cache.FileIconIndex(env.Path("c.txt")), lower);
    EXPECT_EQ(cache.Count(), 2);
    const int setup = cache.FileIconIndex(env.Path("x/setup.exe"));
    const int other = cache.FileIconIndex(env.Path("y/other.EXE"));
    EXPECT_NE(setup, other);   // programs carry their own icons
    EXPECT_EQ(cache.FileIconIndex(env.Path("x/setup.exe")), setup);
    EXPECT_EQ(cache.Find(env.Path("x/setup.exe")), setup);
    cache.FileIconIndex(env.Path("z/link.lnk"));
    // Five keys by now: TXT, txt, one for each of the two programs, and one for the link.
    EXPECT_EQ(cache.Count(), 5);

    const int pdf = cache.NameIconIndex(QStringLiteral("pdf"));
    EXPECT_EQ(cache.NameIconIndex(QStringLiteral("pdf")), pdf);
    EXPECT_EQ(cache.NameIconIndex(QStringLiteral("txt")), lower);   // shares the extension's key
    EXPECT_EQ(cache.Count(), 6);
    // Find only looks: an unknown key gives -1 and adds no icon, so 6 is still one past the last
    // index below.
    EXPECT_EQ(cache.Find(QStringLiteral("doc")), -1);
    for (int i = 0; i < cache.Count(); ++i)
        EXPECT_EQ(cache.Icon(i)->pixmap(16, 16).size(), QSize(16, 16));
    EXPECT_EQ(cache.Icon(6), nullptr);

    // A remapped key points at the newest icon; the old one keeps its index.
    EXPECT_EQ(cache.Add(new QIcon, QStringLiteral("pdf")), 6);
    EXPECT_EQ(cache.Find(QStringLiteral("pdf")), 6);
    EXPECT_EQ(cache.AddIcon(new QIcon), 7);

    // Damaged data: an extension holding NULs gets an icon like any other.
    const int damaged = cache.NameIconIndex(QString(2, QChar(0)) + QStringLiteral(".doc"));
    ASSERT_NE(cache.Icon(damaged), nullptr);
    EXPECT_EQ(cache.Icon(damaged)->pixmap(16, 16).size(), QSize(16, 16));
}

} // namespace
