/*
 * Checks the home page against a window running in process: the places and texts of its widgets,
 * the storage figures, and what its web view agrees to show, load or open. The storage tests put
 * sizes into the core's settings, refresh, and read the text and gauge back. The view tests write
 * pages and pictures into the news folder of the user's data and navigate to them. Drawing matters
 * there, because pictures and scroll bars come into play when the page is laid out, so several
 * tests grab the window before they check. The last test listens on a local port to learn whether
 * the view asked for anything.
 */
#include "ReactionsFixture.h"

#include "base/Utils.h"
#include "gui/kit/Label.h"
#include "gui/pages/PanHomeFreeSpace.h"
#include "gui/pages/PanHomeInfo.h"
#include "support/PumpUntil.h"
#include "support/RecordingShell.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <solvanta_build_settings.h>

using HomePageTest = ReactionsTest;

TEST_F(HomePageTest, WidgetsStandWhereTheLayoutPutsThem)
{
    C_Panel_Content_PanHome_HtmlPan_QUELTA* html = home->HtmlPan();
    C_Panel_Content_PanHome_FreeSpacePan_QUELTA* space = html->FreeSpacePan();
    struct Case {
        const char* name;
        QWidget* widget;
        QRect rect;
    };
    // Positions are relative to each widget's parent. The storage pane ends at 2 + 120 = 122,
    // where the browser frame begins, and the frame ends at 122 + 330 = 452, the height of the web
    // pane.
    const Case cases[] = {
        {"home menu", home->MenuPan(), {12, 7, 240, 452}},
        {"web pane", html, {260, 7, 480, 452}},
        {"information box", home->MenuPan()->InfoPan(), {0, 0, 240, 210}},
        {"support text", home->MenuPan()->InfoPan()->TextLabel(), {10, 10, 230, 166}},
        {"manual-backup box", manual, {0, 200, 240, 180}},
        {"description", manual->DescriptionLabel(), {10, 27, 230, 40}},
        {"start button", manual->StartButton(), {45, 80, 150, 21}},
        {"stop button", manual->StopButton(), {45, 80, 150, 21}},
        {"switch-off box", manual->SwitchOffBox(), {17, 119, 200, 30}},
        {"storage pane", space, {2, 2, 476, 120}},
        {"browser frame", html->BrowserFrame(), {1, 122, 478, 330}},
        {"browser", view, {-2, -2, 500, 454}},
        {"space caption", space->SpaceCaption(), {18, 10, 125, 16}},
        {"space icon", space->SpaceIcon(), {30, 25, 20, 20}},
        {"space value", space->SpaceValue(), {50, 25, 430, 20}},
        {"operation caption", space->OperationCaption(), {18, 50, 125, 16}},
        {"operation icon", space->OperationIcon(), {30, 65, 20, 20}},
        {"operation value", space->OperationValue(), {50, 65, 430, 20}},
        {"gauge", space->Gauge(), {150, 10, 300, 15}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
    // The view is larger than its frame, 500 by 454 against 478 by 330, and starts at (-2, -2), so
    // the frame cuts off its edges. The viewport's offset of 2 cancels that -2 and puts the page
    // at the frame's corner.
    EXPECT_EQ(view->parentWidget(), html->BrowserFrame());
    // The page stays inside what the frame shows of the view.
    EXPECT_EQ(view->viewport()->geometry(), QRect(2, 2, 478, 330));
    // The start and stop buttons occupy the same rectangle, so one of them has to be hidden.
    EXPECT_TRUE(manual->StopButton()->isHidden());
    EXPECT_FALSE(manual->SwitchOffBox()->isChecked());
    EXPECT_EQ(manual->SwitchOffBox()->text(), "Éteindre mon ordinateur\naprès la sauvegarde.");
    EXPECT_EQ(manual->StartButton()->text(), "Lancer une sauvegarde");
    EXPECT_EQ(manual->StopButton()->text(), "Arrêter la sauvegarde");
    EXPECT_EQ(manual->TitleLabel()->text(), "Sauvegarde manuelle");
    EXPECT_EQ(home->MenuPan()->InfoPan()->TitleLabel()->text(), "Support Technique");
    EXPECT_EQ(space->OperationCaption()->text(), "Dernière opération : ");
    EXPECT_EQ(space->OperationValue()->textFormat(), Qt::PlainText);
    for (C_RJLabel* icon : {space->SpaceIcon(), space->OperationIcon()})
        EXPECT_EQ(icon->pixmap().size(), QSize(17, 17));
}

TEST_F(HomePageTest, SupportTextCarriesTheOperatorsContact)
{
    QLabel* text = home->MenuPan()->InfoPan()->TextLabel();
    EXPECT_EQ(text->textFormat(), Qt::RichText);
    EXPECT_TRUE(text->wordWrap());
    EXPECT_EQ(
        text->text(),
        QString("Notre support technique reste à votre disposition pour répondre à vos questions et résoudre "
                "vos problèmes éventuels.<br><br><br>Vous pouvez le contacter par courriel ")
            + SOLVANTA_SUPPORT_EMAIL + " ou par téléphone au " + SOLVANTA_SUPPORT_PHONE
            + " du lundi au vendredi, de 9h à 12h30 et de 14h à 18h");
    // Looks at the build setting itself and not at the label: a build whose phone text lacks the
    // euro sign fails here.
    EXPECT_TRUE(QString(SOLVANTA_SUPPORT_PHONE).contains("€"));
}

TEST_F(HomePageTest, StorageShowsTheSpaceLeftAndTheGauge)
{
    C_Panel_Content_PanHome_FreeSpacePan_QUELTA* space = home->HtmlPan()->FreeSpacePan();
    C_RJConfigFile& store = gui->GetCoreStore();
    const QString unlimited = "Vous disposez d'un espace de stockage illimité";
    // Formats the amount with the function and labels of the program, so the expected text follows
    // their units and wording.
    auto left = [&](qint64 bytes) {
        return "Il vous reste " + FormatByteSize(bytes, gui->GetDisplayLabels())
               + " pour vos prochaines sauvegardes";
    };
    // Sizes are kept as the text found in the settings, which lets the table hold malformed ones.
    // A maximum of 0 or -1 means unlimited and hides the gauge; otherwise the gauge is the share
    // used, so 250 of 1000 gives 25 and leaves 750.
    struct Case {
        const char* used;
        const char* maximum;
        bool result;
        QString text; // the space value after the refresh
        int gauge;    // -1: hidden
    };
    // In order: each row starts from what the one before it left.
    const Case cases[] = {
        {"0", "0", true, unlimited, -1},
        {"500", "1000", true, left(500), 50},
        {"10", "-1", true, unlimited, -1},
        {"250", "1000", true, left(750), 25}, // limited after unlimited: shown
        {"1500", "1000", true, "Il vous reste 0 o pour vos prochaines sauvegardes", 100},
        {"", "1000", false, "Il vous reste 0 o pour vos prochaines sauvegardes", 100},
        {"12a", "1000", false, "Il vous reste 0 o pour vos prochaines sauvegardes", 100},
        {"5", "1 000", false, "Il vous reste 0 o pour vos prochaines sauvegardes", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.used) + " / " + c.maximum);
        store.Set("usedsize", c.used);
        store.Set("maxsize", c.maximum);
        // With 1500 used of 1000 the space left stops at 0 and the gauge at 100. The three rows
        // after it hold an empty size, "12a" and "1 000": Refresh() returns false for them, and
        // the text and gauge stay as the 1500 row left them.
        EXPECT_EQ(home->Refresh(), c.result);
        EXPECT_EQ(space->SpaceValue()->text(), c.text);
        EXPECT_EQ(space->Gauge()->isHidden(), c.gauge < 0);
        if (c.gauge >= 0)
            EXPECT_EQ(space->Gauge()->value(), c.gauge);
    }
    // The settings come back from disk: the look refreshes the page with them.
    gui->GetCoreStore().Set("usedsize", "500");
    gui->GetCoreStore().Set("maxsize", "1000");
    // Fills in the form's settings as well, so that the result of RefreshSettings() below turns on
    // the sizes alone.
    SetWellFormedFormSettings(gui->GetCoreStore());
    // RefreshSettings() works from the file on disk, so the values have to be saved before it is
    // called.
    ASSERT_TRUE(gui->GetCoreStore().Save(true));
    EXPECT_TRUE(look->RefreshSettings());
    EXPECT_EQ(space->Gauge()->value(), 50);
    gui->GetCoreStore().Set("usedsize", "12a");
    ASSERT_TRUE(gui->GetCoreStore().Save(true));
    // One malformed size makes the whole refresh return false, while the gauge keeps the 50 of the
    // last good values.
    EXPECT_FALSE(look->RefreshSettings());
    EXPECT_EQ(space->Gauge()->value(), 50);
    states->SetState(C_RJStateManager::STATE_HOME, true); // the page in view
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "home-idle-news"));
}

