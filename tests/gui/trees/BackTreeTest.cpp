/*
 * Runs the backup tree on seeded mail clients and a test disk, and checks its rows, selection
 * states, questions, expansion marks and order. Clients are seeded before Populate builds the top
 * rows; a folder's entries are read when it is expanded, so files made in between still appear.
 * Toggle changes a row's selection: state 0 is unselected, 1 selected, 2 selected only in part
 * below, 3 selected with something left out. Questions land in a recording box, which also
 * supplies the answer. Two tests pass the saved selection to a mail scanner, so that writer and
 * reader are checked together.
 */
#include "../TreeRows.h"
#include "TreeHost.h"

#include "base/PathAliases.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "mail/EudoraSeed.h"
#include "mail/MailScanners.h"
#include "mail/OEStoreSeed.h"
#include "mail/OutlookAccess.h"
#include "support/PlatformSeeds.h"
#include "support/RecordingShell.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Outlook's folder list as the library writes it, counting its calls.
class FakeOutlook : public I_RJOutlookAccess {
public:
    // The fake is the registered access for exactly its own lifetime, so a test keeps it as a
    // local declared before Populate and its count covers everything the tree does.
    FakeOutlook() { SetOutlookAccess(this); }
    ~FakeOutlook() override { SetOutlookAccess(nullptr); }
    bool GetFolderList(const QString& listFile) override
    {
        ++folderLists;
        WriteAll(listFile, folders);
        return true;
    }
    // The tree needs just the folder list here; these calls give fixed answers and write nothing.
    bool GetMessageList(const QString&, const QString&) override { return false; }
    bool SaveMessage(const QString&, qint64, const QString&) override { return false; }
    bool RestoreMessage(const QString&, const QString&) override { return false; }
    int SaveContacts(const QString&) override { return -1; }
    bool RestoreContacts(const QString&) override { return false; }
    E_Contacts CompareContacts() override { return E_Contacts::Unchanged; }

    int folderLists = 0;
    // Each line is id|name|parent id, with 0 for a top folder: "2|Inbox|1" puts Inbox below
    // "Dossiers personnels", whose id is 1.
    QByteArray folders = "1|Dossiers personnels|0\r\n2|Inbox|1\r\n3|Sent|1\r\n";
};

class BackTreeTest : public TreeHostTest {};

} // namespace

// The second argument of Populate allows mail clients by digit: 5 is Windows Mail, 6 Outlook
// Express, 7 Outlook and 9 Eudora. "15" gives one row, since 1 adds no mail row, and "56789" gives
// four, since 8 adds none here.
TEST_F(BackTreeTest, PopulateRowsByAllowedMailersAndDrives)
{
    SeedMailClients({"Windows Mail", "Outlook Express", "Microsoft Outlook", "Eudora"});
    const struct {
        QString mailers;
        QStringList mailRows;   // empty list: no mail row at all
    } cases[] = {
        {"", {}},
        {"6", {"Outlook Express"}},
        {"15", {"Windows Mail"}},
        {"56789", {"Eudora", "Outlook", "Outlook Express", "Windows Mail"}},
    };
    for (const auto& c : cases) {
        Populate("", c.mailers);
        const QStringList top = ChildNames(tree->topLevelItem(0));
        EXPECT_EQ(top.contains("Messagerie"), !c.mailers.isEmpty()) << c.mailers.toStdString();
        EXPECT_EQ(ChildNames(Row("Messagerie")), c.mailRows) << c.mailers.toStdString();
        // No favourites folder here, and Thunderbird has no profile.
        EXPECT_FALSE(top.contains("Favoris"));
        EXPECT_TRUE(top.contains("Mes documents"));
        // Row gives null when the client was not allowed in this case, so the address book is
        // checked only where the client has a row.
        if (C_RJBackTreeItem* oe = Row("Messagerie/Outlook Express"))
            EXPECT_TRUE(ChildNames(oe).contains("Carnet d'adresses"));
        if (C_RJBackTreeItem* wm = Row("Messagerie/Windows Mail"))
            EXPECT_FALSE(ChildNames(wm).contains("Carnet d'adresses"));
    }
    EXPECT_EQ(ChildNames(Row("Poste de travail")), QStringList{DriveText()});

    // The remote kind allowed: the nfs mount lists as a folder of the drive, proc never.
    MakeDir("plain");
    Populate("", "");
    ExpandDisk("");
    EXPECT_EQ(ChildNames(DiskRow("")), QStringList{"plain"});
    Populate("4", "");
    ExpandDisk("");
    EXPECT_EQ(ChildNames(DiskRow("")), (QStringList{"nfs", "plain"}));
    EXPECT_EQ(ChildNames(Row("Poste de travail")), QStringList{DriveText()}) << "a nested drive gets no row";
}

