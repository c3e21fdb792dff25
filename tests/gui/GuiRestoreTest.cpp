// Restore, preview and deletion of stored data driven from the window, with
// the real core in process against the HTTPS stand-in (GuiProgramTest), after
// backups of a small tree made from the same window. Restored files are
// checked with sha256sum and cmp, listings with the dump tool and awk.
#include "Faults.h"
#include "GuiProgramFixture.h"
#include "TreeRows.h"
#include "routes_script.h"

#include "base/IAppCenter.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/GuiPassword.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/SkinButtons.h"
#include "gui/pages/PanData.h"
#include "gui/pages/PanDelete.h"
#include "gui/pages/PanHistory.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "gui/pages/PanRestore.h"
#include "gui/trees/JournalSummary.h"
#include "gui/trees/LogTree.h"
#include "gui/trees/LogsTree.h"
#include "gui/trees/RestoreTree.h"
#include "platform/Clock.h"
#include "support/Process.h"
#include "support/PumpUntil.h"
#include "support/RecordingShell.h"
#include "support/Screenshot.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

const QString kDumper = QStringLiteral(SV_SOURCE_DIR "/tests/data/stringfile_dump.py");

template <class Page>
Page* PageOf(int panel)
{
    return dynamic_cast<Page*>(GetBackGUI()->GetPanel(panel));
}

C_Panel_Content_PanRestore* RestorePage()
{
    return PageOf<C_Panel_Content_PanRestore>(PANEL_RESTORE);
}

C_Panel_Content_PanDelete* DeletePage()
{
    return PageOf<C_Panel_Content_PanDelete>(PANEL_DELETE);
}

C_Panel_Content_PanData* DataPage()
{
    return PageOf<C_Panel_Content_PanData>(PANEL_DATA);
}

QWidget* Tab(E_RJTab tab)
{
    return GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(tab);
}

// The row of a stored absolute path: below the root row, the drive row "/"
// and one row per component.
C_RJRestoreTreeItem* RowOf(C_RJRestoreTree* tree, const QString& path)
{
    QTreeWidgetItem* top = tree->topLevelItemCount() ? tree->topLevelItem(0) : nullptr;
    return static_cast<C_RJRestoreTreeItem*>(RowBelow(top, QStringList{"/"} + path.split('/', Qt::SkipEmptyParts)));
}

void Tick(C_RJRestoreTree* tree, C_RJRestoreTreeItem* row)
{
    ASSERT_NE(row, nullptr);
    tree->OnCheckClicked(row, row->state);
}

// The restore's options: "Autre" with `target`, and "Conserver".
void KeepInto(const QString& target)
{
    C_Panel_Content_PanRestore_MenuPan_OptionPan* options = RestorePage()->MenuPan()->OptionPan();
    options->OtherButton()->setChecked(true);
    options->FolderField()->setText(target);
    options->KeepButton()->setChecked(true);
}

} // namespace

