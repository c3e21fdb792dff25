/*
 * Drives the restore, delete and data pages through their widgets and checks what they ask of a
 * recorded core side. A test writes a listing into the user's data folder, sets a state as the
 * core's answer would, ticks rows and clicks. The outcome is read from the recorded frames, the
 * recorded message boxes and the choice files, which a script dumps as text. The listing must be
 * on disk before the restore or delete state is set, because that is when the page loads it.
 * Recorded frames and boxes pile up, so tests clear them between steps.
 */
#include "ReactionsFixture.h"
#include "TreeRows.h"

#include "base/CommandIds.h"
#include "data/RJBackVaultFile.h"
#include "gui/GuiPassword.h"
#include "gui/PanelContent.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanData.h"
#include "gui/pages/PanDelete.h"
#include "gui/pages/PanRestore.h"
#include "gui/trees/RestoreTree.h"
#include "platform/RegistryStore.h"
#include "support/FrameTool.h"
#include "support/Process.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

// The source folder is a string literal given by the build and joined to the path at compile time,
// so the scripts are found whatever the working directory.
const QString kGenerator = QStringLiteral(SV_SOURCE_DIR "/tests/gui/trees/gen_listing.py");
const QString kDumper = QStringLiteral(SV_SOURCE_DIR "/tests/data/stringfile_dump.py");

// The name, type and date a file view shows for the entry of that name in
// its folder; empty while the view does not show it.
QStringList ShownRow(const QTreeView* view, const QString& name)
{
    // Rows are counted below the view's root index, which is the folder on display, not the top of
    // the model. Columns 2 and 3 of the matching row hold the type and the date.
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
        const QModelIndex entry = model->index(r, 0, view->rootIndex());
        if (entry.data().toString() == name)
            return {name, entry.siblingAtColumn(2).data().toString(), entry.siblingAtColumn(3).data().toString()};
    }
    return {};
}

// The restore, delete and data pages and their controllers, against a
// recording core side, over a generated listing in the user's data folder.
class RestorePagesTest : public ReactionsTest {
protected:
    // A page of another class makes its cast null, so the assertion stands before the first use of
    // the restore page, where the option pane is taken from its menu.
    void SetUp() override
    {
        ReactionsTest::SetUp();
        const C_Panel_Content* content = look->MainPanel()->Content();
        restore = dynamic_cast<C_Panel_Content_PanRestore*>(content->Page(PAGE_RESTORE));
        remove = dynamic_cast<C_Panel_Content_PanDelete*>(content->Page(PAGE_DELETE));
        data = dynamic_cast<C_Panel_Content_PanData*>(content->Page(PAGE_DATA));
        ASSERT_TRUE(restore && remove && data);
        options = restore->MenuPan()->OptionPan();
        gui->show();
    }

    // The generator's standard output is the listing itself; sorting it then readies the file for
    // the trees. A failed assertion leaves this helper alone, and the calling test goes on.
    void WriteListing(const char* kind = "mixed")
    {
        const ProgramResult made = RunProgram(PythonProgram(), {kGenerator, kind});
        ASSERT_EQ(made.exitCode, 0);
        WriteAll(UserData() + "listvault", made.out);
        RJBackVaultFile list(UserData() + "listvault");
        list.Sort(false);
    }
    // The listing as the restore page shows it once the core has fetched it.
    C_RJRestoreTree* OpenRestorePage()
    {
        // The file has to be there before the state is set, since setting the state loads the
        // tree. The tree object stays the same over later reloads, so a test may keep the pointer,
        // though not its rows.
        WriteListing();
        states->SetState(C_RJStateManager::STATE_RESTORE, true);
        return restore->TreePan()->Tree();
    }
    static QTreeWidgetItem* Find(QTreeWidgetItem* row, const QStringList& path) { return RowBelow(row, path); }
    static void Tick(C_RJRestoreTree* tree, const QStringList& path)
    {
        // The path must name a row of this item type, as static_cast checks nothing. A path that
        // is not found stays null through both casts and is caught by the assertion before the row
        // is used.
        auto* row = static_cast<C_RJTreeItem*>(
            static_cast<C_RJTreeItem4State*>(Find(tree->topLevelItem(0), path)));
        ASSERT_NE(row, nullptr);
        // Calls the tree's own check handler with the row's present state, which spares the test
        // from aiming a click at the box.
        tree->OnCheckClicked(row, row->state);
    }
    QByteArray Dump(const QString& file)
    {
        const ProgramResult r = RunProgram(PythonProgram(), {kDumper, file});
        // An EXPECT, because googletest's fatal assertions cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }
    // Gives the texts since box.runs was last cleared, so comparing the whole list also shows that
    // no other box came up.
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const FakeMessageBox::Run& run : box.runs)
            texts << run.text;
        return texts;
    }

    // Borrowed from the main panel in SetUp; the fixture deletes none of them.
    C_Panel_Content_PanRestore* restore = nullptr;
    C_Panel_Content_PanDelete* remove = nullptr;
    C_Panel_Content_PanData* data = nullptr;
    C_Panel_Content_PanRestore_MenuPan_OptionPan* options = nullptr;
};

