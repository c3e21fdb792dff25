// The footer's status and progress display: shortening, the progress
// records, their coalescing into one write per interval and the auto-clear.
#include "LookFixture.h"

#include "base/Utils.h"
#include "gui/kit/Label.h"
#include "gui/Systray.h"
#include "gui/kit/TextShortening.h"
#include "support/FakeClock.h"

#include <QFontMetrics>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The shortening as written: try each candidate in turn.
QString PlainLoop(const QString& text, const std::function<bool(const QString&)>& fits)
{
    QString shown = text;
    // Starts at half the length less 2 and goes down in steps of 2, so the first candidate that
    // fits wins. A text of 233 characters tries 114, 112 and so on to 0. With 3 characters the
    // start is 1 - 2 = -1, so the loop does not run and the text comes back whole even if it is
    // too wide. When nothing fits, the last candidate is returned.
    for (int n = int(text.size()) / 2 - 2; !fits(shown) && n >= 0; n -= 2)
        shown = MiddleCandidate(text, n);
    return shown;
}

// Always 233 characters: 22 for the start, six folders of 33 each, which reach 220 and end the
// loop, and 13 for the file name. The folder numbers keep the repeated parts apart.
QString LongPath()
{
    QString path = "/home/claire/Documents";
    for (int i = 0; path.size() < 220; ++i)
        path += QStringLiteral("/dossier %1 des photos de vacances").arg(i);
    return path + "/IMG_2041.jpg";
}

// A text of 'a's and 'i's exactly that wide in the font, or "" when none is.
QString TextOfWidth(const QFontMetrics& metrics, int width)
{
    // Tries a growing number of 'i's behind each number of 'a's. The two letters usually differ in
    // width, so their mixtures reach widths that one letter alone would miss.
    for (int a = 0; a < 120; ++a) {
        for (int i = 0; i < 200; ++i) {
            const QString text = QString(a, 'a') + QString(i, 'i');
            const int w = metrics.horizontalAdvance(text);
            if (w == width)
                return text;
            // More 'i's only make the text wider, so the search goes on with one more 'a'.
            if (w > width)
                break;
        }
    }
    // The caller must check for the empty text, as a font may have no mixture of that width.
    return {};
}

// What the footer shows, for comparing two runs.
QStringList Snapshot(C_Panel_Footer* f, C_RJSystray* tray)
{
    QStringList state;
    // The casts give the list a single element type, which the loop over a braced list needs.
    // isHidden reads the label's own flag, so the result does not depend on whether the window
    // itself is shown.
    for (QLabel* label : {static_cast<QLabel*>(f->StatusLine1()), static_cast<QLabel*>(f->StatusLine2()),
                          static_cast<QLabel*>(f->CurrentFileLabel()), static_cast<QLabel*>(f->DetailLabel()),
                          static_cast<QLabel*>(f->PercentLabel()), static_cast<QLabel*>(f->FileCountBarText()),
                          static_cast<QLabel*>(f->VolumeBarText())})
        state << label->text() << QString::number(label->isHidden());
    // The detail text stands right of the current file, so its position depends on that label's
    // width. Both are recorded to catch a layout left over from an earlier record.
    state << QString::number(f->DetailLabel()->x()) << QString::number(f->CurrentFileLabel()->width());
    for (QProgressBar* bar : {f->FileCountBar(), f->VolumeBar()})
        state << QStringLiteral("%1/%2 %3").arg(bar->value()).arg(bar->maximum()).arg(bar->isHidden());
    state << tray->toolTip();
    return state;
}

// Percent and second text keep their defaults, so the record leaves those two parts of the display
// as they are.
C_RJProgressInfo FileRecord(const QString& name, quint32 number, quint32 count, quint64 done, quint64 item,
                            quint64 total)
{
    C_RJProgressInfo info;
    info.text = name;
    info.itemNumber = number;
    info.itemCount = count;
    info.sizeDone = done;
    info.itemSize = item;
    info.sizeTotal = total;
    return info;
}

// Carries nothing but the percent. The name, the counts and the sizes shown must then come from
// the records before it.
C_RJProgressInfo PercentRecord(quint16 percent)
{
    C_RJProgressInfo info;
    info.percent = percent;
    return info;
}

} // namespace

class FooterTest : public LookTest {
protected:
    // Called by each test itself and not by the set-up, so that a test can prepare something
    // first, as the auto-clear test does with its clock.
    void Start()
    {
        LookTest::Start();
        display = look->FooterDisplay();
        // With interval 0 each record is written at once, so the tests can read the labels right
        // after a call. The coalescing test sets its own interval.
        display->SetInterval(0);
    }
    C_RJFooterDisplay* display = nullptr;
};