class GuiRestoreTest : public GuiProgramTest {
protected:
    void SetUp() override
    {
        GuiProgramTest::SetUp();
        tree = env.Path("tree/");
        note = tree + "doc/note.txt";
        accents = tree + "été à Noël.txt";
        big = tree + "gros.bin";
        Put("doc/note.txt", "premiere version\n");
        // A minute older than the second version written later: the listing
        // orders one file's versions by their modification second, and two
        // versions of the same second by size, not by age.
        QFile first(note);
        ASSERT_TRUE(first.open(QIODevice::ReadWrite));
        ASSERT_TRUE(first.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        Put("été à Noël.txt", "des accents et des blancs\n");
        Put("gros.bin", RandomBytes(600000, 3));
        WriteAll(env.Path("note-v1.txt"), ReadAll(note));
        const ProgramResult manifest = RunProgram("sha256sum", {note, accents, big});
        ASSERT_EQ(manifest.exitCode, 0);
        WriteAll(env.Path("manifest-v1"), manifest.out);
        const QString data = env.UserHome() + ".local/share/Solvanta/";
        QDir().mkpath(data);
        WriteAll(data + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + tree.toUtf8() + "\n");
    }

    int LogCount(const QString& text) const { return int(CoreLog().count(text)); }
    // Waits for one more log line of the state change than `before` counted.
    bool StateReached(int state, bool on, int before, int ms = 300000) const
    {
        const QString line = QStringLiteral("C_RJStateManager::SetState(%1, %2)").arg(state).arg(on ? 1 : 0);
        return PumpUntil([&] { return LogCount(line) > before; }, ms);
    }
    int StateCount(int state, bool on) const
    {
        return LogCount(QStringLiteral("C_RJStateManager::SetState(%1, %2)").arg(state).arg(on ? 1 : 0));
    }

    // "Lancer une sauvegarde", then its end.
    void Backup()
    {
        const int ended = StateCount(12, false);
        QTest::mouseClick(GetHomePage()->MenuPan()->ManualBackupPan()->StartButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(12, false, ended));
    }
    // Two backups with the note changed in between: the note is stored in two versions.
    void BackupTwice()
    {
        Backup();
        WriteAll(note, "seconde version, un peu plus longue\n");
        Backup();
    }
    // "DONNEES", then "RESTAURATION" or "NETTOYAGE"; the restore page once
    // its tree is built (the delete page waits for its password).
    void OpenRestorePage()
    {
        const int shown = StateCount(6, true);
        QTest::mouseClick(Tab(TAB_DATA), Qt::LeftButton);
        QTest::mouseClick(DataPage()->MenuPan()->RestoreTabButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(6, true, shown));
    }
    QString UserData() const { return GetAppCenter()->GetUserDataPath(); }
    // The listing as text, one line a listing line.
    QString DumpListing()
    {
        const ProgramResult r = RunProgram(PythonProgram(), {kDumper, UserData() + "listvault"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }
    // The listing lines of one stored path.
    QStringList LinesOf(const QString& path)
    {
        QStringList lines;
        for (const QString& line : DumpListing().split('\n', Qt::SkipEmptyParts)) {
            if (line.section('|', 2, 2) == path)
                lines << line;
        }
        return lines;
    }
    ProgramResult CheckAgainst(const QString& manifest, const QString& root)
    {
        QByteArray text = ReadAll(manifest);
        text.replace("  /", ("  " + root).toUtf8());
        return RunProgram("sha256sum", {"-c", "--strict", "-"}, text);
    }

    // "HISTORIQUE" lists the restore under today with the values awk reads
    // from its journal.
    void CheckHistoryShowsTheRestore()
    {
        QString journal;
        QHash<QString, QString> values;
        for (const C_RJJournalFile& file : ListJournals(GetAppCenter()->GetLogsPath())) {
            const ProgramResult awk = RunProgram(
                "awk",
                {"-F|", R"($1=="TAILLE"||$1=="NB_FICHIER"||$1=="CODE"||$1=="RESULTAT"{print $1"="$2})", file.path});
            QHash<QString, QString> read;
            for (const QString& line : QString::fromUtf8(awk.out).split('\n', Qt::SkipEmptyParts))
                read.insert(line.section('=', 0, 0), line.section('=', 1));
            if (read.value("CODE") == "30") {
                journal = file.path;
                values = read;
                break;
            }
        }
        ASSERT_FALSE(journal.isEmpty()) << "no journal of a restore";
        EXPECT_EQ(values.value("RESULTAT"), "JNL_RESTORE_OK");
        QTest::mouseClick(Tab(TAB_HISTORY), Qt::LeftButton);
        C_Panel_Content_PanHistory* page = GetHistoryPage();
        ASSERT_NE(page, nullptr);
        QTreeWidget* list = page->WestPan()->OperationsList();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        QTreeWidgetItem* day = list->topLevelItem(0);
        EXPECT_EQ(day->text(0), plat::Now().toString("dd/MM/yy"));
        // Two backups and the restore, the newest first.
        ASSERT_EQ(day->childCount(), 3);
        EXPECT_TRUE(day->child(0)->text(0).endsWith(" : Restauration")) << day->child(0)->text(0).toStdString();
        EXPECT_TRUE(day->child(1)->text(0).endsWith(" : Sauvegarde"));
        list->setCurrentItem(day->child(0));
        const QString summary = page->OperationDescPan()->SummaryLabel()->text();
        EXPECT_TRUE(summary.contains("Fichiers : " + values.value("NB_FICHIER") + "<")) << summary.toStdString();
        EXPECT_TRUE(summary.contains("Volume : " + FormatByteSize(values.value("TAILLE").toLongLong()) + "<"))
            << summary.toStdString();
        EXPECT_TRUE(summary.contains("Résultat : La restauration s'est déroulée avec succès<")) << summary.toStdString();
        // The longer result text wraps within the label rather than being cut.
        C_RJLabel* label = page->OperationDescPan()->SummaryLabel();
        EXPECT_LE(label->sizeHint().width(), label->width());
        SaveWindow("restore-e2e-history");
    }

    // The next `count` downloads (-1: all) stall for two minutes once they
    // reach 200,000 bytes: only the large file's does.
    void StallLargeDownloads(int count)
    {
        svc::Fault stall;
        stall.kind = svc::Fault::Kind::Stall;
        stall.prefix = "/cgi/download.cgi";
        stall.count = count;
        stall.afterBytes = 200000;
        stall.stallMs = 120000;
        service().faults().Add(stall);
    }

    QString note, accents, big;
};

// The older version of the note and two single files back into a new folder,
// then a preview of one stored file, then the restore in the history.
TEST_F(GuiRestoreTest, VersionRestoredIntoANewFolderThenPreviewAndHistory)
{
    RecordingShell shell;
    const QString target = env.Path("restaure");
    RunScenario([&] {
        Backup();
        // One version of each file: no version choice, no "Restaurer" before a tick.
        OpenRestorePage();
        C_RJRestoreTree* tree = RestorePage()->TreePan()->Tree();
        C_Panel_Content_PanRestore_MenuPan* menu = RestorePage()->MenuPan();
        EXPECT_FALSE(RestorePage()->TreePan()->VersionChoice()->isVisibleTo(RestorePage()->TreePan()));
        EXPECT_FALSE(menu->RestoreButton()->isVisibleTo(menu));
        QTest::mouseClick(Tab(TAB_HOME), Qt::LeftButton);
        WriteAll(note, "seconde version, un peu plus longue\n");
        Backup();

        OpenRestorePage();
        ASSERT_NE(RowOf(tree, note), nullptr);
        EXPECT_TRUE(RestorePage()->TreePan()->VersionChoice()->isVisibleTo(RestorePage()->TreePan()));
        // The summary, the tree's totals and awk's over the listing agree.
        const ProgramResult totals = RunProgram(
            "sh", {"-c",
                   QString("'%1' '%2' '%3' | awk -F'|' '$1==\"0\" && NF>9 {k=$2\"|\"$3; if(k!=p){n++; s+=$5}; p=k} "
                           "END{print n, s}'")
                       .arg(PythonProgram(), kDumper, UserData() + "listvault")});
        EXPECT_EQ(QString::fromUtf8(totals.out).trimmed(), QString("%1 %2").arg(tree->entryCount).arg(tree->totalSize));
        EXPECT_EQ(tree->entryCount, 3);
        EXPECT_EQ(RestorePage()->TreePan()->InfoLabel()->text(),
                  QString("Espace distant : %1 (3 fichiers)")
                      .arg(FormatByteSize(tree->totalSize, GetBackGUI()->GetDisplayLabels())));

        // The oldest version; every file ticked, "Autre" in a new folder, "Conserver".
        RestorePage()->TreePan()->VersionChoice()->setCurrentIndex(1);
        for (const QString& file : {note, accents, big})
            Tick(tree, RowOf(tree, file));
        EXPECT_TRUE(menu->RestoreButton()->isVisibleTo(menu));
        KeepInto(target);
        SaveWindow("restore-e2e-chosen");
        const int ended = StateCount(10, false);
        QTest::mouseClick(menu->RestoreButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(10, false, ended));
        EXPECT_TRUE(tree->isEnabled());
        SaveWindow("restore-e2e-done");

        // A double click on a stored file: the shell opens a copy of its bytes.
        C_RJRestoreTreeItem* row = RowOf(tree, accents);
        ASSERT_NE(row, nullptr);
        tree->scrollToItem(row);
        const QRect rect = tree->visualItemRect(row);
        // The view reports a double click on the row its press chose.
        const QPoint at(rect.right() - 100, rect.center().y());
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(tree->isEnabled());
        ASSERT_TRUE(PumpUntil([&] { return tree->isEnabled(); }, 120000));
        EXPECT_EQ(GetBackGUI()->cursor().shape(), Qt::ArrowCursor);
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_EQ(ReadAll(shell.opened[0]), ReadAll(accents));

        CheckHistoryShowsTheRestore();
    });

    const ProgramResult check = CheckAgainst(env.Path("manifest-v1"), target + "/");
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    const ProgramResult cmp = RunProgram("cmp", {env.Path("note-v1.txt"), target + note});
    EXPECT_EQ(cmp.exitCode, 0) << cmp.out.toStdString();
    // The user's own files are as they were.
    EXPECT_EQ(ReadAll(note), "seconde version, un peu plus longue\n");
}

// A line of the service's listing that the program cannot read (neither
// size nor CRC) below a backed-up folder: the restore page counts it below
// the tree, and a restore of that folder ends with errors (its box, its
// journal, the history), never as a plain success, while the files that can
// be read come back.
TEST_F(GuiRestoreTest, AnUnreadableListingLineIsCountedAndItsFolderRestoresWithErrors)
{
    const QString target = env.Path("restaure");
    const QString lost = tree + "doc/perdu.txt";
    QString boxText;
    RunScenario([&] {
        Backup();
        const auto account = svc::ReadAccount(ServiceDir(), "DEMO0001");
        ASSERT_TRUE(account);
        QFile listing(QString::fromStdString(account->folder) + "listing.txt");
        ASSERT_TRUE(listing.open(QIODevice::Append));
        listing.write(("0|0|" + lost + "|r999|12\n").toUtf8());
        listing.close();

        OpenRestorePage();
        C_Panel_Content_PanRestore_TreePan* pane = RestorePage()->TreePan();
        C_RJRestoreTree* tree = pane->Tree();
        EXPECT_EQ(tree->entryCount, 3);
        EXPECT_TRUE(pane->UnreadableLabel()->isVisibleTo(pane));
        EXPECT_EQ(pane->UnreadableLabel()->text(), "Entrées illisibles dans la liste, non restaurables : 1");
        EXPECT_TRUE(LogHas("-Error-C_RJRestoreTree::populate() > ligne ignoree "));
        EXPECT_TRUE(CoreLog().contains(" : 0|0|" + lost.left(lost.lastIndexOf('/'))))
            << "the line's path is logged";

        C_Panel_Content_PanRestore_MenuPan* menu = RestorePage()->MenuPan();
        Tick(tree, RowOf(tree, note.left(note.lastIndexOf('/'))));
        KeepInto(target);
        SaveWindow("restore-e2e-unreadable");
        AnswerBoxWhenShown("restore-e2e-unreadable-box", 0, &boxText);
        const int ended = StateCount(10, false);
        QTest::mouseClick(menu->RestoreButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(10, false, ended));
        ASSERT_TRUE(PumpUntil([&] { return !boxText.isEmpty(); }, 30000));

        const QString summary = NewestRunSummary("Restauration");
        EXPECT_TRUE(summary.contains("Résultat : La restauration comporte des erreurs<")) << summary.toStdString();
    });
    EXPECT_EQ(boxText, "La restauration comporte des erreurs");
    EXPECT_EQ(RunProgram("cmp", {note, target + note}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(target + lost));
    EXPECT_TRUE(CoreLog().contains("Erreur de format : 0|0|" + lost + "|r999|12"));
}

// "Arreter" while the download of a file to put back in its first place
// stalls: the user's copy stays as it is and the page can be used again;
// then the cleaning behind the GUI password removes the note's older version.
TEST_F(GuiRestoreTest, StopDuringAStalledRestoreThenCleaningBehindThePassword)
{
    RunScenario([&] {
        BackupTwice();
        const QByteArray changed = RandomBytes(600000, 4);
        WriteAll(big, changed);
        StallLargeDownloads(1);

        OpenRestorePage();
        C_RJRestoreTree* tree = RestorePage()->TreePan()->Tree();
        C_Panel_Content_PanRestore_MenuPan* menu = RestorePage()->MenuPan();
        Tick(tree, RowOf(tree, big));
        menu->OptionPan()->OriginButton()->setChecked(true);
        menu->OptionPan()->ReplaceButton()->setChecked(true);
        const int started = StateCount(10, true);
        const int ended = StateCount(10, false);
        AnswerBoxWhenShown("restore-e2e-replace-question", 0);
        QTest::mouseClick(menu->RestoreButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(10, true, started));
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (const svc::RequestRecord& r : service().log().Requests()) {
                    if (r.path == "/cgi/download.cgi")
                        return true;
                }
                return false;
            },
            120000));
        EXPECT_TRUE(menu->StopButton()->isVisibleTo(menu));
        SaveWindow("restore-e2e-stalled");
        AnswerBoxWhenShown("restore-e2e-stop-yes", 0);
        QTest::mouseClick(menu->StopButton(), Qt::LeftButton);
        // Well before the stall would end by itself.
        ASSERT_TRUE(StateReached(10, false, ended, 30000));
        EXPECT_EQ(ReadAll(big), changed);
        // Nothing half-written beside it.
        EXPECT_EQ(QDir(this->tree).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"gros.bin", "été à Noël.txt"}));
        EXPECT_TRUE(tree->isEnabled());
        EXPECT_TRUE(menu->RestoreButton()->isVisibleTo(menu));
        EXPECT_FALSE(menu->StopButton()->isVisibleTo(menu));
        EXPECT_TRUE(Tab(TAB_HISTORY)->isEnabled());
        EXPECT_TRUE(menu->OptionPan()->FolderField()->isEnabled());
        SaveWindow("restore-e2e-stopped");

        // The history tells the stop: the newest row is the restore, and its
        // result a stop, not a success.
        const QString summary = NewestRunSummary("Restauration");
        EXPECT_TRUE(summary.contains("Résultat : Restauration arrêtée par l'utilisateur<"))
            << summary.toStdString();
        SaveWindow("restore-e2e-history-stopped");

        // The cleaning, behind the password.
        const QStringList before = LinesOf(note);
        ASSERT_EQ(before.size(), 2) << DumpListing().toStdString();
        GetBackGUI()->GetGuiStore().Set("password", C_RJGuiPassword::Hash("secret"));
        QTest::mouseClick(Tab(TAB_DATA), Qt::LeftButton);
        QTest::mouseClick(DataPage()->MenuPan()->DeleteTabButton(), Qt::LeftButton);
        C_Panel_Content_PanDelete_MenuPan* deleteMenu = DeletePage()->MenuPan();
        C_Panel_Content_PanData_DeleteCodePan* code = deleteMenu->CodePan();
        ASSERT_TRUE(code->isVisibleTo(deleteMenu));
        const int asked = LogCount("C_RJBehavior::Send() > ID : 5");
        code->PasswordField()->setText("Secret");
        AnswerBoxWhenShown("delete-e2e-wrong-password", 0);
        QTest::mouseClick(code->ConfirmButton(), Qt::LeftButton);
        EXPECT_TRUE(code->PasswordField()->text().isEmpty());
        EXPECT_EQ(LogCount("C_RJBehavior::Send() > ID : 5"), asked);
        const int listed = StateCount(4, true);
        code->PasswordField()->setText("secret");
        QTest::mouseClick(code->ConfirmButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(4, true, listed));
        C_RJDeleteTree* deleteTree = DeletePage()->TreePan()->Tree();
        DeletePage()->TreePan()->VersionChoice()->setCurrentIndex(2);
        C_RJRestoreTreeItem* group = RowOf(deleteTree, note);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->versions.size(), 1);
        Tick(deleteTree, group->versions[0]);
        SaveWindow("delete-e2e-chosen");
        const int deleted = StateCount(8, false);
        QTest::mouseClick(deleteMenu->CleanButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(8, false, deleted));

