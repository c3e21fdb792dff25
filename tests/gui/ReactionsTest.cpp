/*
 * Sends core commands to the GUI and checks what the user would see and what goes back to the
 * core. A test usually sends one command, then reads the state manager, the tray icon, the footer,
 * the web view and the notice boxes; message boxes are recorded by a fake that answers with a
 * preset value. Footer texts are read after a flush of the footer. State carries over within a
 * test, so many steps first set the icon, the page or the state to a value the command has to
 * change or leave alone.
 */
#include "ReactionsFixture.h"

#include "base/Shortcuts.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/RaiseBox.h"
#include "gui/kit/Label.h"
#include "support/FrameTool.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace {

// What one notice shows, from the label of the box it took.
QString RaisedNotice(const QList<int>& hiddenBefore)
{
    // The notice went to a box that was hidden before the command and is not now; boxes still up
    // from earlier notices are not in the list. An index outside the pool gives null and is passed
    // over.
    for (int index : hiddenBefore) {
        C_RJRaiseBox* box = C_RJRaiseBox::Pool().value(index);
        if (box && box->State() != C_RJRaiseBox::HIDDEN) {
            const QString markup = box->TextLabel()->text();
            // The text lies between the first opening and the last closing bold tag. Bold tags in
            // the message itself are escaped and cannot be taken for the outer pair. An empty
            // notice gives an empty string, which differs from the result for no notice.
            const int start = markup.indexOf("<b>") + 3;
            return markup.mid(start, markup.lastIndexOf("</b>") - start);
        }
    }
    return "(none raised)";
}

// Taken just before a command, this tells RaisedNotice which boxes may be taken; compared before
// and after, it shows that no notice was raised.
QList<int> HiddenBoxes()
{
    QList<int> hidden;
    const QList<C_RJRaiseBox*> pool = C_RJRaiseBox::Pool();
    for (int i = 0; i < pool.size(); ++i) {
        if (pool[i] && pool[i]->State() == C_RJRaiseBox::HIDDEN)
            hidden << i;
    }
    return hidden;
}

} // namespace

// Follows the relaunch flag through one chain of answers: "Oui" sets it, so later refusals retry
// without asking; a backup that runs clears it; "Non" leaves it clear, so the question returns.
TEST_F(ReactionsTest, BackupAnswersRunTheBackupOrAskOnceToRelaunch)
{
    Send(CMD_BACKUP, {B(true)});
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_BACKING_UP));
    EXPECT_TRUE(manual->StartButton()->isHidden());
    EXPECT_FALSE(manual->StopButton()->isHidden());

    // Refused twice, "Oui" the first time: one question, two retries.
    box.answer = 0;
    Send(CMD_BACKUP, {B(false)});
    Send(CMD_BACKUP, {B(false)});
    ASSERT_EQ(box.runs.size(), 1);
    EXPECT_EQ(box.runs[0].text, "Voulez-vous que cette sauvegarde se relance automatiquement ?");
    EXPECT_EQ(box.runs[0].buttons, (QStringList{"Oui", "Non"}));
    EXPECT_TRUE(box.runs[0].countdown);
    EXPECT_EQ(FrameToolDecodeAll(coreSide.Frames()),
              (QStringList{"id=34 ans=0 code=0 fields=[str:'R']", "id=34 ans=0 code=0 fields=[str:'R']"}));
    EXPECT_FALSE(states->IsOn(C_RJStateManager::STATE_BACKING_UP));
    EXPECT_FALSE(manual->StartButton()->isHidden());
    EXPECT_TRUE(manual->StopButton()->isHidden());
    EXPECT_TRUE(behavior->IsRelaunchSet());

    // A backup that runs clears the flag; "Non" sends nothing and asks again.
    Send(CMD_BACKUP, {B(true)});
    // With the flag gone the next refusal has to ask again, so two refusals answered "Non" bring
    // the count of boxes from 1 to 3.
    EXPECT_FALSE(behavior->IsRelaunchSet());
    // The two retry frames from the first part would otherwise still be there and hide whether
    // "Non" sends something.
    coreSide.Clear();
    box.answer = 1;
    Send(CMD_BACKUP, {B(false)});
    Send(CMD_BACKUP, {B(false)});
    EXPECT_EQ(box.runs.size(), 3);
    EXPECT_TRUE(coreSide.Frames().isEmpty());

    // The countdown running out counts as "Oui".
    box.answer = I_RJMessageBox::COUNTDOWN_ENDED;
    Send(CMD_BACKUP, {B(false)});
    EXPECT_EQ(coreSide.Ids(), QList<quint32>{CMD_CHECK_OK_RETRY});
}