TEST_F(FooterTest, ShorteningShowsWhatThePlainLoopShows)
{
    Start();
    C_RJLabel* line2 = footer->StatusLine2();
    C_RJLabel* file = footer->CurrentFileLabel();
    // Measured with the labels' own fonts, as the expected texts must be cut by the same widths as
    // the shown ones.
    const QFontMetrics lineFont(line2->font());
    const QFontMetrics fileFont(file->font());
    const QString exactly376 = TextOfWidth(fileFont, C_RJFooterDisplay::kCurrentFileLimit);
    ASSERT_FALSE(exactly376.isEmpty());
    // Each emoji takes two UTF-16 units, so a cut by units could fall inside one and leave half a
    // character.
    const QString emoji = "xy" + QString("😀").repeated(150);
    struct Case {
        const char* name;
        QString text;
        int labelWidth; // status line 2 only; 0 keeps its own
    };
    const Case cases[] = {
        {"fitting", "Sauvegarde terminée", 0},
        {"long path", LongPath(), 0},
        {"three characters", "abc", 5},
        {"exactly 376 px", exactly376, 0},
        {"exactly the label's width", LongPath().left(60), lineFont.horizontalAdvance(LongPath().left(60))},
        {"emoji at the cut", emoji, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with 0 goes back to 335, so the 5 pixels of "three characters" do not carry over
        // to the next case.
        line2->resize(c.labelWidth ? c.labelWidth : 335, line2->height());
        // Read back instead of taken from the table, because a widget's size limits can change the
        // size asked for.
        const int width = line2->width();
        look->SetStatus("Sauvegarde", c.text, false);
        look->FlushFooter();
        const QString expectedLine = PlainLoop(
            c.text, [&](const QString& t) { return lineFont.horizontalAdvance(t) <= width; });
        EXPECT_EQ(line2->text(), expectedLine);

        C_RJProgressInfo info;
        info.text = c.text;
        look->ShowProgress(info);
        look->FlushFooter();
        const QString expectedFile = PlainLoop(c.text, [&](const QString& t) {
            return fileFont.horizontalAdvance(t) < C_RJFooterDisplay::kCurrentFileLimit;
        });
        EXPECT_EQ(file->text(), expectedFile);
        // Half of a surrogate pair would make the text invalid UTF-16, so this catches a cut
        // through an emoji.
        EXPECT_TRUE(QStringView(file->text()).isValidUtf16());
        EXPECT_TRUE(QStringView(line2->text()).isValidUtf16());
    }
    // Checks the test's own premise: at exactly 376 pixels the text really gets shortened, so that
    // case does reach the limit.
    EXPECT_NE(PlainLoop(exactly376, [&](const QString& t) { return fileFont.horizontalAdvance(t) < 376; }),
              exactly376)
        << "376 pixels is too wide";
    line2->resize(335, line2->height());
}

TEST(TextShortening, AGuessChangesOnlyWhereTheSearchStarts)
{
    const QString path = LongPath();
    // Counts 7 for each character and needs no font. The path's 233 characters take 1631, so it
    // fits whole in 5000 and has to be cut for 1500.
    const auto fits = [](int width) { return [width](const QString& t) { return t.size() * 7 <= width; }; };
    for (int width : {0, 30, 300, 900, 1500, 5000}) {
        const QString plain = PlainLoop(path, fits(width));
        // The plain loop tries 114, 112 and so on to 0 for this path. The guesses lie on that row,
        // between its steps (1 and 7), above it (500) and below it (-1), and must all lead to the
        // same text.
        for (int guess : {-1, 0, 1, 7, 50, 108, 500})
            EXPECT_EQ(ShortenMiddle(path, fits(width), guess), plain) << "width " << width << " guess " << guess;
    }
}

TEST_F(FooterTest, ProgressRecordsFillTheBarsAndTexts)
{
    Start();
    C_RJSystray* tray = gui->GetTray();
    const C_RJDisplayLabels& labels = gui->GetDisplayLabels();

    // A percent before any count works on the footer's zero sizes.
    look->ShowFooterProgress(true);
    look->ShowProgress(PercentRecord(40));
    EXPECT_EQ(footer->PercentLabel()->text(), "40%");
    // With a total of 0 there is no share to compute, so the bar stays at 0 while the percent
    // label still changes.
    EXPECT_EQ(footer->VolumeBar()->value(), 0);
    EXPECT_EQ(footer->VolumeBarText()->text(), FormatByteSizePair(0, 0, labels));

    struct Step {
        const char* name;
        C_RJProgressInfo info;
        QString file;
        QString counts;
        int fileBar;
        int volumeBar;
        QString volumeText;
        QString percent;
    };
    // The steps build on each other. The percent counts within the current file: 300000 done plus
    // 40% of 50000 is 320000, or 32 of 100 on the bar. A total of 0 leaves the bar at 32, sizes
    // not given keep the 5 and 0 shown before, and 3000 of 1000 stops at 100. File records do not
    // touch the percent label, so "40%" stays until the next percent record.
    const Step steps[] = {
        {"current file", FileRecord("de photo.jpg", 3, 10, 300000, 50000, 1000000), "de photo.jpg", "3 / 10", 3,
         30, FormatByteSizePair(300000, 1000000, labels), "40%"},
        {"percent after it", PercentRecord(40), "de photo.jpg", "3 / 10", 3, 32,
         FormatByteSizePair(320000, 1000000, labels), "40%"},
        {"total 0", FileRecord("de vide.txt", 4, 10, 5, 0, 0), "de vide.txt", "4 / 10", 4, 32,
         FormatByteSizePair(5, 0, labels), "40%"},
        {"percent on total 0", PercentRecord(50), "de vide.txt", "4 / 10", 4, 32, FormatByteSizePair(5, 0, labels),
         "50%"},
        {"sizes not given", FileRecord("de b.txt", 5, 10, C_RJProgressInfo::kNoSize, 1, C_RJProgressInfo::kNoSize),
         "de b.txt", "5 / 10", 5, 32, FormatByteSizePair(5, 0, labels), "50%"},
        {"done above total", FileRecord("de c.txt", 6, 10, 3000, 1, 1000), "de c.txt", "6 / 10", 6, 100,
         FormatByteSizePair(3000, 1000, labels), "50%"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        look->ShowProgress(s.info);
        EXPECT_EQ(footer->CurrentFileLabel()->text(), s.file);
        EXPECT_EQ(footer->FileCountBarText()->text(), s.counts);
        EXPECT_EQ(footer->FileCountBar()->value(), s.fileBar);
        EXPECT_EQ(footer->FileCountBar()->maximum(), 10);
        EXPECT_EQ(footer->VolumeBar()->value(), s.volumeBar);
        EXPECT_EQ(footer->VolumeBarText()->text(), s.volumeText);
        EXPECT_EQ(footer->PercentLabel()->text(), s.percent);
        EXPECT_EQ(tray->toolTip(), "Fichier " + s.counts);
    }

    // A record with a second text puts it right of the current file.
    C_RJProgressInfo detail;
    detail.text2 = "(2 Mo)";
    look->ShowProgress(detail);
    EXPECT_EQ(footer->DetailLabel()->text(), "(2 Mo)");
    // The detail starts 6 pixels after the end of the current file's label, so it moves with the
    // width of the name.
    EXPECT_EQ(footer->DetailLabel()->pos(),
              QPoint(footer->CurrentFileLabel()->x() + footer->CurrentFileLabel()->width() + 6, 40));

    // An empty record hides the shown display and empties it; hidden, it does nothing.
    look->ShowProgress(C_RJProgressInfo{});
    EXPECT_TRUE(footer->FileCountCaption()->isHidden());
    EXPECT_TRUE(footer->VolumeBar()->isHidden());
    EXPECT_EQ(footer->VolumeBar()->value(), 0);
    EXPECT_EQ(footer->CurrentFileLabel()->text(), "");
    EXPECT_EQ(footer->PercentLabel()->text(), "");
    // Written straight to the label, so that any write by the second empty record would show as a
    // lost text.
    footer->StatusLine1()->setText("kept");
    look->ShowProgress(C_RJProgressInfo{});
    EXPECT_TRUE(footer->FileCountCaption()->isHidden());
    EXPECT_EQ(footer->StatusLine1()->text(), "kept");
}

TEST_F(FooterTest, CoalescedRecordsEndWhereOneWritePerRecordEnds)
{
    Start();
    C_RJSystray* tray = gui->GetTray();
    // Plays the same records at the given interval and returns what the footer shows at the end.
    // Hiding the display and emptying the status afterwards lets the second run start like the
    // first.
    const auto run = [&](int interval) {
        display->SetInterval(interval);
        look->ShowFooterProgress(true);
        look->SetStatus("Sauvegarde en cours", LongPath(), true);
        look->ShowProgress(FileRecord("de a.txt", 1, 4, 10, 5, 100));
        C_RJProgressInfo detail;
        detail.text2 = "(1/2)";
        look->ShowProgress(detail);
        // The long name changes the width of the file label between the two details, so the second
        // one has to end up at the new place in both runs.
        look->ShowProgress(FileRecord("de " + LongPath(), 2, 4, 20, 50, 100));
        look->ShowProgress(PercentRecord(60));
        detail.text2 = "(2/2)";
        look->ShowProgress(detail);
        look->SetStatus("Sauvegarde", "presque finie", true);
        look->FlushFooter();
        const QStringList state = Snapshot(footer, tray);
        look->ShowFooterProgress(false);
        look->SetStatus("", "", false);
        look->FlushFooter();
        return state;
    };
    const QStringList eachRecord = run(0);
    // Read between the two runs, so that the difference below counts the coalesced run alone.
    const int flushes = display->FlushCount();
    const QStringList coalesced = run(C_RJFooterDisplay::kDefaultIntervalMs);
    EXPECT_EQ(coalesced, eachRecord);
    EXPECT_LE(display->FlushCount() - flushes, 3) << "the explicit flushes only";

    // Ten thousand records in one interval reach the widgets and the tray once.
    tray->show();
    // Forgets the calls made by showing the icon; the tip read next is the starting point for
    // counting changes.
    recorder.calls.clear();
    QString tip = tray->toolTip();
    const int before = display->FlushCount();
    for (quint32 i = 1; i <= 10000; ++i)
        look->ShowProgress(FileRecord("de fichier.txt", i, 10000, i, 1, 10000));
    // The loop above does not return to the event loop, so a write here could only have come from
    // a record itself.
    EXPECT_EQ(display->FlushCount(), before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return display->FlushCount() > before; }, 5000));
    EXPECT_EQ(display->FlushCount(), before + 1);
    EXPECT_EQ(footer->FileCountBarText()->text(), "10000 / 10000");
    // The icon's animation frames send the tip again unchanged: count the changes.
    int tips = 0;
    for (const TrayCall& call : recorder.calls) {
        // A tip counts when a "Modify" call brings another text than the call before it. With the
        // tips A, B, B after a start at A, that makes one change.
        tips += call.op == "Modify" && call.tip != tip ? 1 : 0;
        tip = call.tip;
    }
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(tip, "Fichier 10000 / 10000");
}