TEST_F(RestorePagesTest, GeometryAndVisibilityAtStart)
{
    // Places are relative to each widget's parent, and visibility is asked with respect to that
    // parent alone. So a page that is not in front can be checked too: the password field counts
    // as visible although its pane is hidden. "Restaurer" and "Arreter" share one rectangle, so no
    // more than one of them may show at a time.
    const struct {
        const char* name;
        QWidget* widget;
        QRect rect;
        bool visible;
    } cases[] = {
        {"restore menu", restore->MenuPan(), {12, 7, 240, 435}, true},
        {"restore tree pane", restore->TreePan(), {262, 7, 480, 450}, true},
        {"steps", restore->MenuPan()->DescPan(), {0, 0, 238, 107}, true},
        {"options", options, {0, 125, 238, 277}, true},
        {"Restaurer", restore->MenuPan()->RestoreButton(), {56, 407, 120, 21}, false},
        {"Arreter", restore->MenuPan()->StopButton(), {56, 407, 120, 21}, false},
        {"folder field", options->FolderField(), {80, 64, 130, 18}, true},
        {"folder button", options->FolderButton(), {210, 64, 17, 18}, true},
        {"mail clients", options->MailerChoice(), {10, 253, 165, 19}, true},
        {"restore tree", restore->TreePan()->Tree(), {2, 26, 474, 420}, true},
        {"restore versions", restore->TreePan()->VersionChoice(), {2, 5, 200, 18}, false},
        {"summary", restore->TreePan()->InfoLabel(), {210, 5, 260, 18}, true},
        {"delete menu", remove->MenuPan(), {12, 7, 240, 435}, true},
        {"warning", remove->MenuPan()->DescPan(), {0, 0, 238, 261}, true},
        {"password pane", remove->MenuPan()->CodePan(), {0, 0, 238, 170}, false},
        {"Nettoyer", remove->MenuPan()->CleanButton(), {56, 407, 120, 21}, false},
        {"delete versions", remove->TreePan()->VersionChoice(), {2, 5, 250, 18}, false},
        {"password field", remove->MenuPan()->CodePan()->PasswordField(), {20, 100, 97, 17}, true},
        {"data menu", data->MenuPan(), {12, 7, 240, 435}, true},
        {"data tree pane", data->TreePan(), {262, 33, 480, 428}, true},
        {"RESTAURATION", data->MenuPan()->RestoreTabButton(), {22, 13, 180, 23}, true},
        {"NETTOYAGE", data->MenuPan()->DeleteTabButton(), {22, 43, 180, 23}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.name;
        EXPECT_EQ(c.widget->isVisibleTo(c.widget->parentWidget()), c.visible) << c.name;
    }
    EXPECT_EQ(remove->MenuPan()->CodePan()->PasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(data->MenuPan()->RestoreTabButton()->text(), "RESTAURATION");
    EXPECT_EQ(options->MailerChoice()->itemText(0), "Logiciel d'origine");

    states->SetState(C_RJStateManager::STATE_DATA, true);
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "data-page"));

    // The password in place of the warning; back again, "Nettoyer" stays hidden.
    C_Panel_Content_PanDelete_MenuPan* menu = remove->MenuPan();
    // Shown by hand, so that finding it hidden below is the work of the password state and not a
    // leftover from the start.
    menu->CleanButton()->show();
    states->SetState(C_RJStateManager::STATE_DELETE_PASSWORD, true);
    EXPECT_TRUE(menu->CodePan()->isVisibleTo(menu));
    EXPECT_FALSE(menu->DescPan()->isVisibleTo(menu));
    EXPECT_FALSE(menu->CleanButton()->isVisibleTo(menu));
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "delete-page-password"));
    menu->ShowDeleteCode(false);
    EXPECT_FALSE(menu->CodePan()->isVisibleTo(menu));
    EXPECT_TRUE(menu->DescPan()->isVisibleTo(menu));
    EXPECT_FALSE(menu->CleanButton()->isVisibleTo(menu));
    WriteListing();
    states->SetState(C_RJStateManager::STATE_DELETE, true);
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "delete-page-warning"));
}