        // A new listing: the chosen version is gone, the other stays.
        OpenRestorePage();
        const QStringList after = LinesOf(note);
        ASSERT_EQ(after.size(), 1) << DumpListing().toStdString();
        EXPECT_TRUE(before.contains(after[0]));
        EXPECT_EQ(after[0].section('|', 4, 4), QString::number(QByteArray("seconde version, un peu plus longue\n").size()));
        EXPECT_TRUE(RowOf(tree, note)->versions.isEmpty());
    });
}

// SIGTERM (a logout) while a restore runs ends the program through its usual
// end, which stops the restore as "Arreter" does: its journal, kept for the
// history and sent to the service, tells a stopped restore, never a complete
// one, and the entry cut short is not in the target folder.
TEST_F(GuiRestoreTest, ProgramEndDuringARestoreIsJournalledAsAStop)
{
    const QString target = env.Path("restaure");
    QString logs;
    RunScenario([&] {
        Backup();
        logs = GetAppCenter()->GetLogsPath();
        StallLargeDownloads(-1);

        OpenRestorePage();
        const QString stalled = "fichier=" + LinesOf(big).value(0).section('|', 3, 3) + ".enc";
        C_RJRestoreTree* tree = RestorePage()->TreePan()->Tree();
        C_Panel_Content_PanRestore_MenuPan* menu = RestorePage()->MenuPan();
        for (const QString& file : {note, accents, big})
            Tick(tree, RowOf(tree, file));
        KeepInto(target);
        const int started = StateCount(10, true);
        QTest::mouseClick(menu->RestoreButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(10, true, started));
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (const svc::RequestRecord& r : service().log().Requests()) {
                    if (r.path == "/cgi/download.cgi" && QString::fromStdString(r.body) == stalled)
                        return true;
                }
                return false;
            },
            120000));
        ::kill(::getpid(), SIGTERM);
        ASSERT_TRUE(PumpUntil(
            [&] { return LogHas(QStringLiteral("C_RJBackGUI::OnEndSignal() > %1").arg(SIGTERM)); }, 30000));
    });

    const auto account = svc::ReadAccount(ServiceDir(), "DEMO0001");
    ASSERT_TRUE(account);
    const struct {
        const char* name;
        QString folder;
    } copies[] = {{"kept for the history", logs},
                  {"sent to the service", QString::fromStdString(account->folder) + "journals/"}};
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.name);
        QString restore;
        for (const C_RJJournalFile& file : ListJournals(copy.folder)) {
            const QByteArray text = ReadAll(file.path);
            if (text.contains("\nCODE|30\n") || text.contains("\nCODE|35\n"))
                restore = QString::fromUtf8(text);
        }
        ASSERT_FALSE(restore.isEmpty()) << "no journal of a restore";
        EXPECT_TRUE(restore.contains("\nRESULTAT|CANCELED_BYUSER\n")) << restore.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(target + big));
}