TEST_F(HomePageTest, ViewShowsOnlyFilesOfTheNewsAndProgramFolders)
{
    EXPECT_EQ(view->source().toLocalFile(), NewsPage());
    EXPECT_TRUE(view->toPlainText().contains("Nouvelles"));
    WriteAll(env.Path("outside.html"), "<p>dehors</p>");
    WriteAll(UserData() + "news/img.png",
             ReadAll(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/service/demo-news/img/sauvegarde.png"));
    // The link's own path is inside the news folder but its target is not, so a check of the path
    // as written would let it through; the target has to be looked at.
    QFile::link(env.Path("outside.html"), UserData() + "news/link.html");
    // The refused paths cover a missing file, a file outside, the link, a path that climbs out
    // with "..", and an empty name. A refusal returns false and leaves the current page in place.
    for (const QString& refused :
         {UserData() + "news/missing.html", env.Path("outside.html"), UserData() + "news/link.html",
          UserData() + "news/../../../outside.html", QString()}) {
        EXPECT_FALSE(view->Navigate(refused)) << refused.toStdString();
        EXPECT_EQ(view->source().toLocalFile(), NewsPage());
    }
    // Resources: a picture of the news folder, nothing outside it.
    EXPECT_TRUE(view->loadResource(QTextDocument::ImageResource, QUrl("img.png")).isValid());
    // Resources go by the same boundary as pages, for relative names, the link, and file, http and
    // qrc addresses. A refused one comes back as an invalid QVariant.
    for (const QString& name :
         QStringList{"../../../outside.html", "link.html", "file://" + env.Path("outside.html"),
                     "http://127.0.0.1:9/x.png", "qrc:/translation.qm"})
        EXPECT_FALSE(view->loadResource(QTextDocument::HtmlResource, QUrl(name)).isValid()) << name.toStdString();
    // Shows the other side of the rule: a page of the program folder is accepted although it is
    // not among the news.
    EXPECT_TRUE(view->Navigate(OfflinePage()));
}

// The core writes the page before it fetches the page's pictures, and the
// network state may show it in between: the page shown again once the
// pictures are there shows them.
TEST_F(HomePageTest, PageShownAgainShowsThePicturesThatCameMeanwhile)
{
    // The picture named here does not exist yet, so the first drawing of the page has to do
    // without it.
    WriteAll(NewsPage(), "<html><body><img src=\"img/late.png\"></body></html>");
    ASSERT_TRUE(view->Navigate(NewsPage()));
    states->SetState(C_RJStateManager::STATE_HOME, true);
    gui->show();
    (void)gui->grab(); // lays out and draws the page without its picture
    QImage picture(60, 60, QImage::Format_RGB32);
    // Plain red at 60 by 60, with no size given in the page, lets the pixels be counted exactly
    // after drawing.
    picture.fill(Qt::red);
    QDir().mkpath(UserData() + "news/img");
    ASSERT_TRUE(picture.save(UserData() + "news/img/late.png"));
    // The address is the one already shown. Navigate() still has to load the page afresh, or the
    // drawing without the picture would remain.
    ASSERT_TRUE(view->Navigate(NewsPage()));
    const QImage shown = view->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
    }
    // 3600 red pixels mean that the picture is there, whole and unscaled.
    EXPECT_EQ(red, 60 * 60);
}

// A page longer than the frame keeps the frame's whole width: no scroll bar
// takes a strip of it.
TEST_F(HomePageTest, LongPageFillsTheFrame)
{
    WriteAll(NewsPage(), "<html><body>" + QByteArray("<p>Une ligne des nouvelles de la semaine</p>").repeated(60)
                             + "</body></html>");
    ASSERT_TRUE(view->Navigate(NewsPage()));
    states->SetState(C_RJStateManager::STATE_HOME, true);
    gui->show();
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "home-long-news"));
    EXPECT_EQ(view->viewport()->geometry(), QRect(2, 2, 478, 330));
    // Proves that the 60 paragraphs really exceed the frame's height of 330; with a shorter page
    // the viewport check above would say nothing about scroll bars.
    EXPECT_GT(view->document()->size().height(), 330);
}