TEST_F(BackTreeTest, FavouritesRowOnlyWhenTheFolderExists)
{
    const QString favourites = env.Path("fav/");
    QDir().mkpath(favourites);
    // The path must be set before Populate, which decides whether the row is made.
    SetFavoritesPath(favourites.chopped(1));
    Populate();
    EXPECT_TRUE(ChildNames(tree->topLevelItem(0)).contains("Favoris"));
}

// Each kind of entry that must stay out of the listing is put next to ordinary ones, then the four
// combinations of the hidden and files switches are listed.
TEST_F(BackTreeTest, ListingShowsFoldersAndRegularFilesWithCarriableNames)
{
    MakeFile("d/file.txt", "12345");
    MakeFile("d/.hidden", "h");
    MakeDir("d/sub");
    MakeDir("d/.hdir");
    MakeFile("d/Case", "1");
    MakeFile("d/case", "2");
    // A selection is saved as lines with '|' between fields, so a name holding '|' or a line feed
    // would break it. The last name is not valid UTF-8; these files are made with creat from raw
    // bytes because a QString could not carry that byte unchanged.
    for (const QByteArray& bad : {QByteArray("pipe|name"), QByteArray("line\nfeed"), QByteArray("back\\slash"),
                                  QByteArray("bad\xff")}) {
        const int fd = ::creat((QFile::encodeName(Disk() + "d/") + bad).constData(), 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // A fifo is no regular file, and links are left out whether they lead to a file or to a
    // folder: none of the three appears in the lists below, even with both switches on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Disk() + "d/fifo").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(Disk() + "d/file.txt", Disk() + "d/link"));
    ASSERT_EQ(::symlink("sub", QFile::encodeName(Disk() + "d/dirlink").constData()), 0);

    const struct {
        bool hidden, files;
        QStringList names;
    } cases[] = {
        {false, false, {"sub"}},
        {true, false, {".hdir", "sub"}},
        {false, true, {"sub", "Case", "case", "file.txt"}},
        {true, true, {".hdir", "sub", ".hidden", "Case", "case", "file.txt"}},
    };
    // The switches are set before Populate so that the new listing follows them. Folders come
    // first and files after, each group in its own order, and "Case" and "case" stay two separate
    // rows.
    for (const auto& c : cases) {
        tree->showHidden = c.hidden;
        tree->showFiles = c.files;
        Populate();
        EXPECT_EQ(ChildNames(ExpandDisk("d")), c.names) << c.hidden << c.files;
    }
    // The five bytes of "12345" show as "5 o" in column 1, while `size` keeps the plain number.
    EXPECT_EQ(DiskRow("d/file.txt")->text(1), "5 o");
    EXPECT_EQ(DiskRow("d/file.txt")->size, 5);
}

// Four fates are set up in one folder: an unselected file, a selected file, a folder with a
// selected file inside, and a selected folder with one file taken out. All are then deleted from
// the disk and the folder is listed again.
TEST_F(BackTreeTest, RelistingKeepsSelectedRowsThatVanished)
{
    for (const char* name : {"d/unsel.txt", "d/sel.txt", "d/part/in.txt", "d/excl/x.txt", "d/excl/y.txt"})
        MakeFile(name);
    Populate();
    C_RJBackTreeItem* d = ExpandDisk("d");
    ASSERT_TRUE(d);
    Toggle(DiskRow("d/sel.txt"));
    tree->expandItem(DiskRow("d/part"));
    Toggle(DiskRow("d/part/in.txt"));
    Toggle(DiskRow("d/excl"));
    tree->expandItem(DiskRow("d/excl"));
    Toggle(DiskRow("d/excl/x.txt"));
    // "part" was never toggled itself, so its one selected file gives it state 2; "excl" was
    // selected whole and then lost x.txt, which gives 3.
    ASSERT_EQ(DiskRow("d/part")->state, 2);
    ASSERT_EQ(DiskRow("d/excl")->state, 3);

    for (const char* name : {"d/unsel.txt", "d/sel.txt"})
        QFile::remove(Disk() + name);
    QDir(Disk() + "d/part").removeRecursively();
    QDir(Disk() + "d/excl").removeRecursively();
    // Closing and reopening the row makes the tree read the folder again. Of the four entries only
    // unsel.txt goes, since nothing was selected in it; the others must stay, marked as missing,
    // or the user's choice would be lost without a sign.
    tree->collapseItem(d);
    tree->expandItem(d);
    EXPECT_EQ(ChildNames(d), (QStringList{"excl", "part", "sel.txt"}));
    for (const char* name : {"d/sel.txt", "d/part", "d/excl"}) {
        EXPECT_TRUE(DiskRow(name)->greyed) << name;
        EXPECT_EQ(DiskRow(name)->iconIndex, C_RJBackTree::kIconMissing) << name;
        EXPECT_TRUE(DiskRow(name)->font(0).italic());
    }
    EXPECT_EQ(DiskRow("d/part/in.txt")->state, 1) << "what is selected below stays";

    // Once the file is back, the next listing must take the missing look off the same row.
    MakeFile("d/sel.txt");
    tree->collapseItem(d);
    tree->expandItem(d);
    EXPECT_FALSE(DiskRow("d/sel.txt")->font(0).italic());
    EXPECT_NE(DiskRow("d/sel.txt")->iconIndex, C_RJBackTree::kIconMissing);
}

// A folder selected whole hands its state to entries that appear later, while a partly selected
// one does not: its new files start unselected.
TEST_F(BackTreeTest, NewEntriesTakeTheirFoldersSelection)
{
    MakeFile("all/old.txt");
    MakeFile("some/old.txt");
    MakeFile("some/other.txt");
    Populate();
    ExpandDisk("");
    // "all" goes to state 1, while "some" has one of its two files selected and goes to 2. After
    // Refresh, all/new.txt is therefore 1 and some/new.txt is 0, and "some" keeps its 2.
    Toggle(DiskRow("all"));
    tree->expandItem(DiskRow("some"));
    Toggle(DiskRow("some/old.txt"));
    MakeFile("all/new.txt");
    MakeFile("some/new.txt");
    tree->Refresh();
    tree->expandItem(DiskRow("all"));
    EXPECT_EQ(DiskRow("all/new.txt")->state, 1);
    EXPECT_EQ(DiskRow("some/new.txt")->state, 0);
    EXPECT_EQ(DiskRow("some")->state, 2);
}

// Selecting a whole root, drive or mail client asks first, while an ordinary folder does not. The
// answer is the index of the button: 0 is "Oui", 1 is "Non".
TEST_F(BackTreeTest, ConfirmationQuestions)
{
    SeedMailClients({"Outlook Express"});
    SeedOEStore(env);
    Populate("", "6");
    const struct {
        QString row;
        QString question;   // "" asks nothing
    } cases[] = {
        {"Mes documents", "Selectionner tout les documents ?"},
        {"Poste de travail/" + DriveText(), "Selectionner tout le disque ?"},
        {"Messagerie/Outlook Express", "Selectionner toute cette messagerie ?"},
        {"Poste de travail/" + DriveText() + "/folder", ""},
    };
    // The folder is made after Populate and still gets its row, because the drive is not read
    // until ExpandDisk.
    MakeDir("folder");
    ExpandDisk("");
    for (const auto& c : cases) {
        C_RJBackTreeItem* row = Row(c.row);
        ASSERT_TRUE(row) << c.row.toStdString();
        // The refusal comes first because it leaves the row unselected, so that the next toggle
        // asks again and can be accepted. In the other order, the second toggle would start from a
        // selected row.
        for (const int answer : {1, 0}) {
            box.runs.clear();
            box.answer = answer;
            const int before = row->state;
            const bool wasModified = tree->IsModified();
            Toggle(row);
            // One toggle is enough where nothing is asked, as a second would undo it. The drive
            // above was selected by an earlier case, so the check is that the state changed, not
            // which value it took.
            if (c.question.isEmpty()) {
                EXPECT_TRUE(box.runs.isEmpty());
                EXPECT_NE(row->state, before);
                break;
            }
            // This has to stop the test on failure, since the lines below read the first recorded
            // question.
            ASSERT_EQ(box.runs.size(), 1);
            EXPECT_EQ(box.runs[0].text, c.question);
            EXPECT_EQ(box.runs[0].buttons, (QStringList{"Oui", "Non"}));
            EXPECT_EQ(box.runs[0].widths, (QList<int>{40, 40}));
            EXPECT_EQ(box.runs[0].picture, int(I_RJMessageBox::QUESTION));
            EXPECT_FALSE(box.runs[0].countdown);
            EXPECT_EQ(row->state, answer == 1 ? before : 1) << c.row.toStdString();
            // A refusal must leave the modified flag as it was. It is already true from the second
            // row on, because the first row's "Oui" set it, hence the comparison with
            // `wasModified`.
            EXPECT_EQ(tree->IsModified(), answer == 0 || wasModified);
        }
    }
    // Each lock taken around a question must have been released, whichever answer was given.
    EXPECT_EQ(lock.locks, lock.unlocks);
    // A selected client's folders were listed first and are selected with it.
    EXPECT_EQ(Row("Messagerie/Outlook Express/Dossiers locaux")->state, 1);
}

// When the lock is refused the box never runs, so no question is recorded, and the toggle must end
// as after a "Non": state 0 and nothing modified.
TEST_F(BackTreeTest, RefusedBoxCountsAsNo)
{
    Populate();
    lock.refuse = true;
    C_RJBackTreeItem* documents = Row("Mes documents");
    Toggle(documents);
    EXPECT_EQ(documents->state, 0);
    EXPECT_TRUE(box.runs.isEmpty());
    EXPECT_FALSE(tree->IsModified());
}

// Selecting a client whose folders were never shown must fetch them first, or there would be no
// rows to select. The count goes from 0 after Populate to 1 after the toggle, so the list is
// fetched once for the whole client.
TEST_F(BackTreeTest, UnexpandedOutlookIsListedOnceBeforeItIsSelected)
{
    SeedMailClients({"Microsoft Outlook"});
    FakeOutlook outlook;
    Populate("", "7");
    EXPECT_EQ(outlook.folderLists, 0) << "populate never lists Outlook";
    Toggle(Row("Messagerie/Outlook"));
    EXPECT_EQ(outlook.folderLists, 1);
    EXPECT_EQ(Row("Messagerie/Outlook/Dossiers personnels/Inbox")->state, 1);
    EXPECT_EQ(Row("Messagerie/Outlook/Carnet d'adresses")->state, 1);
    // No list file may stay behind in the temporary folder.
    EXPECT_FALSE(QFile::exists(GetTmpPath() + "oefl"));

    // Outlook's scanner takes what the tree wrote.
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    C_RJOutlookScan scanner;
    scanner.Init(Selection());
    EXPECT_TRUE(scanner.GetNames().contains("Carnet d'adresses")) << scanner.GetNames().join('|').toStdString();
    EXPECT_TRUE(scanner.GetNames().contains("Dossiers personnels/Inbox/")) << scanner.GetNames().join('|').toStdString();
}

// A folder whose name holds '/' cannot be named by a selection line: it shows
// as one row without a check box, as does every folder below it, and a
// selected client leaves them out.
TEST_F(BackTreeTest, FolderNamedWithASlashShowsAsOneRowThatCannotBeChosen)
{
    SeedMailClients({"Outlook Express", "Microsoft Outlook", "Eudora"});
    SeedOEStore(env, {"--odd"});
    SeedEudora(env.Path("Eudora/"), {"--odd"});
    FakeOutlook outlook;
    // Folder 3 is named "x/y" and sits in Inbox. Folder 4, "z", has a plain name but lies below
    // it, so its path cannot be written either and it must be refused too.
    outlook.folders = "1|Dossiers personnels|0\r\n2|Inbox|1\r\n3|x/y|2\r\n4|z|3\r\n";
    Populate("", "679");
    // Button 0 accepts the question that selecting a whole client asks.
    box.answer = 0;
    const struct {
        QString client;
        QStringList refused; // the refused rows, the path down to each
        QStringList phantom; // a row the name's halves would make
        QString kept;        // a line of the saved selection
    } cases[] = {
        {"Outlook Express", {"Dossiers locaux/a//b"}, {"Dossiers locaux", "a"}, "1|6|Dossiers locaux/Perso/AMIS/"},
        {"Outlook",
         {"Dossiers personnels/Inbox/x//y", "Dossiers personnels/Inbox/x//y/z"},
         {"Dossiers personnels", "Inbox", "x"},
         "1|7|Dossiers personnels/Inbox/"},
        {"Eudora", {"a//b"}, {"a"}, "1|9|Perso/Amis/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client.toStdString());
        C_RJBackTreeItem* client = Row("Messagerie/" + c.client);
        ASSERT_TRUE(client);
        Toggle(client);
        ASSERT_EQ(client->state, 1);
        for (const QString& path : c.refused) {
            // A doubled slash stands for one inside a name: "Dossiers personnels/Inbox/x//y/z"
            // splits into "Dossiers personnels", "Inbox", "x/y" and "z". RowBelow takes the parts
            // as a list, so the slash in a name does no harm there.
            auto* row = static_cast<C_RJBackTreeItem*>(RowBelow(client, SplitEscaped(path, '/')));
            ASSERT_TRUE(row) << path.toStdString();
            EXPECT_EQ(row->state, C_RJTreeItem4State::kStop);
            EXPECT_FALSE(row->data(0, Qt::CheckStateRole).isValid()) << "no check box";
            // A toggle must not move the row out of its refused state.
            Toggle(row);
            EXPECT_EQ(row->state, C_RJTreeItem4State::kStop);
        }
        // If the name had been split at its slash, a row for its first half, such as "x" below
        // Inbox, would be found here.
        EXPECT_EQ(RowBelow(client, c.phantom), nullptr);
        ASSERT_TRUE(tree->SaveSelection(Selection(), false));
        const QString saved = QString::fromUtf8(ReadAll(Selection()));
        // The line feeds on both sides make this match a whole line, not the start of a longer
        // path. The second field is the client's digit, as in "1|7|Dossiers personnels/Inbox/".
        EXPECT_TRUE(saved.contains('\n' + c.kept + '\n')) << saved.toStdString();
        EXPECT_FALSE(saved.contains("a/b") || saved.contains("x/y") || saved.contains("x//y"))
            << saved.toStdString();
    }
    tree->expandAll();
    tree->resize(520, 560);
    SaveScreenshotImage(tree->grab().toImage(), "backtree-unnameable-folders");
}

// A folder not listed yet shows that it opens; once listed, its mark follows
// its rows: an empty folder loses it, and a mail folder, whose folders came
// with its client's list, has one only when it holds folders.
TEST_F(BackTreeTest, FoldersShowTheirExpansionMarkUntilListedEmpty)
{
    MakeFile("full/f.txt");
    MakeDir("empty");
    MakeFile("file.txt");
    SeedMailClients({"Microsoft Outlook"});
    FakeOutlook outlook;
    Populate("", "7");
    // Neither row has been opened, so the mark has to show before anything is known of the
    // folder's content.
    for (C_RJBackTreeItem* unlisted : {DiskRow(""), Row("Mes documents")}) {
        ASSERT_TRUE(unlisted);
        EXPECT_FALSE(unlisted->isExpanded());
        EXPECT_TRUE(ShowsExpansionMark(tree, unlisted)) << unlisted->text(0).toStdString();
    }

    // The drive and the client are opened before the table is built, because it takes pointers to
    // rows that exist only once they are listed.
    ExpandDisk("");
    tree->expandItem(Row("Messagerie/Outlook"));
    const struct {
        QTreeWidgetItem* row;
        const char* name;
        bool mark;
    } rows[] = {
        {DiskRow(""), "open drive", true},
        {DiskRow("full"), "folder not listed", true},
        {DiskRow("empty"), "empty folder not listed", true},
        {DiskRow("file.txt"), "file", false},
        {Row("Messagerie/Outlook/Dossiers personnels"), "mail folder with folders", true},
        {Row("Messagerie/Outlook/Dossiers personnels/Inbox"), "mail folder without folders", false},
    };
    for (const auto& r : rows) {
        // The row is used without a null check by ShowsExpansionMark, so a missing one has to stop
        // the test.
        ASSERT_TRUE(r.row) << r.name;
        EXPECT_EQ(ShowsExpansionMark(tree, r.row), r.mark) << r.name;
    }
    // The open drive shows its entries and no blank row.
    EXPECT_EQ(ShownChildCount(DiskRow("")), 3);
    EXPECT_EQ(ChildNames(DiskRow("")), (QStringList{"empty", "full", "file.txt"}));

    // ListRow opens and closes each folder, which lists it and leaves it collapsed, so the marks
    // below are those of listed but closed rows.
    ListRow(DiskRow("full"));
    ListRow(DiskRow("empty"));
    EXPECT_TRUE(ShowsExpansionMark(tree, DiskRow("full")));
    // ShownChildCount includes blank rows, so 1 means that f.txt is there and no placeholder is
    // left beside it.
    EXPECT_EQ(ShownChildCount(DiskRow("full")), 1);
    EXPECT_EQ(ChildNames(DiskRow("full")), QStringList{"f.txt"});
    EXPECT_FALSE(ShowsExpansionMark(tree, DiskRow("empty")));
    EXPECT_EQ(ShownChildCount(DiskRow("empty")), 0);
}

// A folder opened while another listing lets events run is listed after it,
// and shows no blank row meanwhile.
TEST_F(BackTreeTest, FolderOpenedDuringAListingShowsNoBlankRowBeforeItsOwn)
{
    MakeFile("first/a.txt");
    MakeFile("second/b.txt");
    Populate();
    ExpandDisk("");
    // The value -1 tells a timer that never fired from a folder that showed no rows, which is the
    // 0 expected below.
    int shownWhileWaiting = -1;
    QTimer::singleShot(0, tree, [this, &shownWhileWaiting] {
        // Inside the first listing's first event-loop turn.
        tree->expandItem(DiskRow("second"));
        shownWhileWaiting = ShownChildCount(DiskRow("second"));
    });
    // The zero timer can fire only if this listing lets events run. It then opens "second" in the
    // middle of listing "first"; by the time this call returns, both folders must have been
    // listed.
    tree->expandItem(DiskRow("first"));
    EXPECT_EQ(shownWhileWaiting, 0);
    EXPECT_EQ(ChildNames(DiskRow("second")), QStringList{"b.txt"});
    EXPECT_EQ(ShownChildCount(DiskRow("second")), 1);
}

// Eudora's folders come from its data folder; its scanner takes what the tree
// wrote for the whole client.
TEST_F(BackTreeTest, EudoraSelectedWholeIsWhatItsScannerTakes)
{
    SeedEudora(env.Path("Eudora/"));
    SeedMailClients({"Eudora"});
    Populate("", "9");
    // Selecting the client row is enough: its folders need not be opened first for the saved
    // selection to cover them.
    Toggle(Row("Messagerie/Eudora"));
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    C_RJEudoraScan scanner;
    scanner.Init(Selection());
    const QStringList folders = scanner.GetFolders();
    EXPECT_EQ(folders.size(), 7) << folders.join('|').toStdString();
    EXPECT_TRUE(folders.contains("Perso/Amis/")) << folders.join('|').toStdString();
    // A comma in a folder name must come through the saved file unchanged and not split the name
    // in two.
    EXPECT_TRUE(folders.contains("Fact,ures/")) << folders.join('|').toStdString();
    EXPECT_TRUE(scanner.GetNames().contains("Carnet d'adresses"));
}

// Three clicks are made and one file is opened: the folder is ignored, and so is the file once it
// is gone.
TEST_F(BackTreeTest, PreviewOpensExistingLocalFilesOnly)
{
    MakeFile("doc.txt");
    MakeDir("dir");
    Populate();
    ExpandDisk("");
    RecordingShell shell;
    tree->PreviewClick(DiskRow("doc.txt"));
    tree->PreviewClick(DiskRow("dir"));
    // The row outlives its file, as nothing lists the drive again, so the tree has to look at the
    // disk when the click comes.
    QFile::remove(Disk() + "doc.txt");
    tree->PreviewClick(DiskRow("doc.txt"));
    EXPECT_EQ(shell.opened, QStringList{Disk() + "doc.txt"});
}

// The sizes oppose the names, 1 byte for b.txt and 3 for a.txt, so that an order by size cannot be
// mistaken for one by name.
TEST_F(BackTreeTest, SortKeepsFoldersAboveFilesAndTopRowsAscending)
{
    MakeFile("b.txt", "1");
    MakeFile("a.txt", "333");
    MakeDir("Zdir");
    MakeDir("adir");
    Populate();
    ExpandDisk("");
    tree->clickHeaderSort(1);
    tree->SortItems(1, Qt::DescendingOrder);
    // Descending by size puts a.txt with its 3 bytes before b.txt, yet both stay below the
    // folders. Folders go by name without regard to case and turn round with the direction:
    // "Zdir", "adir" here and "adir", "Zdir" when ascending.
    EXPECT_EQ(ChildNames(DiskRow("")), (QStringList{"Zdir", "adir", "a.txt", "b.txt"}));
    // The rows below the root ignore the direction and keep their ascending order.
    EXPECT_EQ(ChildNames(tree->topLevelItem(0)), (QStringList{"Mes documents", "Poste de travail"}));
    tree->SortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(ChildNames(DiskRow("")), (QStringList{"adir", "Zdir", "b.txt", "a.txt"}));
}