// Each case has a wrong field type, a wrong number of fields, a value without a reaction or an
// unknown id. None may touch the states, the icon, the boxes, the notices, the page or the footer,
// nor send a frame.
TEST_F(ReactionsTest, CommandsWithoutTheirFieldsChangeNothing)
{
    struct Case {
        quint32 id;
        QList<Field> fields;
    };
    const Case cases[] = {
        {CMD_BACKUP, {S("1")}},
        {CMD_BACKUP, {B(false), B(false)}},
        {CMD_BACKUP, {}},
        {CMD_REQUEST_RESTORE, {U32(1)}},
        {CMD_REQUEST_DELETE, {B(true), B(true)}},
        {CMD_SEND_CONFIG, {}},
        {CMD_TEMP_PATH, {}},
        {CMD_NOTICE, {}},
        {CMD_NOTICE, {B(true)}},
        {CMD_BACKUP_FAILED, {}},
        {CMD_BACKUP_FAILED, {U32(22)}},
        {CMD_BACKUP_FAILED, {S("a"), S("b")}},
        {CMD_STATUS, {}},
        {CMD_STATUS, {B(true)}},
        {CMD_STEP, {S("2")}},
        {CMD_CURRENT_FILE, {S("a"), U32(1), U32(2), U64(3), U64(4)}}, // five fields
        {CMD_CURRENT_FILE, {S("a"), U32(1), U32(2), U64(3), U64(4), U32(5)}},
        {CMD_CURRENT_FILE, {S("a")}}, // the core's greeting before a package
        {CMD_PROGRESS, {U32(50)}},
        {CMD_PROGRESS, {U16(50), U16(60)}},
        {CMD_RUNNING, {}}, // the core's greeting
        {CMD_RUNNING, {S("15")}},
        {CMD_RUNNING, {U32(99)}},
        {CMD_NET_STATE, {S("0")}},
        {CMD_NET_STATE, {B(false), B(false)}},
        {CMD_HOME_PAGE, {S(NewsPage()), S(NewsPage())}},
        {CMD_HOME_PAGE, {U32(1)}},
        {CMD_PEER_READY, {B(false)}},
        {CMD_CHECKING, {B(true)}},
        {12345, {B(true)}},
    };
    const QUrl shown = view->source();
    // A known text in the footer makes it visible if a bad command writes there or clears it. It
    // is flushed at once so that it stands before the first case.
    look->SetStatus("avant", "", false);
    look->FlushFooter();
    C_Panel_Footer* footer = look->MainPanel()->Footer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Taken again for each case, so a failure is reported for the command that caused it and
        // not for those after it.
        QList<bool> flags;
        for (int s = 0; s < C_RJStateManager::STATE_COUNT; ++s)
            flags << states->IsOn(s);
        const int trayState = tray->GetState();
        const QList<int> hidden = HiddenBoxes();
        Send(c.id, c.fields);
        // Without this flush a footer change still waiting would go unseen and the checks below
        // would read the old text.
        look->FlushFooter();
        for (int s = 0; s < C_RJStateManager::STATE_COUNT; ++s)
            EXPECT_EQ(states->IsOn(s), flags[s]) << "state " << s;
        EXPECT_EQ(tray->GetState(), trayState);
        EXPECT_TRUE(box.runs.isEmpty());
        EXPECT_TRUE(coreSide.Frames().isEmpty());
        EXPECT_EQ(HiddenBoxes(), hidden);
        EXPECT_EQ(view->source(), shown);
        EXPECT_EQ(footer->StatusLine1()->text(), "avant");
        EXPECT_TRUE(footer->CurrentFileLabel()->text().isEmpty());
        EXPECT_TRUE(footer->PercentLabel()->text().isEmpty());
    }
}