// Each failure is told as itself and leaves the window at rest: a listing
// that comes as a page, a deletion job the service answers 500 to (the
// history shows a failed deletion with nothing deleted, the file stays
// stored) and a restore whose start gets an empty reply. Then a second click,
// on "Arreter" which now stands where "Restaurer" was, asks and stops nothing.
TEST_F(GuiRestoreTest, FailuresAreToldAndASecondClickDoesNotStopTheRestore)
{
    const QString target = env.Path("restaure");
    QString logs;
    RunScenario([&] {
        Backup();
        logs = GetAppCenter()->GetLogsPath();
        C_RJBackLook* look = GetBackGUI()->GetLook();
        QString told;

        service().faults().Add({svc::Fault::Kind::Status, "/cgi/getlist.cgi", 1, 200});
        QTest::mouseClick(Tab(TAB_DATA), Qt::LeftButton);
        AnswerBoxWhenShown("listing-e2e-not-received", 0, &told);
        QTest::mouseClick(DataPage()->MenuPan()->RestoreTabButton(), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return !told.isEmpty(); }, 120000));
        EXPECT_EQ(told, "La liste de vos données n'a pas pu être reçue");
        EXPECT_TRUE(DataPage()->isVisible());
        EXPECT_FALSE(Tab(TAB_DATA)->isEnabled()) << "DONNEES is the current tab";
        look->FlushFooter();
        EXPECT_TRUE(look->MainPanel()->Footer()->StatusLine1()->text().isEmpty());
        SaveWindow("listing-e2e-back-on-data");

        // The job is the deletion's first upload; its journal goes.
        service().faults().Add({svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1, 500});
        const int listed = StateCount(4, true);
        QTest::mouseClick(DataPage()->MenuPan()->DeleteTabButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(4, true, listed));
        C_RJDeleteTree* deleteTree = DeletePage()->TreePan()->Tree();
        Tick(deleteTree, RowOf(deleteTree, note));
        told.clear();
        AnswerBoxWhenShown("delete-e2e-not-sent", 0, &told);
        QTest::mouseClick(DeletePage()->MenuPan()->CleanButton(), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return !told.isEmpty(); }, 120000));
        EXPECT_EQ(told, "La suppression n'a pas pu être envoyée");
        EXPECT_TRUE(GetHomePage()->isVisible());

        const QString summary = NewestRunSummary("Suppression");
        EXPECT_TRUE(summary.contains("Résultat : Echec de la suppression<")) << summary.toStdString();
        C_RJLogTree* entries = GetHistoryPage()->CenterPan()->EntriesList();
        ASSERT_EQ(entries->topLevelItemCount(), 1);
        QTreeWidgetItem* top = entries->topLevelItem(0);
        ASSERT_EQ(top->childCount(), 1);
        EXPECT_EQ(top->child(0)->text(0), "Erreurs");
        ExpandEveryRow(entries);
        const QList<QTreeWidgetItem*> failed = entries->findItems("note.txt",
                                                                  Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(failed.size(), 1);
        for (QTreeWidgetItem* row = failed[0]; row; row = row->parent())
            EXPECT_NE(row->text(0), "Effacés");
        SaveWindow("delete-e2e-history-failed");

        OpenRestorePage();
        C_RJRestoreTree* tree = RestorePage()->TreePan()->Tree();
        ASSERT_NE(RowOf(tree, note), nullptr) << "the file is still stored";
        C_Panel_Content_PanRestore_MenuPan* menu = RestorePage()->MenuPan();
        KeepInto(target);
        Tick(tree, RowOf(tree, big));

        service().script().ReplyOnce("RESTORE_START", "");
        told.clear();
        AnswerBoxWhenShown("restore-e2e-not-started", 0, &told);
        QTest::mouseClick(menu->RestoreButton(), Qt::LeftButton);
        ASSERT_TRUE(PumpUntil([&] { return !told.isEmpty(); }, 120000));
        EXPECT_EQ(told, "La restauration n'a pas pu démarrer");
        EXPECT_TRUE(menu->RestoreButton()->isVisibleTo(menu));
        EXPECT_TRUE(tree->isEnabled());
        EXPECT_TRUE(Tab(TAB_HISTORY)->isEnabled());

        // The large file's download holds a few seconds: the question is
        // asked while the restore runs, and "Non" lets it go on to its end.
        svc::Fault hold;
        hold.kind = svc::Fault::Kind::Stall;
        hold.prefix = "/cgi/download.cgi";
        hold.count = 1;
        hold.afterBytes = 200000;
        hold.stallMs = 3000;
        service().faults().Add(hold);
        const int started = StateCount(10, true);
        const int ended = StateCount(10, false);
        QTest::mouseClick(menu->RestoreButton(), Qt::LeftButton);
        ASSERT_TRUE(StateReached(10, true, started));
        QString asked;
        AnswerBoxWhenShown("restore-e2e-stop-question", 1, &asked);
        QTest::mouseClick(menu->StopButton(), Qt::LeftButton);
        EXPECT_EQ(asked, "Voulez-vous annuler la restauration ?");
        told.clear();
        AnswerBoxWhenShown("restore-e2e-done-after-no", 0, &told);
        ASSERT_TRUE(StateReached(10, false, ended));
        ASSERT_TRUE(PumpUntil([&] { return !told.isEmpty(); }, 120000));
        EXPECT_EQ(told, "La restauration s'est déroulée avec succès");
    });

    EXPECT_EQ(ReadAll(target + big), ReadAll(big));
    // No journal tells a stop: neither the start that failed nor the restore asked about.
    ASSERT_FALSE(logs.isEmpty());
    for (const C_RJJournalFile& file : ListJournals(logs))
        EXPECT_FALSE(ReadAll(file.path).contains("CANCELED_BYUSER")) << file.path.toStdString();
}
