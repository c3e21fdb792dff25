/*
 * Exercises the round trip of a backup selection between C_RJBackTree and its file. A test makes
 * files under Disk() or seeds mail clients, calls Populate() to build the tree from Selection(),
 * toggles rows, saves, and compares the bytes or reads them back with a second Populate(). The
 * expected file is a four-byte header, then UTF-8 lines ended by a line feed, with a leading '-'
 * on a row taken out of a ticked parent. Outside programs such as printf, iconv and find give
 * independent results, and the mail and file scanners are run on what the tree saved. Rows are
 * looked up again after a Populate(), since it rebuilds the tree.
 */
#include "TreeHost.h"

#include "base/Shortcuts.h"
#include "data/FileScanner.h"
#include "gui/kit/Button.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/StyleCrypt.h"
#include "mail/MailScanners.h"
#include "mail/OEStoreSeed.h"
#include "support/NoDacOverride.h"
#include "support/Process.h"
#include "support/PumpUntil.h"
#include "support/RecordingSink.h"
#include "support/Screenshot.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Both helpers hand back raw bytes rather than text, so a wrong line end, header or encoding shows
// up in a comparison.
class SelectionFileTest : public TreeHostTest {
protected:
    // The bytes printf makes of the format and arguments, as the outside check.
    static QByteArray Printf(const QStringList& arguments)
    {
        // EXPECT is used because gtest's ASSERT macros need a function returning void; after a
        // failure the test goes on with whatever output there was.
        const ProgramResult run = RunProgram("printf", arguments);
        EXPECT_EQ(run.exitCode, 0);
        return run.out;
    }
    QByteArray Saved() const { return ReadAll(Selection()); }
};

} // namespace

// Ticks the drive, then unticks one folder in it. The drive gets a plain line and the folder a
// line with '-', and reading these two lines must give the same states again.
TEST_F(SelectionFileTest, DriveWithAnExcludedFolderIsWrittenAsPrintfWritesIt)
{
    MakeFile("cache/c.bin", "cc");
    MakeFile("keep/k.txt", "kkk");
    Populate();
    box.answer = 0;
    Toggle(DiskRow(""));
    ExpandDisk("");
    Toggle(DiskRow("cache"));
    ASSERT_TRUE(tree->IsModified());
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    EXPECT_FALSE(tree->IsModified());

    // The doubled backslashes leave \001 and \n for printf to turn into bytes. The paths go in
    // through %s, so nothing in them is taken as an escape.
    EXPECT_EQ(Saved(), Printf({"RJ\\001\\001%s\\n%s\\n", "0|0|" + Disk(), "-0|0|" + Disk() + "cache/"}));
    // The path reaches the script as $0, which spares quoting it inside the script text. The four
    // bytes must be 'R', 'J', 1, 1.
    EXPECT_EQ(RunProgram("sh", {"-c", "head -c 4 \"$0\" | od -An -tx1", Selection()}).out.trimmed(),
              "52 4a 01 01");
    // tail starts at the fifth byte, just past the header. The exit code of a pipeline is that of
    // its last command, so 0 here means iconv met no invalid UTF-8 sequence.
    EXPECT_EQ(RunProgram("sh", {"-c", "tail -c +5 \"$0\" | iconv -f UTF-8 -t UTF-8 >/dev/null", Selection()}).exitCode, 0);
    EXPECT_FALSE(Saved().contains('\r'));

    // State 3 is a ticked row with something unticked below it, 1 is ticked and 0 unticked. "keep"
    // has no line of its own, so its row appears on expansion and takes its tick from the drive.
    Populate();
    EXPECT_EQ(DiskRow("")->state, 3);
    EXPECT_EQ(DiskRow("cache")->state, 0);
    EXPECT_EQ(DiskRow("keep"), nullptr) << "not listed: only the lines' rows exist";
    ExpandDisk("");
    EXPECT_EQ(DiskRow("keep")->state, 1);
}