TEST_F(FooterTest, AutoClearEmptiesTheStatusLinesTenSecondsAfterTheLastStatus)
{
    // Created before Start, so that the fake time already holds while the footer is set up.
    FakeClock clock;
    Start();
    int ticks = 0;
    // Runs at each tick and writes a waiting status first, so the labels are up to date when the
    // test reads them. The count tells the test that a tick has come.
    footer->SetBeforeTick([&] {
        look->FlushFooter();
        ++ticks;
    });
    // The timer ticks each real millisecond, while the age of a status is moved by the fake clock.
    // Ten seconds therefore pass without waiting.
    footer->SetTickInterval(1);
    // Runs the next tick of the footer's timer.
    const auto tick = [&] {
        const int seen = ticks;
        // A fatal failure leaves only this lambda, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > seen; }, 5000));
    };
    const auto shown = [&] { return footer->StatusLine1()->text() + "|" + footer->StatusLine2()->text(); };

    look->SetStatus("Sauvegarde", "terminée", true);
    // One millisecond short of the limit the text must stay; the single one added next makes 10000
    // and empties both lines.
    clock.Advance(9999);
    tick();
    EXPECT_EQ(shown(), "Sauvegarde|terminée");
    clock.Advance(1);
    tick();
    EXPECT_EQ(shown(), "|") << "emptied at the first tick past 9999 ms";

    // The last argument is false, so this text stays even after twice the time.
    look->SetStatus("Sauvegarde", "gardée", false);
    clock.Advance(20000);
    tick();
    EXPECT_EQ(shown(), "Sauvegarde|gardée");

    // The second status comes at 9000. At 14000 it is 5000 old and stays, although the first would
    // have expired by then. At 19000 it is 10000 old and goes. The age therefore counts from the
    // call that set it, not from the tick at 14000 that wrote it.
    look->SetStatus("Sauvegarde", "première", true);
    clock.Advance(9000);
    look->SetStatus("Sauvegarde", "seconde", true);
    clock.Advance(5000);
    tick();
    EXPECT_EQ(shown(), "Sauvegarde|seconde") << "a new status restarts the time";
    clock.Advance(5000);
    tick();
    EXPECT_EQ(shown(), "|");
}