// Both listing requests share one pattern: true opens the page asked for, false returns to the
// data page with a single box.
TEST_F(ReactionsTest, RestoreAndDeleteAnswersOpenTheirPageOrTellTheListingFailed)
{
    struct Case {
        quint32 id;
        int state;
    };
    C_Panel_Footer* footer = look->MainPanel()->Footer();
    for (const Case& c : {Case{CMD_REQUEST_RESTORE, C_RJStateManager::STATE_RESTORE},
                          Case{CMD_REQUEST_DELETE, C_RJStateManager::STATE_DELETE}}) {
        SCOPED_TRACE(c.id);
        // The request starts from the data page, as the user's would, and the states checked below
        // are told apart from it.
        states->SetState(C_RJStateManager::STATE_DATA, true);
        Send(c.id, {B(true)});
        EXPECT_TRUE(states->IsOn(c.state));
        EXPECT_TRUE(box.runs.isEmpty());

        // The listing did not come: back on the data page the request came
        // from, the footer's listing line gone, and a box says so.
        states->SetState(C_RJStateManager::STATE_DATA, true);
        // Step 11 puts the listing text in the footer and sets the working icon, so the failed
        // answer has something to take away.
        Send(CMD_STEP, {U32(11)});
        Send(c.id, {B(false)});
        EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_DATA));
        EXPECT_FALSE(states->IsOn(c.state));
        EXPECT_FALSE(states->IsOn(C_RJStateManager::STATE_HOME));
        look->FlushFooter();
        EXPECT_TRUE(footer->StatusLine1()->text().isEmpty()) << footer->StatusLine1()->text().toStdString();
        EXPECT_NE(tray->GetState(), C_RJSystray::STATE_WORKING);
        ASSERT_EQ(box.runs.size(), 1);
        EXPECT_EQ(box.runs[0].text, "La liste de vos données n'a pas pu être reçue");
        EXPECT_EQ(box.runs[0].buttons, QStringList{"Ok"});
        if (c.id == CMD_REQUEST_RESTORE)
            SaveBoxOverWindow("listing-not-received", box.runs[0]);
        // The next request expects exactly one box of its own.
        box.runs.clear();
    }
}

// The settings and the temporary folder: "saved" only from the core's yes.
TEST_F(ReactionsTest, SettingsAnswerShowsAStatusOrAnErrorBox)
{
    // Both commands are answered alike, so they run through the same checks. A success text with
    // AutoClear on replaces the old status and opens no box.
    for (const quint32 id : {CMD_SEND_CONFIG, CMD_TEMP_PATH}) {
        SCOPED_TRACE(id);
        look->SetStatus("avant", "", false);
        box.runs.clear();
        Send(id, {B(true)});
        look->FlushFooter();
        EXPECT_EQ(look->MainPanel()->Footer()->StatusLine1()->text(),
                  "Votre configuration a bien été enregistrée.");
        EXPECT_TRUE(look->MainPanel()->Footer()->AutoClear());
        EXPECT_TRUE(box.runs.isEmpty());
        look->SetStatus("avant", "", false);
        Send(id, {B(false)});
        // Here a wrong type or one field too many counts as a failure, unlike other commands that
        // ignore such input: the user is told of an error rather than left without an answer.
        // Together with the plain false that makes three boxes, and the status stays "avant".
        Send(id, {S("1")});
        Send(id, {B(false), B(true)});
        look->FlushFooter();
        EXPECT_EQ(look->MainPanel()->Footer()->StatusLine1()->text(), "avant");
        ASSERT_EQ(box.runs.size(), 3);
        for (const FakeMessageBox::Run& run : box.runs)
            EXPECT_EQ(run.text, "Une erreur s'est produite lors de la sauvegarde de votre configuration.");
    }
}