TEST_F(SelectionFileTest, FileInANeverExpandedFolderSurvives)
{
    MakeFile("deep/er/f.txt", "12");
    WriteAll(Selection(), SelectionBytes({"0|0|" + Disk() + "deep/er/f.txt"}));
    Populate();
    // The single line is enough to create the rows down to the file without any folder being
    // expanded. "deep" gets state 2: not selected itself, but holding something that is.
    ASSERT_TRUE(DiskRow("deep/er/f.txt"));
    EXPECT_EQ(DiskRow("deep/er/f.txt")->state, 1);
    EXPECT_EQ(DiskRow("deep")->state, 2);
    EXPECT_FALSE(DiskRow("deep/er/f.txt")->greyed);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    EXPECT_EQ(Saved(), SelectionBytes({"0|0|" + Disk() + "deep/er/f.txt"}));

    // A selected file that has gone from the disk stays as a greyed row with the missing icon, and
    // saving must still write its line; otherwise a passing absence would drop it from the backup.
    QFile::remove(Disk() + "deep/er/f.txt");
    Populate();
    EXPECT_TRUE(DiskRow("deep/er/f.txt")->greyed);
    EXPECT_EQ(DiskRow("deep/er/f.txt")->iconIndex, C_RJBackTree::kIconMissing);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    EXPECT_EQ(Saved(), SelectionBytes({"0|0|" + Disk() + "deep/er/f.txt"}));
}

// Mail lines start with 1, then the mailer's number, then the folder path. An empty path, as in
// "1|6|", stands for the whole mailer and comes first.
TEST_F(SelectionFileTest, OutlookExpressWholeAndOneFolderUnticked)
{
    SeedMailClients({"Outlook Express"});
    SeedOEStore(env);
    Populate("", "6");
    C_RJBackTreeItem* oe = Row("Messagerie/Outlook Express");
    Toggle(oe);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    // mid(4) skips the header. Without SkipEmptyParts the line feed ending the file would leave an
    // empty last entry, and lines.last() would not be the address book.
    const QStringList lines = QString::fromUtf8(Saved().mid(4)).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), "1|6|");
    EXPECT_TRUE(lines.contains("1|6|Dossiers locaux/"));
    EXPECT_TRUE(lines.contains("1|6|Dossiers locaux/Inbox/"));
    EXPECT_EQ(lines.last(), "1|6|Carnet d'adresses");

    Toggle(Row("Messagerie/Outlook Express/Dossiers locaux/Inbox"));
    EXPECT_EQ(oe->state, 3);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    // The line feeds on both sides pin the match to one whole line, so a longer path starting with
    // the same text cannot satisfy it.
    EXPECT_TRUE(QString::fromUtf8(Saved()).contains("\n-1|6|Dossiers locaux/Inbox/\n"));
    Populate("", "6");
    EXPECT_EQ(Row("Messagerie/Outlook Express")->state, 3);
    EXPECT_EQ(Row("Messagerie/Outlook Express/Dossiers locaux/Inbox")->state, 0);

    // The mail scanners take what the tree wrote.
    C_RJOEScan scanner;
    scanner.Init(Selection(), false);
    EXPECT_TRUE(scanner.GetNames().contains("Carnet d'adresses"));
    EXPECT_FALSE(scanner.GetNames().isEmpty());
}

// A folder Thunderbird cannot show at this start (its profile moved, prefs.js
// not yet right) keeps its line: the backup names it while it is away.
TEST_F(SelectionFileTest, ThunderbirdLineWithoutMailboxIsKept)
{
    SeedMailClients({});
    const ProgramResult gen = RunProgram(PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR")
                                                               + "/tests/fixtures/mail/mailgen.py",
                                                           "thunderbird", "--out", env.UserHome() + ".thunderbird/"});
    // The generator is found through an environment variable and run as a separate program.
    // Stopping here, with its error output, keeps a failed run from looking like a fault in the
    // tree.
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    WriteAll(Selection(), SelectionBytes({"1|8|Local Folders/Gone/", "1|8|Carnet d'adresses"}));
    Populate("", "8");
    ASSERT_TRUE(Row("Messagerie/ThunderBird/Local Folders/Gone"));
    EXPECT_EQ(Row("Messagerie/ThunderBird/Local Folders/Gone")->state, 1);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    const QStringList lines = QString::fromUtf8(Saved().mid(4)).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("1|8|Carnet d'adresses"));
    EXPECT_TRUE(lines.contains("1|8|Local Folders/Gone/"));
    C_RJThunderbirdScan scanner;
    scanner.Init(Selection());
    // Exactly one match: the kept folder reaches the scanner, and it is not listed twice.
    EXPECT_EQ(scanner.GetFolders().filter("Local Folders/Gone").size(), 1);
}