TEST_F(HomePageTest, LinksGoToTheBrowserOnlyForWebAddresses)
{
    // Has to exist before the links are followed: it notes the addresses handed to the system's
    // browser.
    RecordingShell shell;
    for (const char* link : {"https://www.example.com/aide", "http://example.com/", "file:///etc/passwd",
                             "javascript:alert(1)", "../../outside.html", "news/other.html"})
        emit view->anchorClicked(QUrl(link));
    // Of the six links, the https and http ones are passed on, in order. The file, javascript and
    // relative ones are dropped, and the check below shows that they do not change the page
    // either.
    EXPECT_EQ(shell.opened, (QStringList{"https://www.example.com/aide", "http://example.com/"}));
    EXPECT_EQ(view->source().toLocalFile(), NewsPage());
}

TEST_F(HomePageTest, RemotePicturesOfAPageAreNeverFetched)
{
    const QString out = env.Path("captured");
    const QString portFile = env.Path("port");
    QProcess server;
    server.start("python3", {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/tools/capture_server.py",
                             "--out", out, "--port-file", portFile});
    ASSERT_TRUE(server.waitForStarted());
    // The server is ready once its port file has content; reading it sooner could give an empty
    // port.
    ASSERT_TRUE(PumpUntil([&] { return QFileInfo(portFile).size() > 0; }));
    const QString port = QString::fromLatin1(ReadAll(portFile)).trimmed();
    // Refers to the server in two ways, by an image and by a style sheet, so that either kind of
    // request would be caught.
    WriteAll(UserData() + "news/remote.html", ("<p>Image distante</p><img src=\"http://127.0.0.1:" + port
                                               + "/remote.png\">"
                                                 "<link rel=\"stylesheet\" href=\"http://127.0.0.1:"
                                               + port + "/style.css\">")
                                                  .toUtf8());
    ASSERT_TRUE(view->Navigate(UserData() + "news/remote.html"));
    gui->show();
    (void)gui->grab(); // lays out and draws the page with its pictures
    // Gives a request started by the drawing a turn of the event loop in which to go out ahead of
    // the marker.
    QCoreApplication::processEvents();
    // The server keeps the first request it gets: ours, when the view sent none.
    QTcpSocket marker;
    marker.connectToHost("127.0.0.1", port.toUShort());
    ASSERT_TRUE(marker.waitForConnected(10000));
    // Without this request the server would wait on when the view behaves; with it, the captured
    // file always has a first request to compare.
    marker.write("GET /marker HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(marker.waitForBytesWritten(10000));
    // The server ends after its one request, so waiting for that makes the captured file complete
    // before it is read.
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_TRUE(ReadAll(out).startsWith("GET /marker ")) << ReadAll(out).toStdString();
}