// A number picks a fixed text and a string is shown as sent, with its markup escaped. Fields after
// the number are ignored, and the unknown code 99 still raises a notice, with empty text.
TEST_F(ReactionsTest, NoticesAreRaisedAsPlainText)
{
    struct Case {
        QList<Field> fields;
        QString shown; // as it stands in the box's markup
    };
    const Case cases[] = {
        {{U32(16)}, "Fin de la sauvegarde"},
        {{U32(21), S("ignored")}, "Sauvegarde annulée par l'utilisateur"},
        {{U32(37)}, "Début de la mise à jour de " + GetAppName()},
        {{U32(99)}, ""},
        {{S("<b>x</b> & y")}, "&lt;b&gt;x&lt;/b&gt; &amp; y"},
    };
    for (const Case& c : cases) {
        // Read anew for each case because the boxes of earlier notices may still be up. If no
        // hidden box were left, the result would be "(none raised)" and the case would fail.
        const QList<int> hidden = HiddenBoxes();
        Send(CMD_NOTICE, c.fields);
        EXPECT_EQ(RaisedNotice(hidden), c.shown);
    }
}

// The cause of a failed backup comes after its notice, in a box of its own.
TEST_F(ReactionsTest, BackupFailureShowsItsCauseInABox)
{
    const QString cause = QString::fromUtf8(
        "Espace insuffisant dans /home/jean/.solvanta/ pour la liste des données "
        "sauvegardées");
    box.runs.clear();
    states->SetState(C_RJStateManager::STATE_HOME, true);
    Send(CMD_BACKUP_FAILED, {S(cause)});
    ASSERT_EQ(box.runs.size(), 1);
    // The cause goes unchanged behind a fixed first line and a line break.
    EXPECT_EQ(box.runs[0].text, QString::fromUtf8("La sauvegarde a échoué :\n") + cause);
    EXPECT_EQ(box.runs[0].buttons, QStringList{"Ok"});
    SaveBoxOverWindow("backup-failed", box.runs[0]);
}