TEST_F(SelectionFileTest, ThunderbirdFoldersWithDotsAreShownAndTickedWithTheirAccount)
{
    SeedMailClients({});
    const ProgramResult gen = RunProgram(
        PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/mail/mailgen.py",
                          "thunderbird", "--dotted", "--out", env.UserHome() + ".thunderbird/"});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    Populate("", "8");
    tree->expandItem(Row("Messagerie/ThunderBird"));
    C_RJBackTreeItem* local = Row("Messagerie/ThunderBird/Local Folders");
    ASSERT_TRUE(local);
    tree->expandItem(local);
    // The whole list is compared, order included. Names such as "Notes.log" or "Site.html" must
    // pass as folders despite looking like files with an extension, and no other file of the store
    // may show up as a row.
    EXPECT_EQ(ChildNames(local), (QStringList{"Factures.2024", "Inbox", "Notes.log", "Projet v2.1", "Sent",
                                              "Site.html", "Trash", "Voyages.json"}));
    tree->expandItem(Row("Messagerie/ThunderBird/Local Folders/Projet v2.1"));
    ASSERT_TRUE(Row("Messagerie/ThunderBird/Local Folders/Projet v2.1/Notes"));

    box.answer = 0;
    Toggle(local);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    const QStringList lines = QString::fromUtf8(Saved().mid(4)).split('\n', Qt::SkipEmptyParts);
    // A ticked account writes a line for its folders at both levels: "Projet v2.1" and the "Notes"
    // inside it each have their own.
    for (const char* line : {"1|8|Local Folders/Factures.2024/", "1|8|Local Folders/Projet v2.1/",
                             "1|8|Local Folders/Projet v2.1/Notes/", "1|8|Local Folders/Voyages.json/",
                             "1|8|Local Folders/Site.html/"})
        EXPECT_TRUE(lines.contains(line)) << line;

    // Read back, the lines tick the same rows.
    Populate("", "8");
    ASSERT_TRUE(Row("Messagerie/ThunderBird/Local Folders/Factures.2024"));
    EXPECT_EQ(Row("Messagerie/ThunderBird/Local Folders/Factures.2024")->state, 1);
}

// Thunderbird ticked whole but Sent: a folder made later under a ticked row
// shows ticked and the scanner takes it; one made under Sent shows unticked
// and is left out, as Sent is.
TEST_F(SelectionFileTest, AThunderbirdFolderMadeLaterIsTickedAndScannedAsItsRowAbove)
{
    SeedMailClients({});
    const QString profile = env.UserHome() + ".thunderbird/";
    const ProgramResult gen = RunProgram(
        PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/mail/mailgen.py",
                          "thunderbird", "--out", profile});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    // The manifest written by the generator tells where the local folders lie. File names are
    // appended directly to this value below, so it has to end with '/'.
    const QString local = QJsonDocument::fromJson(ReadAll(profile + "manifest.json")).object()["local"].toString();
    Populate("", "8");
    box.answer = 0;
    Toggle(Row("Messagerie/ThunderBird"));
    tree->expandItem(Row("Messagerie/ThunderBird"));
    tree->expandItem(Row("Messagerie/ThunderBird/Local Folders"));
    Toggle(Row("Messagerie/ThunderBird/Local Folders/Sent"));
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    const QStringList lines = QString::fromUtf8(Saved().mid(4)).split('\n', Qt::SkipEmptyParts);
    // The mailer, the account and Inbox each have a line, while Sent, unticked after its parents
    // were ticked, is written with '-'.
    for (const char* line : {"1|8|", "1|8|Local Folders/", "1|8|Local Folders/Inbox/", "-1|8|Local Folders/Sent/"})
        EXPECT_TRUE(lines.contains(line)) << line;

    // Empty files are enough to act as mailboxes. Subfolders live in a directory named after the
    // parent plus ".sbd", so Inbox.sbd/Plus becomes the row Inbox/Plus. None of the three has a
    // line in the saved file.
    WriteAll(local + "Nouveau", "");
    WriteAll(local + "Inbox.sbd/Plus", "");
    WriteAll(local + "Sent.sbd/Sous", "");
    Populate("", "8");
    tree->expandItem(Row("Messagerie/ThunderBird"));
    const QString top = "Messagerie/ThunderBird/Local Folders/";
    // The nearest row above decides: Plus follows Inbox and is ticked, Sous follows Sent and is
    // not. Nouveau lies directly in the account and takes the account's tick.
    for (const auto& [row, state] : {std::pair{"Nouveau", 1}, std::pair{"Inbox/Plus", 1}, std::pair{"Sent", 0},
                                     std::pair{"Sent/Sous", 0}, std::pair{"Inbox", 1}}) {
        ASSERT_TRUE(Row(top + row)) << row;
        EXPECT_EQ(Row(top + row)->state, state) << row;
    }
    EXPECT_EQ(Row("Messagerie/ThunderBird/Local Folders")->state, 3);

    C_RJThunderbirdScan scanner;
    scanner.Init(Selection());
    const QStringList folders = scanner.GetFolders();
    for (const char* folder : {"Local Folders/Inbox/", "Local Folders/Nouveau/", "Local Folders/Inbox/Plus/"})
        EXPECT_TRUE(folders.contains(folder)) << folder;
    for (const char* folder : {"Local Folders/Sent/", "Local Folders/Sent/Sous/"})
        EXPECT_FALSE(folders.contains(folder)) << folder;
    // A set drops duplicates, so equal sizes prove there were none. Inbox could come up twice,
    // being named by its own line and covered by its parent's.
    EXPECT_EQ(folders.size(), QSet<QString>(folders.begin(), folders.end()).size()) << "each folder once";

    // An account's line, which names no mailbox, ticks the account and its folders.
    WriteAll(Selection(), SelectionBytes({"1|8|Local Folders/"}));
    Populate("", "8");
    tree->expandItem(Row("Messagerie/ThunderBird"));
    EXPECT_EQ(Row("Messagerie/ThunderBird/Local Folders")->state, 1);
    EXPECT_EQ(Row(top + "Nouveau")->state, 1);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    EXPECT_TRUE(QString::fromUtf8(Saved().mid(4)).split('\n').contains("1|8|Local Folders/"));
}