TEST_F(RestorePagesTest, RefreshShowsTheStoredOptions)
{
    // Just "1" counts as yes: "0", an empty value, "x" and "-1" all select keeping the files and
    // another folder. An empty path outweighs the stored origin, so the last row selects the first
    // place although its origin is "0".
    const struct {
        QString overwrite, origin, path;
        bool replace, firstPlace;
    } cases[] = {
        {"1", "1", "/srv/r", true, true},       {"0", "0", "/srv/r", false, false},
        {"", "", "/srv/r", false, false},       {"x", "-1", "/srv/r", false, false},
        {"1", "0", "", true, true},             // a restore to the first place stores no folder
    };
    C_RJConfigFile& store = gui->GetGuiStore();
    for (const auto& c : cases) {
        store.Set("restore_overwrite", c.overwrite);
        store.Set("restore_origin", c.origin);
        store.Set("restore_path", c.path);
        // This call also makes the option pane read the store again; without it the widgets would
        // still show the previous case.
        look->ShowSelectionSummary();
        const std::string trace = (c.overwrite + "/" + c.origin + "/" + c.path).toStdString();
        EXPECT_EQ(options->FolderField()->text(), c.path) << trace;
        EXPECT_EQ(options->ReplaceButton()->isChecked(), c.replace) << trace;
        EXPECT_EQ(options->KeepButton()->isChecked(), !c.replace) << trace;
        EXPECT_EQ(options->OriginButton()->isChecked(), c.firstPlace) << trace;
        EXPECT_EQ(options->OtherButton()->isChecked(), !c.firstPlace) << trace;
    }
}

TEST_F(RestorePagesTest, MailClientChoiceByAllowedAndInstalled)
{
    // Both clients are registered as installed, so what differs between the cases is the allowed
    // list and the stored origin.
    plat::RegistryStore registry;
    for (const char* name : {"Microsoft Outlook", "Outlook Express"})
        registry.CreateKey("HKEY_LOCAL_MACHINE", QString("Software\\Clients\\Mail\\") + name);
    // A client is offered when it is both allowed and installed. With nothing allowed just the
    // fixed first entry remains, "7" adds Microsoft Outlook, and "678" adds the two registered
    // clients and no third one. An origin of "-1" keeps the entries but hides the choice and its
    // question.
    const struct {
        QString allowed, origin;
        QStringList entries;
        bool shown;
    } cases[] = {
        {"", "0", {"Logiciel d'origine"}, true},
        {"7", "0", {"Logiciel d'origine", "Microsoft Outlook"}, true},
        {"678", "", {"Logiciel d'origine", "Outlook Express", "Microsoft Outlook"}, true},
        {"678", "-1", {"Logiciel d'origine", "Outlook Express", "Microsoft Outlook"}, false},
    };
    for (const auto& c : cases) {
        gui->GetCoreStore().Set("allowed_mailers", c.allowed);
        gui->GetGuiStore().Set("restore_origin", c.origin);
        // The entries are built when the pane is set up, so it is shut and set up again after the
        // stores have changed.
        options->Shut();
        options->Init();
        options->Translate();
        QStringList entries;
        for (int k = 0; k < options->MailerChoice()->count(); ++k)
            entries << options->MailerChoice()->itemText(k);
        EXPECT_EQ(entries, c.entries) << c.allowed.toStdString();
        EXPECT_EQ(options->MailerChoice()->isVisibleTo(options), c.shown) << c.origin.toStdString();
        EXPECT_EQ(options->MailerQuestion()->isVisibleTo(options), c.shown);
    }
    EXPECT_EQ(options->MailerQuestion()->text(), "Vers quel logiciel souhaitez-vous restaurer les emails ?");

    // The folder chooser: a choice fills the field, a cancel leaves it.
    QString asked;
    // Stands in for the dialog and tells its two answers apart by the start folder. The first
    // click starts from an empty field and gets "/srv/choisi"; the second starts from that folder
    // and gets an empty string, which means cancelled.
    C_Panel_Content_PanRestore_MenuPan_OptionPan::SetFolderChooser(
        [&asked](QWidget*, const QString& caption, const QString& start) {
            asked = caption + "|" + start;
            return start.isEmpty() ? QString("/srv/choisi") : QString();
        });
    options->FolderField()->clear();
    QTest::mouseClick(options->FolderButton(), Qt::LeftButton);
    EXPECT_EQ(options->FolderField()->text(), "/srv/choisi");
    EXPECT_EQ(asked, "Veuillez selectionner un dossier|");
    QTest::mouseClick(options->FolderButton(), Qt::LeftButton);
    EXPECT_EQ(options->FolderField()->text(), "/srv/choisi");
    // The chooser is set on the class and would outlast this test, along with its reference to the
    // local string. An empty one takes it off again.
    C_Panel_Content_PanRestore_MenuPan_OptionPan::SetFolderChooser({});
}