TEST_F(ReactionsTest, StatusCodesAndMessagesShowTheirBox)
{
    struct Case {
        QList<Field> fields;
        // The dash is needed as a mark of its own because an empty text is a valid expectation: an
        // empty string sent as status does open a box.
        QString text; // the box's text; "-" for no box
    };
    const Case cases[] = {
        {{U32(25)}, "La restauration s'est déroulée avec succès"},
        {{U32(23)}, "Répertoire de destination incorrect"},
        {{U32(43)}, "La restauration n'a pas pu démarrer"},
        {{U32(44)}, "La suppression n'a pas pu être envoyée"},
        {{U32(46), U32(3), U32(1)},
         "La réponse du service à votre suppression n'est pas parvenue. D'après la liste de vos données, 3 "
         "élément(s) ont été supprimé(s) et 1 sont toujours stocké(s)."},
        {{U32(46), U32(3)}, "-"},
        {{U32(47)},
         "La réponse du service à votre suppression n'est pas parvenue : son résultat est inconnu. Consultez "
         "l'onglet DONNÉES pour voir ce qui est encore stocké."},
        {{U32(99)}, "-"},
        {{S("")}, ""},
        {{S("<b>x</b> & y")}, "<b>x</b> & y"}, // the box shows plain text
    };
    for (const Case& c : cases) {
        // Clearing per case makes a count of one mean this command's box, and an empty list mean
        // that it opened none. Code 46 with one of its two counts missing is such a case.
        box.runs.clear();
        Send(CMD_STATUS, c.fields);
        if (c.text == "-") {
            EXPECT_TRUE(box.runs.isEmpty());
        } else {
            ASSERT_EQ(box.runs.size(), 1) << c.text.toStdString();
            EXPECT_EQ(box.runs[0].text, c.text);
            EXPECT_EQ(box.runs[0].buttons, QStringList{"Ok"});
        }
    }
    box.runs.clear();
    states->SetState(C_RJStateManager::STATE_HOME, true);
    // The runs add up over this loop, so the newest one is the box to draw.
    for (const quint32 failure : {43u, 44u, 47u}) {
        Send(CMD_STATUS, {U32(failure)});
        SaveBoxOverWindow(QString("status-%1").arg(failure), box.runs.last());
    }
    Send(CMD_STATUS, {U32(46), U32(3), U32(1)});
    SaveBoxOverWindow("status-46", box.runs.last());

    // A preview that failed: the icon idle and the arrow again.
    gui->setCursor(Qt::WaitCursor);
    Send(CMD_STATUS, {U32(29)});
    EXPECT_EQ(box.runs.last().text, "Impossible de prévisualiser le fichier");
    EXPECT_EQ(gui->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(tray->GetState(), 0);
}

// Status 28 has two outcomes. With no manual backup under way it quietly switches to the offline
// icon (2) and page; with one it also opens a box, and the icon is idle (0) once the box is done.
TEST_F(ReactionsTest, NoServiceShowsTheOfflinePageAndABoxOnlyForTheUsersRequest)
{
    // No manual backup requested: no box, offline, the program's page.
    Send(CMD_STATUS, {U32(28)});
    EXPECT_TRUE(box.runs.isEmpty());
    EXPECT_EQ(tray->GetState(), 2);
    EXPECT_EQ(view->source().toLocalFile(), OfflinePage());
    EXPECT_TRUE(view->toPlainText().contains("Hors ligne"));

    // Requested, behind a proxy: the box, then the box's idle icon.
    gui->GetCoreStore().Set("use_http_proxy", "1");
    // The first part left the offline icon and no box. Starting again from idle and then entering
    // the manual backup state makes the second command stand for the user's own request.
    tray->SetState(0);
    states->SetState(C_RJStateManager::STATE_MANUAL_BACKUP, true);
    Send(CMD_STATUS, {U32(28)});
    ASSERT_EQ(box.runs.size(), 1);
    EXPECT_EQ(box.runs[0].text,
              "Impossible de se connecter au serveur.\nVérifiez si la configuration de votre proxy est correcte.");
    EXPECT_EQ(tray->GetState(), 0);
    states->SetState(C_RJStateManager::STATE_HOME, true); // the page in view
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "home-offline-page"));
}

// Status 41 carries the HTTP code of the refusal. Since a refusal is still an answer, it ends an
// outage shown before: the icon goes from 2 to 0 and the news page replaces the offline page.
TEST_F(ReactionsTest, AccountRefusalIsToldAsSuchAndEndsTheOutage)
{
    Send(CMD_STATUS, {U32(28)});
    ASSERT_EQ(view->source().toLocalFile(), OfflinePage());
    // The service answered: no box without the user's request, no offline
    // icon or page, whatever the proxy setting.
    gui->GetCoreStore().Set("use_http_proxy", "1");
    Send(CMD_STATUS, {U32(41), U32(403)});
    EXPECT_TRUE(box.runs.isEmpty());
    EXPECT_EQ(tray->GetState(), 0);
    EXPECT_EQ(view->source().toLocalFile(), NewsPage());

    // Requested: one box per request, whatever its requests met; the core's
    // answer to the backup ends the request.
    for (quint32 status : {401u, 403u}) {
        // Entering the state again starts a new request, so the second pass may show its own box
        // for 403 after the first showed one for 401.
        states->SetState(C_RJStateManager::STATE_MANUAL_BACKUP, true);
        box.runs.clear();
        Send(CMD_STATUS, {U32(41), U32(status)});
        // The same refusal a second time within one request must not open a second box.
        Send(CMD_STATUS, {U32(41), U32(status)});
        ASSERT_EQ(box.runs.size(), 1);
        EXPECT_EQ(box.runs[0].text,
                  QStringLiteral("Le service a refusé la connexion de ce compte (HTTP %1).").arg(status));
        EXPECT_EQ(box.runs[0].buttons, QStringList{"Ok"});
        EXPECT_EQ(view->source().toLocalFile(), NewsPage());
        // Ends the request. Without it the next pass would still count as the one whose box was
        // already shown.
        Send(CMD_BACKUP, {B(true)});
    }
    states->SetState(C_RJStateManager::STATE_HOME, true);
    // The last pass leaves the box for 403 in the list, so that is the one drawn.
    SaveBoxOverWindow("home-account-refused", box.runs[0]);
}