TEST_F(SelectionFileTest, EmptyVersionTwoAndKeepModified)
{
    Populate();
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    // An empty selection still writes the header. The explicit length keeps the comparison to
    // these four bytes.
    EXPECT_EQ(Saved(), QByteArray("RJ\x01\x01", 4));

    // The literal is split after \x02 because a hex escape swallows following hex digits, and the
    // next character is '0'. The length is 4 header bytes plus the 8 of "0|0|/x/\n".
    const QByteArray version2("RJ\x01\x02" "0|0|/x/\n", 12);
    WriteAll(Selection(), version2);
    SeedMailClients({"Outlook Express"});
    Populate("", "6");
    EXPECT_EQ(Saved(), version2) << "populate leaves a file it cannot read";

    Toggle(Row("Mes documents"));
    // With true as second argument the selection is written but still counts as modified, unlike
    // the saves with false. A copy made for a size calculation must not pass for a real save.
    ASSERT_TRUE(tree->SaveSelection(GetTmpPath() + "calculate.txt", true));
    EXPECT_TRUE(tree->IsModified());
    EXPECT_EQ(ReadAll(GetTmpPath() + "calculate.txt"), SelectionBytes({"0|4|"}));
}

// The older form has no header, ends lines with \r\n and closes them with "|1" on the folder or
// "|0" on the file. Populate() alone rewrites the file: the folder gains a final '/', the last
// field goes, and byte \351 (é) becomes the two bytes \303\251.
TEST_F(SelectionFileTest, OlderFileConvertsFromWindows1252)
{
    MakeFile("boot.ini");
    MakeDir("donn\u00e9es");
    const QString d = Disk();
    // Here the path is part of the printf format itself, so Disk() must hold no '%' or backslash.
    const QByteArray old = Printf({"0|0|" + d + "donn\\351es|1\\r\\n0|0|" + d + "boot.ini|0\\r\\n"});
    WriteAll(Selection(), old);
    Populate();
    const QByteArray expected = Printf({"RJ\\001\\001" "0|0|" + d + "donn\\303\\251es/\\n0|0|" + d + "boot.ini\\n"});
    EXPECT_EQ(Saved(), expected);
    EXPECT_EQ(DiskRow("donn\u00e9es")->state, 1);
    EXPECT_EQ(DiskRow("boot.ini")->state, 1);
}

TEST_F(SelectionFileTest, TheOne1252TableAgreesWithIconv)
{
    QByteArray high;
    // An int counter, because one byte could not go past 0xFF to end the loop. Of the 128 values,
    // 5 are left out and 123 remain; none is '|' or a line break, so they form one path in one
    // line.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)   // undefined in CP1252
            high += char(b);
    }
    WriteAll(env.Path("high.txt"), high);
    const ProgramResult iconv = RunProgram("iconv", {"-f", "CP1252", "-t", "UTF-8", env.Path("high.txt")});
    ASSERT_EQ(iconv.exitCode, 0);
    WriteAll(Selection(), "0|0|" + high + "|0\n");
    Populate();
    // Converted into the file even though no drive holds the path.
    EXPECT_EQ(Saved(), QByteArray("RJ\x01\x01" "0|0|", 8) + iconv.out + '\n');
}