// The toolkit's own folder chooser, as the restore page and the temporary
// folder's form open it, speaks French: Qt's translation beside the program's,
// which adds the words Qt's lacks, and French dates in a process whose locale
// is C.
TEST_F(RestorePagesTest, FolderChooserSpeaksFrench)
{
    // Under a French system locale the dates would come out French without any help from the
    // program, and the test would prove nothing.
    ASSERT_NE(QLocale::system().language(), QLocale::French) << "the test needs a locale other than French";
    const QString start = env.Path("choix");
    const QString sub = start + "/Archives";
    ASSERT_TRUE(QDir().mkpath(sub));
    // A fixed time makes the date column predictable. Day 16 cannot pass for a month, so a swapped
    // order would show, and the seconds are not displayed.
    const QDateTime modified(QDate(2026, 12, 16), QTime(2, 35, 3));
    const utimbuf times{modified.toSecsSinceEpoch(), modified.toSecsSinceEpoch()};
    // Set after the folder is made, as making it stamps the current time. The structure takes the
    // access time first, then the modification time.
    ASSERT_EQ(::utime(QFile::encodeName(sub).constData(), &times), 0);

    C_Panel_Content_PanConfig* config = GetConfigPage();
    ASSERT_NE(config, nullptr);
    C_Panel_Content_PanConfig_ConfigPan_TempDirPan* tempDir = config->ConfigPan()->TempDirForm()->TempDirPan();
    // Each case brings its own page to the front before its button is clicked; the temporary
    // folder's form needs the configuration state first and then the form itself.
    const struct {
        const char* name;
        std::function<void()> show;
        QLineEdit* field;
        QPushButton* button;
        QString caption;
    } cases[] = {
        {"restore-folder-chooser", [&] { states->SetState(C_RJStateManager::STATE_RESTORE, true); },
         options->FolderField(), options->FolderButton(), "Veuillez selectionner un dossier"},
        {"temp-folder-chooser",
         [&] {
             states->SetState(C_RJStateManager::STATE_CONFIG, true);
             config->ShowConfigForm(CONFIG_FORM_TMP_FOLDER);
         },
         tempDir->FolderField(), tempDir->FolderButton(), "Sélectionnez un dossier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        c.field->setText(start);
        QString caption;
        QStringList buttons;
        QStringList labels;
        QStringList row;
        QTimer poll;
        // The click below does not return while the chooser is open. The timer therefore does the
        // looking from inside the chooser's own event loop and finally rejects the dialog, which
        // lets the click return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped once the chooser is found, so that it is looked at a single time. After the
            // click, a timer still running means that no chooser ever opened.
            poll.stop();
            caption = dialog->windowTitle();
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                buttons << button->text();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                labels << label->text();
            // The object name of the detail view inside Qt's own dialog. Were it not found, the
            // row would stay empty and the comparison after the click would fail.
            const auto* view = dialog->findChild<QTreeView*>("treeView");
            if (view) {
                // Qt's file model reads folders in the background, so the row may be missing at
                // first; events are pumped until it appears.
                EXPECT_TRUE(PumpUntil([&] {
                    row = ShownRow(view, "Archives");
                    return !row.isEmpty();
                }));
                const QHeaderView* header = view->header();
                // Section 3 is the date column; a section narrower than its hint would cut the
                // heading.
                EXPECT_GE(header->sectionSize(3), header->sectionSizeHint(3)) << "the date heading is cut";
            }
            EXPECT_TRUE(SaveScreenshotImage(dialog->grab().toImage(), c.name));
            dialog->reject();
        });
        poll.start(20);
        QTest::mouseClick(c.button, Qt::LeftButton);
        EXPECT_FALSE(poll.isActive()) << "no folder chooser opened";
        EXPECT_EQ(row.join(" | ").toStdString(), "Archives | Dossier | 16/12/2026 02:35");
        EXPECT_EQ(caption.toStdString(), c.caption.toStdString());
        // The ampersand marks the keyboard shortcut and is part of the text a button returns.
        EXPECT_TRUE(buttons.contains("&Choisir")) << buttons.join('|').toStdString();
        EXPECT_TRUE(buttons.contains("Annuler")) << buttons.join('|').toStdString();
        EXPECT_TRUE(labels.contains("Voir dans :")) << labels.join('|').toStdString();
        EXPECT_TRUE(labels.contains("Dossier :")) << labels.join('|').toStdString();
        EXPECT_EQ(c.field->text(), start) << "a cancelled chooser leaves the field";
    }
}

