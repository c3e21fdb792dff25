// The skinned message box as the look sets it up, run for real (a short
// countdown step) and through its scripted answers.
#include "GuiFixture.h"

#include "base/Log.h"
#include "gui/Behavior.h"
#include "gui/kit/Button.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/StyleCrypt.h"
#include "support/RecordingSink.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QSplashScreen>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// With 30 steps, a countdown lasts about 600 ms instead of half a minute.
constexpr int kStepMs = 20;

} // namespace

// Gives each test its own box on a running GUI, dressed with the popup background. The box is
// empty at first: a test calls Fill() and then Run(), and must fill it again for a further run
// because closing removes the buttons.
class MessageBoxTest : public GuiTest {
protected:
    void SetUp() override
    {
        StartModules();
        InitGui();
        gui->GetSplash()->hide();   // the screenshots show the popups alone
        box = std::make_unique<C_RJMessageBox>(200, 20);
        bool ok = false;
        box->SetBackground(C_RJStyleCrypt::LoadFromCryptData("img_popup.bmp", &ok), 7, 7, 7, 7);
        ASSERT_TRUE(ok);
        box->SetDrag(1, 50);
        box->SetCountdownStepForTests(kStepMs);
    }
    // The box goes here, while the GUI set up by the base fixture still exists.
    void TearDown() override { box.reset(); }

    // Runs the box; `whileOpen` runs inside its modal loop.
    int Run(const std::function<void()>& whileOpen)
    {
        // A timer of 0 ms fires only once an event loop runs, here the one that exec() starts. The
        // callback must end the run itself, by a click for example, unless a countdown does:
        // otherwise exec() does not return.
        QTimer::singleShot(0, box.get(), whileOpen);
        return box->exec();
    }
    void Fill(bool countdown, const QStringList& buttons, const QString& text, int picture)
    {
        // The prefix ends in a space of its own, which shows in the label texts checked below.
        box->SetCountdown(countdown, countdown ? "Fermeture dans " : "", 30);
        for (const QString& caption : buttons)
            box->AddButton(caption, 40);
        box->SetText(text, picture);
    }
    // The box as drawn, once the window system shows it.
    void SaveShownScreenshot(const QString& name)
    {
        // A failing ASSERT leaves only this helper. The caller goes on, so its click still closes
        // the box.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        box->repaint();
        SaveScreenshot(name);
    }
    void Click(int button) { QTest::mouseClick(box->Buttons().at(button), Qt::LeftButton); }
    QPoint Centred() const
    {
        const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
        return QPoint((area.width() - box->width()) / 2, (area.height() - box->height()) / 2);
    }

    std::unique_ptr<C_RJMessageBox> box;
};