// Status 42 undoes what status 28 did. The icon and the page are handled apart: a busy icon stays,
// and a page other than the offline one stays.
TEST_F(ReactionsTest, ServiceAnsweringAgainTakesTheOutageAway)
{
    Send(CMD_STATUS, {U32(28)});
    ASSERT_EQ(tray->GetState(), 2);
    Send(CMD_STATUS, {U32(42)});
    EXPECT_TRUE(box.runs.isEmpty());
    EXPECT_EQ(tray->GetState(), 0);
    EXPECT_EQ(view->source().toLocalFile(), NewsPage());
    EXPECT_TRUE(view->toPlainText().contains("Nouvelles"));
    states->SetState(C_RJStateManager::STATE_HOME, true); // the page in view
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "home-service-answers-again"));

    // While a backup runs its icon stays; the outage page goes all the same.
    view->Navigate(OfflinePage());
    // Icon 4 stands for running work here: the command must leave it, yet still replace the
    // offline page by the news.
    tray->SetState(4);
    Send(CMD_STATUS, {U32(42)});
    EXPECT_EQ(tray->GetState(), 4);
    EXPECT_EQ(view->source().toLocalFile(), NewsPage());

    // Another page shown stays.
    WriteAll(UserData() + "news/other.html", "<p>autre</p>");
    view->Navigate(UserData() + "news/other.html");
    Send(CMD_STATUS, {U32(42)});
    EXPECT_EQ(view->source().toLocalFile(), UserData() + "news/other.html");

    // Without news the view is empty again, as before any news came.
    QFile::remove(NewsPage());
    // The order matters: the news page is gone before the outage starts, so when it ends there is
    // nothing to go back to and the view is emptied.
    tray->SetState(0);
    Send(CMD_STATUS, {U32(28)});
    ASSERT_TRUE(view->toPlainText().contains("Hors ligne"));
    Send(CMD_STATUS, {U32(42)});
    EXPECT_TRUE(view->toPlainText().isEmpty());
    EXPECT_EQ(tray->GetState(), 0);
    // The next outage shows its page again.
    Send(CMD_STATUS, {U32(28)});
    EXPECT_TRUE(view->toPlainText().contains("Hors ligne"));
}

// Leaves out the news page and the offline page but keeps the selection file, so a missing page is
// the one difference from the base fixture.
class ReactionsWithoutPagesTest : public ReactionsTest {
protected:
    void PrepareFolders() override
    {
        WriteAll(UserData() + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + env.Root().toUtf8() + "\n");
    }
};

// The icon still follows the outage and its end (2, then 0), but with no page to load the view
// must neither go blank nor show an error.
TEST_F(ReactionsWithoutPagesTest, MissingPagesLeaveTheViewAsItWas)
{
    EXPECT_TRUE(view->source().isEmpty());
    // Text set by hand is what would be lost if a reaction tried to load a missing page or cleared
    // the view.
    view->setHtml("<p>avant</p>");
    Send(CMD_STATUS, {U32(28)});
    Send(CMD_NET_STATE, {B(false)});
    EXPECT_EQ(tray->GetState(), 2);
    Send(CMD_NET_STATE, {B(true)});
    EXPECT_EQ(tray->GetState(), 0);
    // The news file does not exist here, so even a direct request for it has to leave the text
    // alone.
    Send(CMD_HOME_PAGE, {S(NewsPage())});
    EXPECT_EQ(view->toPlainText(), "avant");
}