// Below the tree the restore page tells how many listing lines could not be
// read (the generated listing holds seven); with none the tree takes the
// whole pane again.
TEST_F(RestorePagesTest, TheRestorePageTellsHowManyListingLinesCouldNotBeRead)
{
    C_RJRestoreTree* tree = OpenRestorePage();
    C_Panel_Content_PanRestore_TreePan* pane = restore->TreePan();
    EXPECT_EQ(tree->unreadableCount, 7);
    EXPECT_TRUE(pane->UnreadableLabel()->isVisibleTo(pane));
    EXPECT_EQ(pane->UnreadableLabel()->text(), "Entrées illisibles dans la liste, non restaurables : 7");
    // The text must fit its label without being cut.
    EXPECT_LE(pane->UnreadableLabel()->sizeHint().width(), pane->UnreadableLabel()->width());
    // The tree gives up 20 pixels of its 420 to the line below. QRect counts its bottom edge
    // inclusively, so here it is 26 + 400 - 1 = 425, and the label may not begin above that.
    EXPECT_EQ(tree->geometry(), QRect(2, 26, 474, 400));
    EXPECT_LE(tree->geometry().bottom(), pane->UnreadableLabel()->geometry().top());
    tree->expandItem(Find(tree->topLevelItem(0), {"Mes Documents"}));
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "restore-page-unreadable"));

    // A listing of a single readable line takes the place of the generated one. The index beside
    // it belongs to the old lines, so it is removed before the new file is sorted.
    WriteAll(UserData() + "listvault", "0|4|a.txt|r|5|a|b|c|d|2020-01-01 10:00:00\n");
    QFile::remove(UserData() + "listvault.idx");
    RJBackVaultFile(UserData() + "listvault").Sort(false);
    // The state is already on; setting it again is enough to load the new listing.
    states->SetState(C_RJStateManager::STATE_RESTORE, true);
    EXPECT_EQ(tree->unreadableCount, 0);
    EXPECT_FALSE(pane->UnreadableLabel()->isVisibleTo(pane));
    EXPECT_EQ(tree->geometry(), QRect(2, 26, 474, 420));
}