TEST_F(MessageBoxTest, AnswersByButtonOrCountdownAndStaysOpenOtherwise)
{
    // The answer is the index of the clicked button, counted from 0, or COUNTDOWN_ENDED when the
    // time runs out.
    const struct {
        const char* name;
        bool countdown;
        QStringList buttons;
        std::function<void()> whileOpen;
        int answer;
    } cases[] = {
        {"countdown runs out", true, {"Ok"}, [] {}, I_RJMessageBox::COUNTDOWN_ENDED},
        {"third button clicked", false, {"Un", "Deux", "Trois"}, [this] { Click(2); }, 2},
        {"Esc and close request leave it open", false, {"Oui", "Non"},
         [this] {
             // Neither Esc nor a close request may end the run, since the caller needs a real
             // answer. The click on the second button then gives 1.
             QTest::keyClick(box.get(), Qt::Key_Escape);
             box->close();
             EXPECT_TRUE(box->isVisible());
             Click(1);
         },
         1},
        {"fifth button and one added while shown are ignored", false, {"1", "2", "3", "4", "5"},
         [this] {
             box->AddButton("6", 40);
             // The box takes four buttons at most and none while it is open, so neither "5" nor
             // "6" is there and the last index is 3.
             EXPECT_EQ(box->Buttons().size(), 4);
             Click(3);
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.countdown, c.buttons, "Le texte", I_RJMessageBox::INFORMATION);
        EXPECT_EQ(Run(c.whileOpen), c.answer);
        EXPECT_FALSE(box->isVisible());
        EXPECT_TRUE(box->Buttons().isEmpty());
        // Buttons removed with deleteLater() wait for an event loop to delete them. None runs here
        // after exec(), so their deletion is carried out by hand before looking for leftovers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box->findChildren<C_RJButton*>().isEmpty()) << "the buttons are gone";
    }
}

TEST_F(MessageBoxTest, CountdownLabelCentringAndOneRunAtATime)
{
    RecordingLogger log(2);
    Fill(true, {"Ok"}, "Une information", I_RJMessageBox::INFORMATION);
    // One step by hand: a loaded machine may let the timer's steps run
    // together (the timer itself is the countdown case above).
    box->SetCountdownStepForTests(3600 * 1000);
    QStringList labels;
    const int answer = Run([&] {
        labels << box->CountdownLabel()->text();
        EXPECT_EQ(box->pos(), Centred());
        // A second exec() during the run returns CLOSED at once and leaves the first run alone,
        // which still ends with the clicked button's 0.
        EXPECT_EQ(box->exec(), I_RJMessageBox::CLOSED);
        box->on_Tick();
        labels << box->CountdownLabel()->text();
        SaveShownScreenshot("message-box-information");
        Click(0);
    });
    EXPECT_EQ(answer, 0);
    // The two spaces are right: one ends the prefix given by Fill() and the label puts another
    // before the number.
    EXPECT_EQ(labels, (QStringList{"Fermeture dans  30 s", "Fermeture dans  29 s"}));
    EXPECT_TRUE(log.Lines().contains("C_RJMessageBox::exec() > refused: the box is already open"));

    // A question box without countdown, its picture from the style.
    Fill(false, {"Oui", "Non"}, "Voulez vous annuler la sauvegarde ?", I_RJMessageBox::QUESTION);
    EXPECT_FALSE(box->CountdownLabel()->isVisibleTo(box.get()));
    EXPECT_FALSE(box->PictureLabel()->pixmap().isNull());
    EXPECT_EQ(Run([&] {
                  EXPECT_EQ(box->pos(), Centred());
                  SaveShownScreenshot("message-box-question");
                  Click(0);
              }),
              0);
    // Picture 0 must also clear the question picture left from the run before.
    box->SetText("Sans image", 0);
    EXPECT_TRUE(box->PictureLabel()->pixmap().isNull());
}

TEST_F(MessageBoxTest, TextWrapsFromTheWrapWidthAndShowsAsWritten)
{
    const QFontMetrics metrics(box->TextLabel()->font());
    QString narrow = "Texte";
    QString wide = narrow;
    // Adds a word at a time until the text first reaches 200, the wrap width given to the
    // constructor. The two texts then lie on either side of the limit, one word apart.
    while (metrics.horizontalAdvance(wide) < 200) {
        narrow = wide;
        wide += " mot";
    }
    // Fails if the font is so wide that the first word alone reaches the limit, as the loop then
    // leaves no narrow text.
    ASSERT_LT(metrics.horizontalAdvance(narrow), 200);
    const struct {
        QString text;
        bool wraps;
    } cases[] = {
        {narrow, false},
        {wide, true},
        {narrow + "\n" + narrow, false},
        {"court\n" + wide, true},
    };
    // The width counts for each line by itself. Two narrow lines do not wrap although together
    // they pass 200, while one wide line is enough to turn wrapping on.
    for (const auto& c : cases) {
        box->SetText(c.text, I_RJMessageBox::INFORMATION);
        EXPECT_EQ(box->TextLabel()->wordWrap(), c.wraps) << c.text.toStdString();
    }

    box->SetText("<b>x</b> <img src=x>", I_RJMessageBox::WARNING);
    EXPECT_EQ(box->TextLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->TextLabel()->text(), "<b>x</b> <img src=x>");
}

TEST_F(MessageBoxTest, ScriptedAnswersShowNothingAndRecordTheRuns)
{
    gui->GetBehavior()->SetMessageBox(box.get());
    // Scripted answers are button indexes used up in order. Button 0 is "Oui", so the 1 makes the
    // first question false and the 0 makes the second true.
    box->ScriptAnswers({1, 0});
    EXPECT_FALSE(gui->GetBehavior()->PopupYesNo("Premier ?"));
    EXPECT_TRUE(gui->GetBehavior()->PopupYesNo("Second ?"));
    EXPECT_FALSE(box->isVisible());
    ASSERT_EQ(box->ScriptedRuns().size(), 2);
    EXPECT_EQ(box->ScriptedRuns()[0].text, "Premier ?");
    EXPECT_EQ(box->ScriptedRuns()[1].text, "Second ?");
    EXPECT_EQ(box->ScriptedRuns()[1].buttons, (QStringList{"Oui", "Non"}));
    EXPECT_EQ(box->ScriptedRuns()[1].picture, I_RJMessageBox::QUESTION);
    EXPECT_FALSE(box->ScriptedRuns()[1].countdown);
    // A scripted run clears the buttons like a real one, so the second question does not add its
    // own to those of the first.
    EXPECT_TRUE(box->Buttons().isEmpty());
    // The behaviour was given a plain pointer to a box the fixture owns, so it is taken back
    // before TearDown() destroys the box.
    gui->GetBehavior()->SetMessageBox(nullptr);
}