TEST_F(ReactionsTest, NetworkStateSwitchesTheIconAndThePageUnlessABackupRuns)
{
    Send(CMD_NET_STATE, {B(false)});
    EXPECT_EQ(tray->GetState(), 2);
    EXPECT_EQ(view->source().toLocalFile(), OfflinePage());
    Send(CMD_NET_STATE, {B(true)});
    EXPECT_EQ(tray->GetState(), 0);
    EXPECT_EQ(view->source().toLocalFile(), NewsPage());

    // With a busy icon, 1 or 4, the network coming back changes neither icon nor page. This
    // differs from status 42, which takes the offline page away even then.
    for (int busy : {1, 4}) {
        view->Navigate(OfflinePage());
        tray->SetState(busy);
        Send(CMD_NET_STATE, {B(true)});
        EXPECT_EQ(tray->GetState(), busy);
        EXPECT_EQ(view->source().toLocalFile(), OfflinePage());
    }
}

// A page inside the news folder is shown at once. The refused ones are a file beside that folder,
// the same file reached through "..", a missing file and the folder itself; after each the earlier
// page is still shown.
TEST_F(ReactionsTest, HomePageCommandNavigatesAtOnceWithinTheAllowedFolders)
{
    WriteAll(UserData() + "news/other.html", "<p>autre</p>");
    WriteAll(UserData() + "outside.html", "<p>dehors</p>");
    Send(CMD_HOME_PAGE, {S(UserData() + "news/other.html")});
    EXPECT_EQ(view->source().toLocalFile(), UserData() + "news/other.html");
    for (const QString& refused : {UserData() + "outside.html", UserData() + "news/../outside.html",
                                   UserData() + "news/missing.html", UserData() + "news"}) {
        Send(CMD_HOME_PAGE, {S(refused)});
        EXPECT_EQ(view->source().toLocalFile(), UserData() + "news/other.html") << refused.toStdString();
    }
    // The refusal is logged with the path as it was asked for.
    EXPECT_TRUE(log->Lines().contains("C_RJWebView::Navigate() > refused: " + UserData() + "outside.html"));
}

// Walks through one backup as the core reports it: start, steps, file, percentage, search and end.
// Each stage builds on the footer the one before it left, so the order of the commands is part of
// the test.
TEST_F(ReactionsTest, StepsAndProgressReachTheFooterAndTheIcon)
{
    Send(CMD_RUNNING, {U32(15)});
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_BACKING_UP));
    EXPECT_EQ(tray->GetState(), 1);
    C_Panel_Footer* footer = look->MainPanel()->Footer();
    EXPECT_FALSE(footer->VolumeBar()->isHidden());

    // The start already set icon 1. Going back to 0 shows that the step sets the working icon by
    // itself.
    tray->SetState(0);
    Send(CMD_STEP, {U32(11)});
    look->FlushFooter();
    EXPECT_EQ(footer->StatusLine1()->text(), "Réception de la liste de vos données distantes...");
    EXPECT_EQ(tray->GetState(), 1);
    EXPECT_EQ(tray->toolTip(), "Réception de la liste de vos données distantes...");
    EXPECT_FALSE(footer->AutoClear());

    // The six fields are the full form of this command. The name goes to the file label, and 3 and
    // 7 go to both the count bar and the tooltip.
    Send(CMD_CURRENT_FILE, {S("photo.jpg"), U32(3), U32(7), U64(500), U64(100), U64(1000)});
    look->FlushFooter();
    EXPECT_EQ(footer->CurrentFileLabel()->text(), "de photo.jpg");
    EXPECT_EQ(footer->FileCountBarText()->text(), "3 / 7");
    EXPECT_EQ(tray->toolTip(), "Fichier 3 / 7");
    // This step puts its own text in the current file label, in place of the file name.
    Send(CMD_STEP, {U32(10)});
    look->FlushFooter();
    EXPECT_EQ(footer->CurrentFileLabel()->text(), "(Envoi)");
    Send(CMD_PROGRESS, {U16(42)});
    look->FlushFooter();
    EXPECT_EQ(footer->PercentLabel()->text(), "42%");

    Send(CMD_CALCULATE, {S("/home/dossier")});
    look->FlushFooter();
    // The volume bar shown since the start is hidden during the search, when the two status lines
    // carry the text and the folder.
    EXPECT_TRUE(footer->VolumeBar()->isHidden());
    EXPECT_EQ(footer->StatusLine1()->text(), "Recherche des fichiers en cours...");
    EXPECT_EQ(footer->StatusLine2()->text(), "/home/dossier");
    EXPECT_EQ(tray->toolTip(), "Recherche des fichiers en cours...");
    Send(CMD_MAIL_SCAN_PROGRESS, {S("Boîte de réception")});
    look->FlushFooter();
    EXPECT_EQ(footer->StatusLine1()->text(), "Recherche des messages en cours...");

    // Code 16 is the counterpart of 15: it ends the backup state, makes the icon idle and empties
    // the status line.
    Send(CMD_RUNNING, {U32(16)});
    look->FlushFooter();
    EXPECT_FALSE(states->IsOn(C_RJStateManager::STATE_BACKING_UP));
    EXPECT_EQ(tray->GetState(), 0);
    EXPECT_TRUE(footer->StatusLine1()->text().isEmpty());
    EXPECT_TRUE(footer->AutoClear());
}