TEST_F(RestorePagesTest, RestoreRequestsTheirChecksAndTheStop)
{
    // The tab button merely asks the core. The page itself is opened by the state set in
    // OpenRestorePage, so exactly one request is expected here.
    QTest::mouseClick(data->MenuPan()->RestoreTabButton(), Qt::LeftButton);
    ASSERT_EQ(coreSide.Ids(), QList<quint32>{CMD_REQUEST_RESTORE});
    coreSide.Clear();
    C_RJRestoreTree* tree = OpenRestorePage();
    EXPECT_TRUE(restore->TreePan()->InfoLabel()->text().startsWith("Espace distant : "));
    EXPECT_TRUE(restore->TreePan()->InfoLabel()->text().endsWith(
        QString(" (%1 fichiers)").arg(tree->entryCount)));
    EXPECT_TRUE(restore->TreePan()->VersionChoice()->isVisibleTo(restore->TreePan()));
    // Another version is picked for the screenshot and put back afterwards, so the requests below
    // start from the first entry.
    restore->TreePan()->VersionChoice()->setCurrentIndex(2);
    tree->expandItem(Find(tree->topLevelItem(0), {"Mes Documents"}));
    tree->expandItem(Find(tree->topLevelItem(0), {"Thunderbird"}));
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "restore-page-listing"));
    restore->TreePan()->VersionChoice()->setCurrentIndex(0);

    // "Arreter" before any request sends nothing; nothing ticked: the message.
    QTest::mouseClick(restore->MenuPan()->StopButton(), Qt::LeftButton);
    // With nothing ticked the button is hidden, so it is shown by hand to reach the message; the
    // click hides it again. The single box text also shows that the earlier click on "Arreter"
    // asked nothing.
    restore->MenuPan()->RestoreButton()->show();
    QTest::mouseClick(restore->MenuPan()->RestoreButton(), Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{"Rien à restaurer"});
    EXPECT_FALSE(restore->MenuPan()->RestoreButton()->isVisibleTo(restore->MenuPan()));

    Tick(tree, {"Bureau", "note.txt"});
    EXPECT_TRUE(restore->MenuPan()->RestoreButton()->isVisibleTo(restore->MenuPan()));
    // "Autre" with no folder or a relative one: the message, nothing sent.
    options->OtherButton()->setChecked(true);
    // The recorded boxes are cleared on each pass, so each bad folder must bring up its own
    // message.
    for (const QString& folder : {QString(), QString("relatif/dossier")}) {
        box.runs.clear();
        options->FolderField()->setText(folder);
        QTest::mouseClick(restore->MenuPan()->RestoreButton(), Qt::LeftButton);
        EXPECT_EQ(BoxTexts(), QStringList{"Vous devez choisir un dossier"}) << folder.toStdString();
    }
    EXPECT_TRUE(coreSide.Frames().isEmpty());

    // "Remplacer" answered "Non": nothing sent, the stored choice unchanged.
    const QString target = env.Path("restored");
    options->FolderField()->setText(target);
    options->ReplaceButton()->setChecked(true);
    // The store holds the opposite of the ticked "Remplacer", so a choice saved before the
    // confirmation would be noticed.
    gui->GetGuiStore().Set("restore_overwrite", "0");
    box.runs.clear();
    // Answers are button positions: 0 is "Oui" and 1 is "Non". The value holds for later boxes as
    // well, hence the return to 0 right after the click.
    box.answer = 1;
    QTest::mouseClick(restore->MenuPan()->RestoreButton(), Qt::LeftButton);
    box.answer = 0;
    ASSERT_EQ(box.runs.size(), 1);
    EXPECT_TRUE(box.runs[0].text.startsWith("Vous avez choisi de remplacer"));
    EXPECT_TRUE(coreSide.Frames().isEmpty());
    EXPECT_EQ(gui->GetGuiStore().Get("restore_overwrite"), "0");

    // "Conserver": command 4, the choice file holds the ticked line.
    options->KeepButton()->setChecked(true);
    QTest::mouseClick(restore->MenuPan()->RestoreButton(), Qt::LeftButton);
    ASSERT_EQ(coreSide.Frames().size(), 1);
    const QString choice = UserData() + "torestore";
    // The fields are the replace flag, false for "Conserver", then the target folder and the path
    // of the choice file. The ticked rows travel in that file, not in the frame.
    EXPECT_EQ(FrameToolDecode(coreSide.Frames()[0]),
              QString("id=4 ans=0 code=0 fields=[bool:false, str:'%1', str:'%2']").arg(target, choice));
    EXPECT_TRUE(Dump(choice).startsWith("0|2|note.txt|r|7|"));
    EXPECT_EQ(gui->GetGuiStore().Get("restore_path"), target);

    // Under way, then stopped: the same frame as an answer with code 0.
    states->SetState(C_RJStateManager::STATE_RESTORING, true);
    // The tree and the target folder are locked while a restore runs, whereas the choice between
    // replacing and keeping stays open.
    EXPECT_FALSE(tree->isEnabled());
    EXPECT_TRUE(restore->MenuPan()->StopButton()->isVisibleTo(restore->MenuPan()));
    EXPECT_FALSE(restore->MenuPan()->RestoreButton()->isVisibleTo(restore->MenuPan()));
    EXPECT_FALSE(options->FolderField()->isEnabled());
    EXPECT_TRUE(options->KeepButton()->isEnabled());
    EXPECT_TRUE(SaveScreenshotImage(gui->grab().toImage(), "restore-page-restoring"));
    // "Arreter" stands where "Restaurer" stood: it asks first, and "Non", or
    // the restore's end while the question is open, stops nothing.
    C_RJButton* stop = restore->MenuPan()->StopButton();
    box.runs.clear();
    bool disabledWhileAsked = false;
    // A script runs while the box is open and gives the answer itself, so it can see that the
    // button is disabled for as long as the question stands.
    box.scripts.push_back([&] {
        disabledWhileAsked = !stop->isEnabled();
        box.Answer(1);
    });
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_EQ(box.runs.size(), 1);
    EXPECT_EQ(box.runs[0].text, "Voulez-vous annuler la restauration ?");
    EXPECT_EQ(box.runs[0].buttons, QStringList({"Oui", "Non"}));
    EXPECT_EQ(box.runs[0].picture, I_RJMessageBox::QUESTION);
    EXPECT_FALSE(box.runs[0].countdown);
    EXPECT_TRUE(disabledWhileAsked);
    EXPECT_TRUE(stop->isEnabled());
    SaveBoxOverWindow("restore-stop-question", box.runs[0]);
    EXPECT_EQ(coreSide.Frames().size(), 1);
    EXPECT_TRUE(states->IsOn(C_RJStateManager::STATE_RESTORING));
    // "Oui": the same frame as an answer with code 0.
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_EQ(coreSide.Frames().size(), 2);
    // The stop is built from the first request with a single byte changed, the one at index 4. A
    // stop that carried another folder or choice file would fail the comparison.
    QByteArray expected = coreSide.Frames()[0];
    expected[4] = char(0x80);
    EXPECT_EQ(coreSide.Frames()[1], expected);
    states->SetState(C_RJStateManager::STATE_RESTORING, false);
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_TRUE(options->FolderField()->isEnabled());
    // The restore ends while the question is open: the box closes, nothing is
    // sent, and the page is back at rest.
    states->SetState(C_RJStateManager::STATE_RESTORING, true);
    box.scripts.push_back([&] {
        // The core's frame goes first and "Oui" is queued behind it, so the restore has ended when
        // the answer arrives. The frame count staying at 2 shows that this late "Oui" sends
        // nothing.
        Send(CMD_RUNNING, {U32(20)});
        QTimer::singleShot(0, [&] { box.Answer(0); });
    });
    QTest::mouseClick(stop, Qt::LeftButton);
    // An empty list means that the script was used, hence that the question did open.
    EXPECT_TRUE(box.scripts.empty());
    ASSERT_TRUE(PumpUntil([&] { return !states->IsOn(C_RJStateManager::STATE_RESTORING); }));
    EXPECT_EQ(coreSide.Frames().size(), 2);
    EXPECT_TRUE(restore->MenuPan()->RestoreButton()->isVisibleTo(restore->MenuPan()));
    EXPECT_TRUE(tree->isEnabled());

    // A double click on a file: command 28 with its line; the answer gives the tree back.
    coreSide.Clear();
    QTreeWidgetItem* file = Find(tree->topLevelItem(0), {"Bureau", "note.txt"});
    // The signal is emitted directly, so neither the row's position nor the double-click timing
    // matters.
    emit tree->itemDoubleClicked(file, 0);
    ASSERT_EQ(coreSide.Frames().size(), 1);
    EXPECT_EQ(FrameToolDecode(coreSide.Frames()[0]),
              QString("id=28 ans=0 code=0 fields=[u32:%1]").arg(tree->ListIndexOf(file)));
    // The tree stays locked under a wait cursor until the core reports the preview done, which
    // keeps a second double click from asking again.
    EXPECT_FALSE(tree->isEnabled());
    EXPECT_EQ(gui->cursor().shape(), Qt::WaitCursor);
    CoreSends(CMD_PREVIEW_DONE);
    EXPECT_TRUE(tree->isEnabled());
    EXPECT_EQ(gui->cursor().shape(), Qt::ArrowCursor);
    // The root row: the index outside every listing.
    coreSide.Clear();
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
    // 4294967295 is 2^32 - 1, the largest value of an unsigned 32-bit field.
    EXPECT_EQ(FrameToolDecode(coreSide.Frames()[0]), "id=28 ans=0 code=0 fields=[u32:4294967295]");

    // A tab change empties both trees.
    QTest::mouseClick(look->MainPanel()->TabBar()->Tab(TAB_HOME), Qt::LeftButton);
    // The delete tree is checked as well, though it was not filled here. Rows found earlier must
    // not be used past this point.
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(remove->TreePan()->Tree()->topLevelItemCount(), 0);
}