// A conversion that cannot be written must lose nothing: the old bytes stay as they were, both
// failures are logged, and the tree still shows the selection it read.
TEST_F(SelectionFileTest, UnwritableFolderKeepsTheOldFileAndShowsTheSelection)
{
    MakeDir("data");
    const QByteArray old = "0|0|" + Disk().toUtf8() + "data|1\r\n";
    WriteAll(Selection(), old);
    RecordingLogger log;
    {
        ScopedFileModesBind modes;
        // With read and search rights but no write right, files in the folder can still be opened
        // by name, but none can be created, renamed or removed there.
        ASSERT_TRUE(QFile::setPermissions(DataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Populate();
        EXPECT_FALSE(tree->SaveSelection(Selection(), false));
        QFile::setPermissions(DataFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_EQ(ReadAll(Selection()), old);
    EXPECT_TRUE(log.Has("C_RJBackTree::RestoreSelection() > Convert Selection ERROR"));
    EXPECT_TRUE(log.Has("C_RJBackTree::SaveSelection() > ERROR open file"));
    EXPECT_EQ(DiskRow("data")->state, 1);
}

TEST_F(SelectionFileTest, FileScannerCountsWhatTheTreeSelected)
{
    MakeFile("a.txt", "aaaa");
    MakeFile("cache/big.bin", QByteArray(5000, 'c'));
    MakeFile("sub/inner/x.txt", "xxxxxxx");
    MakeFile("sub/y.txt", "yy");
    MakeFile("other/z.txt", "z");
    Populate();
    Toggle(DiskRow(""));
    ExpandDisk("");
    Toggle(DiskRow("cache"));
    // A file of a never-expanded folder, from the file.
    MakeFile("never/n.txt", "nnn");
    const QString calculate = GetTmpPath() + "calculate.txt";
    ASSERT_TRUE(tree->SaveSelection(calculate, true));
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    QByteArray bytes = ReadAll(Selection());
    // This file is covered by the ticked drive and also has its own line, so the scanner must not
    // count it twice.
    bytes += ("0|0|" + Disk() + "never/n.txt\n").toUtf8();
    WriteAll(Selection(), bytes);
    Populate();
    ASSERT_TRUE(tree->SaveSelection(calculate, true));

    C_RJFileScanner scanner;
    scanner.Init(calculate, QString(), QString(), true, nullptr);
    scanner.ScanWithProgress();
    // find prints paths starting with exactly this text. With the final '/' kept, "$0/cache" would
    // hold two slashes and -path would match nothing, so cache would be counted.
    const QString d = Disk().chopped(1);
    const ProgramResult find = RunProgram(
        "sh", {"-c", "find \"$0\" -path \"$0/cache\" -prune -o -path \"$0/nfs\" -prune -o -path \"$0/proc\" -prune "
                     "-o -type f -printf '%s\\n' | awk '{n++; s+=$1} END{print n, s+0}'",
               d});
    // The files made above give 5 files and 4 + 7 + 2 + 1 + 3 = 17 bytes, thus "5 17"; the 5000
    // bytes in cache are left out on both sides.
    EXPECT_EQ(QString("%1 %2").arg(scanner.GetCount()).arg(scanner.GetTotal()).toUtf8(), find.out.trimmed());
}

TEST_F(SelectionFileTest, LinesWithLineBreaksAreNeverWritten)
{
    WriteAll(Selection(), SelectionBytes({"0|4|"}));
    Populate();
    // A mail folder name holding a line feed cannot make a line of its own.
    SeedMailClients({"Outlook Express"});
    Populate("", "6");
    C_RJBackTreeItem* oe = Row("Messagerie/Outlook Express");
    ASSERT_TRUE(oe);
    // Written as it stands, the name would break into two lines, the second starting with
    // "0|0|/etc/", which is how a disk folder is selected. The row itself must not appear either.
    tree->AddMailFolders("6|", {"40|evil\n0|0|/etc/|0", "41|fine|40"});
    EXPECT_EQ(ChildNames(oe).filter("evil").size(), 0);
    Toggle(oe);
    ASSERT_TRUE(tree->SaveSelection(Selection(), false));
    for (const QByteArray& line : Saved().mid(4).split('\n'))
        EXPECT_FALSE(line.startsWith("0|0|/etc")) << line.toStdString();
}

TEST_F(SelectionFileTest, PopulateAndClearPostedDuringALongListingRunAfterIt)
{
    MakeDir("big");
    ASSERT_EQ(RunProgram("sh", {"-c", "cd \"$0\" && seq 1 20000 | xargs touch", Disk() + "big"}).exitCode, 0);
    Populate();
    ExpandDisk("");
    // Nothing posted here runs until an event loop turns, which the listing does by itself during
    // expandItem(). The check is posted last, so a Clear() carried out at once would already have
    // removed the row it looks for.
    QTimer::singleShot(0, tree, [this] { tree->Clear(); });
    QTimer::singleShot(0, tree, [this] { Populate(); });
    bool intactWhileListing = false;
    QTimer::singleShot(0, tree, [this, &intactWhileListing] {
        // Inside the listing's first event-loop turn: the posted calls wait.
        intactWhileListing = DiskRow("big") != nullptr;
    });
    tree->expandItem(DiskRow("big"));
    EXPECT_TRUE(intactWhileListing);
    // They ran once the listing returned: a fresh tree, the folder not listed.
    EXPECT_EQ(ChildNames(tree->topLevelItem(0)), (QStringList{"Mes documents", "Poste de travail"}));
    EXPECT_TRUE(ChildNames(DiskRow("")).isEmpty());
}

TEST_F(SelectionFileTest, Screenshots)
{
    MakeFile("docs/a.txt", "aaaa");
    MakeFile("docs/b.txt", "b");
    MakeFile("part/in.txt", "i");
    MakeFile("part/out.txt", "o");
    MakeFile("excl/x.txt", "x");
    MakeFile("excl/y.txt", "y");
    MakeFile("gone.txt", "g");
    SeedMailClients({"Outlook Express"});
    SeedOEStore(env);
    Populate("", "6");
    SaveScreenshotImage(window->grab().toImage(), "backtree-populated");

    ExpandDisk("");
    Toggle(DiskRow("docs"));
    tree->expandItem(DiskRow("part"));
    Toggle(DiskRow("part/in.txt"));
    Toggle(DiskRow("excl"));
    tree->expandItem(DiskRow("excl"));
    Toggle(DiskRow("excl/x.txt"));
    Toggle(DiskRow("gone.txt"));
    // Deleted after being ticked and before Refresh(), so that the picture includes a selected
    // file which is missing, beside the ticked, partly ticked and partly excluded folders.
    QFile::remove(Disk() + "gone.txt");
    tree->Refresh();
    tree->scrollToItem(DiskRow(""), QAbstractItemView::PositionAtTop);
    SaveScreenshotImage(window->grab().toImage(), "backtree-states");

    // The confirmation on the look's own box, over a tree of its own.
    C_RJMessageBox real(200, 20);
    bool ok = false;
    real.SetBackground(C_RJStyleCrypt::LoadFromCryptData("img_popup.bmp", &ok), 7, 7, 7, 7);
    real.SetOwner(window.get());
    // As a local declared after the box, this tree is destroyed before the box it points to, and
    // leaves its parent window by itself.
    C_RJBackTree asking(window.get());
    ASSERT_TRUE(asking.Init(checks.data(), &icons, &real, &lock, window.get(), C_RJDisplayLabels()));
    asking.populate("", "", Selection());
    bool shown = false;
    // Waits on timers until the box runs its modal loop (it shows before the
    // loop starts, and a box closed then would leave the loop running).
    std::function<void()> whenShown = [&] {
        if (!real.isVisible() || QThread::currentThread()->loopLevel() == 0) {
            QTimer::singleShot(10, &real, whenShown);
            return;
        }
        shown = true;
        SaveScreenshot("backtree-confirmation");
        real.Buttons().at(1)->click();
    };
    // Posted before the toggle, because Toggle() does not return until the box is closed. Clicking
    // the second button refuses the change, so the row must end with state 0.
    QTimer::singleShot(0, &real, whenShown);
    Toggle(asking.FindItemByKey(C_RJBackTree::kDocumentsKey));
    EXPECT_TRUE(shown);
    EXPECT_EQ(asking.FindItemByKey(C_RJBackTree::kDocumentsKey)->state, 0);
}