// The codes come in pairs: 17 starts and 18 ends a deletion, 19 starts and 20 ends a restore. A
// start sets the state and icon 1, an end clears both, and the end of a deletion also returns to
// the home page.
TEST_F(ReactionsTest, DeletionAndRestoreRunningStates)
{
    Send(CMD_RUNNING, {U32(17)});
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_DELETING));
    EXPECT_EQ(tray->GetState(), 1);
    Send(CMD_RUNNING, {U32(18)});
    EXPECT_FALSE(states->IsOn(C_RJStateManager::STATE_DELETING));
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_HOME));
    EXPECT_EQ(tray->GetState(), 0);
    Send(CMD_RUNNING, {U32(19)});
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_RESTORING));
    EXPECT_EQ(tray->GetState(), 1);
    Send(CMD_RUNNING, {U32(20)});
    EXPECT_FALSE(states->IsOn(C_RJStateManager::STATE_RESTORING));
    EXPECT_EQ(tray->GetState(), 0);
}

TEST_F(ReactionsTest, ReadyAnswerOpensTheHomePageWithItsPanes)
{
    // Both panes are hidden and another page is in view, so that the ready answer has to bring
    // each of them back.
    home->MenuPan()->InfoPan()->hide();
    manual->hide();
    states->SetState(C_RJStateManager::STATE_DATA, true);
    Send(CMD_UPDATE_RESULT, {B(true)});
    Send(CMD_PEER_READY, {B(true)});
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_HOME));
    EXPECT_FALSE(home->MenuPan()->InfoPan()->isHidden());
    EXPECT_FALSE(manual->isHidden());
    // The two answers together send the update request first and then the init request, and
    // nothing else.
    EXPECT_EQ(coreSide.Ids(), (QList<quint32>{CMD_UPDATE, CMD_INIT}));
    // Opening the home page changes what the window holds but does not bring the window up.
    EXPECT_FALSE(gui->isVisible());
}

TEST_F(ReactionsTest, PreviewDoneSetsTheIconIdleAndTheArrow)
{
    // Starts from a working icon and a wait cursor, as a preview under way would leave them, so
    // both resets can be seen.
    tray->SetState(1);
    gui->setCursor(Qt::WaitCursor);
    Send(CMD_PREVIEW_DONE, {});
    EXPECT_EQ(tray->GetState(), 0);
    EXPECT_EQ(gui->cursor().shape(), Qt::ArrowCursor);
}