TEST_F(RestorePagesTest, MailIntoAnotherClient)
{
    C_RJRestoreTree* tree = OpenRestorePage();
    // One mail folder and one ordinary file are ticked, to show that changing the client touches
    // the mail lines and leaves the file's line as it was.
    Tick(tree, {"Thunderbird"});
    Tick(tree, {"Bureau", "note.txt"});
    options->OriginButton()->setChecked(true);
    gui->GetGuiStore().Set("restore_origin", "0");
    // Added by hand, as this test registers no installed client.
    options->MailerChoice()->addItem("Outlook Express");
    options->MailerChoice()->setCurrentText("Outlook Express");
    QTest::mouseClick(restore->MenuPan()->RestoreButton(), Qt::LeftButton);
    ASSERT_EQ(coreSide.Frames().size(), 1);
    const QString choice = UserData() + "torestore";
    // Takes the second field of the lines whose first field is 1, address books left out, and
    // folds duplicates. The lone "6" therefore means that each of those lines was given the same
    // new value.
    const ProgramResult mail = RunProgram(
        "sh", {"-c", QString("'%1' '%2' '%3' | awk -F'|' '$1==\"1\" && $3 !~ /Address Book/ {print $2}' | sort -u")
                         .arg(PythonProgram(), kDumper, choice)});
    EXPECT_EQ(mail.out, "6\n");
    // The complement of the filter above, printing the first two fields joined. "02" is the ticked
    // note, whose line begins "0|2|", and "18" is an address book line with first field 1 and
    // second field 8.
    const ProgramResult kept = RunProgram(
        "sh", {"-c", QString("'%1' '%2' '%3' | awk -F'|' '$1==\"0\" || $3 ~ /Address Book/ {print $1 $2}' | sort -u")
                         .arg(PythonProgram(), kDumper, choice)});
    EXPECT_EQ(kept.out, "02\n18\n");

    // The new list cannot be written: the message, nothing sent.
    coreSide.Clear();
    // A folder under the name of the new file keeps it from being opened for writing, whatever
    // rights the test runs with.
    ASSERT_TRUE(QDir().mkpath(UserData() + "torestorenew"));
    QTest::mouseClick(restore->MenuPan()->RestoreButton(), Qt::LeftButton);
    EXPECT_TRUE(coreSide.Frames().isEmpty());
    EXPECT_EQ(BoxTexts().last(), "Impossible de préparer la restauration.");
}

