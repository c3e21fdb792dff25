// The behaviour's three standard boxes on the look's message box, and the
// refusal of a second box while one is open.
#include "BehaviorFixture.h"

#include "base/IAppCenter.h"
#include "gui/Systray.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The expected design of one standard box together with the call that opens it. The common
// signature lets the tests loop over three methods whose return types differ.
struct Box {
    const char* name;
    std::function<bool(C_RJBehavior&, const QString&)> open;   // its answer; PopupOk answers false
    bool countdown;
    const char* prefix;
    int seconds;
    QStringList buttons;
    int picture;
};

const Box kOk{"PopupOk", [](C_RJBehavior& b, const QString& t) { b.PopupOk(t); return false; }, true,
              "Fermeture dans ", 30, {"Ok"}, I_RJMessageBox::INFORMATION};
// This box has no countdown, yet 60 seconds are still passed on to it, and the test compares them.
const Box kYesNo{"PopupYesNo", [](C_RJBehavior& b, const QString& t) { return b.PopupYesNo(t); }, false,
                 "", 60, {"Oui", "Non"}, I_RJMessageBox::QUESTION};
const Box kYesNoAuto{"PopupYesNoAuto", [](C_RJBehavior& b, const QString& t) { return b.PopupYesNoAuto(t); },
                     true, "Fermeture dans ", 30, {"Oui", "Non"}, I_RJMessageBox::QUESTION};

// Needs both the level and the whole text to match, which Lines() cannot tell since it gives the
// text alone.
bool HasEntry(const RecordingLogger& log, int level, const QString& text)
{
    for (const auto& entry : log.Entries()) {
        if (entry.first == level && entry.second == text)
            return true;
    }
    return false;
}

} // namespace

// Runs the boxes against a table of answers. For the yes/no boxes, button 0 is yes, while button 1
// and closing are no. A countdown that ends counts as yes for PopupYesNoAuto.
TEST_F(BehaviorTest, StandardBoxesAreFilledAndAnsweredAsDesigned)
{
    const struct {
        const Box& box;
        // The index of the pressed button, so 0 is "Oui" and 1 is "Non", or one of the message
        // box's special results.
        int answer;
        bool expected;
    } cases[] = {
        {kOk, 0, false},
        {kOk, I_RJMessageBox::COUNTDOWN_ENDED, false},
        {kYesNo, 0, true},
        {kYesNo, 1, false},
        {kYesNo, I_RJMessageBox::CLOSED, false},
        {kYesNoAuto, 0, true},
        {kYesNoAuto, I_RJMessageBox::COUNTDOWN_ENDED, true},
        {kYesNoAuto, 1, false},
        {kYesNoAuto, I_RJMessageBox::CLOSED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 answered %2").arg(c.box.name).arg(c.answer).toStdString());
        box.runs.clear();
        box.answer = c.answer;
        // The same box opens in several cases, so its log line is searched only from here on; an
        // earlier case's line must not count.
        const qsizetype logged = log->Lines().size();
        EXPECT_EQ(c.box.open(*behavior, QStringLiteral("Le texte")), c.expected);
        ASSERT_EQ(box.runs.size(), 1);
        const FakeMessageBox::Run& run = box.runs.first();
        EXPECT_EQ(run.countdown, c.box.countdown);
        EXPECT_EQ(run.prefix, QString::fromUtf8(c.box.prefix));
        EXPECT_EQ(run.seconds, c.box.seconds);
        EXPECT_EQ(run.buttons, c.box.buttons);
        // Each button is 40 wide: a yes/no box expects {40, 40}, and PopupOk {40}.
        EXPECT_EQ(run.widths, QList<int>(c.box.buttons.size(), 40));
        EXPECT_EQ(run.text, "Le texte");
        EXPECT_EQ(run.picture, c.box.picture);
        EXPECT_TRUE(log->Lines().mid(logged).contains(QStringLiteral("C_RJBehavior::%1()").arg(c.box.name)));
        EXPECT_FALSE(behavior->IsBoxOpen());
    }
}

TEST_F(BehaviorTest, ASecondBoxIsRefusedWhileOneIsOpenAndALaterOneWorks)
{
    // Runs while the first box is still open, inside the PopupYesNo call below.
    box.scripts.push_back([&] {
        EXPECT_TRUE(behavior->IsBoxOpen());
        for (const Box* second : {&kOk, &kYesNo, &kYesNoAuto}) {
            // A second box that got through would be answered with button 0, so the yes/no kinds
            // would return true and be noticed.
            box.answer = 0;
            EXPECT_FALSE(second->open(*behavior, QStringLiteral("Second")));
            // For PopupOk this entry is the real evidence of refusal, as its wrapper returns false
            // in any case.
            EXPECT_TRUE(HasEntry(*log, 2, QStringLiteral("C_RJBehavior::%1() > refused: a box is already open")
                                              .arg(second->name)));
        }
        EXPECT_FALSE(behavior->Lock());
        EXPECT_EQ(box.runs.size(), 1);
        // Button 1 is "Non", hence the false expected from the first call.
        box.Answer(1);
    });
    EXPECT_FALSE(behavior->PopupYesNo(QStringLiteral("First")));
    EXPECT_FALSE(behavior->IsBoxOpen());

    box.answer = 0;
    EXPECT_TRUE(behavior->PopupYesNo(QStringLiteral("Later")));
    EXPECT_EQ(box.runs.size(), 2);
    EXPECT_EQ(box.runs.last().text, "Later");
}

TEST_F(BehaviorTest, WithoutAMessageBoxEveryBoxIsRefused)
{
    behavior->SetMessageBox(nullptr);
    // With a yes prepared, a false result can come only from the refusal, not from the fake's
    // answer.
    box.answer = 0;
    for (const Box* b : {&kOk, &kYesNo, &kYesNoAuto}) {
        EXPECT_FALSE(b->open(*behavior, QStringLiteral("Texte")));
        EXPECT_TRUE(HasEntry(*log, 1, QStringLiteral("-Error-C_RJBehavior::%1() > no message box").arg(b->name)));
        EXPECT_FALSE(behavior->IsBoxOpen());
    }
    EXPECT_TRUE(box.runs.isEmpty());
}

TEST_F(BehaviorTest, PopupOkLeavesTheIconIdle)
{
    WriteAll(GetAppCenter()->GetUserDataPath() + "dossiers.txt", "RJ\x01\x01x");
    C_RJSystray* tray = gui->GetTray();
    // Three different starting states must all end at 0, so the result does not depend on where
    // the icon was.
    for (int before : {4, 2, 5}) {
        tray->SetState(before);
        behavior->PopupOk(QStringLiteral("Fini"));
        EXPECT_EQ(tray->GetState(), 0) << before;
    }

    // A refused box changes nothing.
    tray->SetState(4);
    box.scripts.push_back([&] {
        behavior->PopupOk(QStringLiteral("Second"));
        EXPECT_EQ(tray->GetState(), 4);
        box.Answer(0);
    });
    EXPECT_TRUE(behavior->PopupYesNo(QStringLiteral("Premier")));
    // PopupYesNo leaves the icon's state alone as well; going back to idle belongs to a completed
    // PopupOk.
    EXPECT_EQ(tray->GetState(), 4);
}