TEST_F(RestorePagesTest, DeleteBehindThePassword)
{
    struct Case {
        QString stored;
        bool legacy;
    };
    // The same steps run for a password stored as a hash and for one stored in clear; both must
    // accept "secret".
    for (const Case& c : {Case{C_RJGuiPassword::Hash("secret"), false}, Case{"secret", true}}) {
        coreSide.Clear();
        box.runs.clear();
        gui->GetGuiStore().Set("password", c.stored);
        QTest::mouseClick(data->MenuPan()->DeleteTabButton(), Qt::LeftButton);
        C_Panel_Content_PanData_DeleteCodePan* code = remove->MenuPan()->CodePan();
        ASSERT_TRUE(code->isVisibleTo(remove->MenuPan()));
        // Differs from the password in the case of one letter, so this also shows that the
        // comparison heeds case.
        code->PasswordField()->setText("Secret");
        QTest::mouseClick(code->ConfirmButton(), Qt::LeftButton);
        EXPECT_EQ(BoxTexts(), QStringList{"Le mot de passe saisi est invalide !"});
        EXPECT_TRUE(code->PasswordField()->text().isEmpty());
        EXPECT_TRUE(coreSide.Frames().isEmpty());
        code->PasswordField()->setText("secret");
        QTest::mouseClick(code->ConfirmButton(), Qt::LeftButton);
        // The request goes out after the right password and not before: the frames were still
        // empty after the wrong one.
        EXPECT_EQ(coreSide.Ids(), QList<quint32>{CMD_REQUEST_DELETE});
        EXPECT_FALSE(code->isVisibleTo(remove->MenuPan()));
        // Read again after the login, because a password found in clear is replaced by its hash
        // once it has been entered correctly.
        const QString stored = gui->GetGuiStore().Get("password");
        EXPECT_EQ(stored != "secret", true) << "stored in clear";
        EXPECT_TRUE(C_RJGuiPassword::Check(stored, "secret"));
    }

    // The core's answer to the request is played by hand: first the listing on disk, then the
    // state that loads it.
    WriteListing();
    states->SetState(C_RJStateManager::STATE_DELETE, true);
    C_RJDeleteTree* tree = remove->TreePan()->Tree();
    Tick(tree, {"Mes Documents", "photos"});
    EXPECT_TRUE(remove->MenuPan()->CleanButton()->isVisibleTo(remove->MenuPan()));

    // The choice file cannot be written: the message, nothing sent.
    coreSide.Clear();
    box.runs.clear();
    // A folder in the place of the file being written makes the write fail. It is removed below so
    // that the next click can succeed.
    ASSERT_TRUE(QDir().mkpath(UserData() + "todelete.new"));
    QTest::mouseClick(remove->MenuPan()->CleanButton(), Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), QStringList{"Impossible de préparer la suppression."});
    EXPECT_TRUE(coreSide.Frames().isEmpty());
    ASSERT_TRUE(QDir(UserData() + "todelete.new").removeRecursively());

    // Shown by hand so that the second attempt does not depend on whether the failed one hid the
    // button.
    remove->MenuPan()->CleanButton()->show();
    QTest::mouseClick(remove->MenuPan()->CleanButton(), Qt::LeftButton);
    ASSERT_EQ(coreSide.Frames().size(), 1);
    EXPECT_EQ(FrameToolDecode(coreSide.Frames()[0]),
              QString("id=6 ans=0 code=0 fields=[str:'%1']").arg(UserData() + "todelete"));
    // The ticked row was the folder "photos", yet the choice file opens with a file inside it:
    // ticking a folder takes in what lies below.
    EXPECT_TRUE(Dump(UserData() + "todelete").startsWith("0|4|photos/ete.jpg|"));
    EXPECT_FALSE(remove->MenuPan()->CleanButton()->isVisibleTo(remove->MenuPan()));
}

} // namespace
