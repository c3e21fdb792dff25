/*
 * Drives the advanced selection window by its own buttons and fields, from a typed title and
 * extension to the saved filter file and the scan that reads it. The fixtures seed a registry hive
 * from which the system groups are built, then open the window through the state manager, so a
 * test body begins on an open window. Typed entries become groups and rows of the tree, a save
 * turns them into filtre.txt under UserData(), and a cancel reloads the last saved selection.
 * Messages land in the recording box, except in the one test that swaps in the real one.
 */
#include "ReactionsFixture.h"

#include "data/DataFile.h"
#include "data/FileScanner.h"
#include "data/FilterLine.h"
#include "gui/BehaviorAdvancedSelection.h"
#include "gui/PanelMain.h"
#include "gui/kit/Label.h"
#include "gui/kit/MessageBox.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/trees/FilterTree.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class AdvancedControllerTest : public ReactionsTest {
protected:
    // Gives .doc a class whose open command runs WINWORD.EXE, while the class of .jpg has no
    // command at all. The tests rely on that difference: "Microsoft Word" is listed in both views
    // of the system row, "Images" only once the known applications are added.
    void PrepareFolders() override
    {
        ReactionsTest::PrepareFolders();
        SeedRegistryHiveText(QStringLiteral("HKEY_CLASSES_ROOT"),
                             "[.doc]\n@=REG_SZ:Word.Document.8\n"
                             "[Word.Document.8\\shell\\open\\command]\n@=REG_SZ:WINWORD.EXE\n"
                             "[.jpg]\n@=REG_SZ:jpegfile\n"
                             "[jpegfile]\n@=REG_SZ:Image JPEG\n");
    }
    // The base SetUp has to come first, since the lookups go through the GUI it leaves ready. The
    // cast gives null if the registered controller is of another type; the assertion then ends
    // SetUp and the test body does not run. The window is opened last, with the four pointers
    // already set.
    void SetUp() override
    {
        ReactionsTest::SetUp();
        window = GetBackGUI()->GetLook()->AdvancedSelection();
        menu = window->MenuPan();
        tree = window->TreePan()->Tree();
        controller = dynamic_cast<C_Behavior_AdvancedSelection*>(behavior->GetController(CONTROLLER_ADVANCED_SELECTION));
        ASSERT_NE(controller, nullptr);
        states->SetState(C_RJStateManager::STATE_ADVANCED_SHOWN, true);
    }
    // Searches the direct children only, by exact and case-sensitive text of the first column, and
    // returns the first match. The null result is used by the tests as proof that a group does not
    // exist, so a title misspelt in such a check would pass unnoticed.
    C_RJTreeFilterItem* Group(const C_RJTreeFilterItem* top, const QString& name) const
    {
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(0) == name)
                return top->Child(i);
        return nullptr;
    }
    // Goes through the real fields and button rather than the controller, so the checks on the
    // input run as they do for a user. click() emits its signal before it returns, which lets the
    // tests read the tree on the next line.
    void Add(const QString& title, const QString& extension)
    {
        menu->AddPan()->TitleField()->setText(title);
        menu->AddPan()->ExtensionField()->setText(extension);
        menu->AddPan()->AddButton()->click();
    }
    // Writes each row as its text followed by its state number: extension "doc" at state 0 gives
    // "doc0". A null group gives an empty list, so a missing group and an empty one look alike
    // here; use Group() to tell them apart. The unchecked cast requires children that are
    // C_RJTreeFilterItem.
    QStringList Rows(const QTreeWidgetItem* group) const
    {
        QStringList rows;
        for (int i = 0; group && i < group->childCount(); ++i)
            rows << group->child(i)->text(0) + QString::number(static_cast<const C_RJTreeFilterItem*>(group->child(i))->state);
        return rows;
    }

    // Set by SetUp and borrowed from the GUI and the behavior; the fixture deletes none of them.
    C_Panel_AdvancedSelection* window = nullptr;
    C_Panel_AdvancedSelection_MenuPan* menu = nullptr;
    C_RJTreeFilter* tree = nullptr;
    C_Behavior_AdvancedSelection* controller = nullptr;
};

// Every Office program registered, two types for Word, beside a type of another program.
class AdvancedOfficeTest : public AdvancedControllerTest {
protected:
    // Calls the ReactionsTest version, not that of the direct parent, so the smaller hive is not
    // seeded before this one. The commands differ on purpose in form: some carry "/n", Excel's is
    // in lower case and sits under "edit" instead of "open", and all four programs must still be
    // recognised.
    void PrepareFolders() override
    {
        ReactionsTest::PrepareFolders();
        SeedRegistryHiveText(QStringLiteral("HKEY_CLASSES_ROOT"),
                             "[.doc]\n@=REG_SZ:Word.Document.8\n"
                             "[.docx]\n@=REG_SZ:Word.Document.12\n"
                             "[Word.Document.8\\shell\\open\\command]\n@=REG_SZ:WINWORD.EXE /n\n"
                             "[Word.Document.12\\shell\\open\\command]\n@=REG_SZ:WINWORD.EXE /n\n"
                             "[.xls]\n@=REG_SZ:Excel.Sheet.8\n"
                             "[Excel.Sheet.8\\shell\\edit\\command]\n@=REG_SZ:excel.exe\n"
                             "[.ppt]\n@=REG_SZ:PowerPoint.Show.8\n"
                             "[PowerPoint.Show.8\\shell\\open\\command]\n@=REG_SZ:POWERPNT.EXE\n"
                             "[.mdb]\n@=REG_SZ:Access.Application\n"
                             "[Access.Application\\shell\\open\\command]\n@=REG_SZ:MSACCESS.EXE\n"
                             "[.jpg]\n@=REG_SZ:jpegfile\n"
                             "[jpegfile]\n@=REG_SZ:Image JPEG\n");
    }
};

} // namespace

TEST_F(AdvancedControllerTest, AddCheckedAndMerged)
{
    // "DOC" is stored as "doc", which is why the second Add with "doc" is a duplicate and leaves
    // one row. The third finds the group by its title and appends to it, in order of entry.
    Add("Mes docs", "DOC");
    EXPECT_EQ(QStringList{"doc0"}, Rows(Group(tree->PersonalRow(), "Mes docs")));
    Add("Mes docs", "doc");
    Add("Mes docs", "txt");
    EXPECT_EQ((QStringList{"doc0", "txt0"}), Rows(Group(tree->PersonalRow(), "Mes docs")));
    // An empty title or an empty extension is dropped in silence: no group appears and, as the
    // last check of this block shows, no message is raised.
    Add("", "x");
    Add("Vide", "");
    EXPECT_EQ(nullptr, Group(tree->PersonalRow(), "Vide"));
    EXPECT_TRUE(box.runs.isEmpty());

    // Each input holds one forbidden character, at the end, in the middle or alone. The assertion
    // on runs comes before last(), which must not be called on an empty list.
    for (const char* bad : {"a.b", "a?", "a|b", "*", "a/b", "a\\b", ":", "<", ">", "\""}) {
        Add("Interdit", QString::fromLatin1(bad));
        ASSERT_FALSE(box.runs.isEmpty()) << bad;
        EXPECT_EQ(QString::fromUtf8("Une extension ne peut contenir les caractères suivant :\n\\ / : * ? \" < > | ."),
                  box.runs.last().text);
    }
    // Ten inputs, ten messages: one box for each refusal, and none left over from the additions
    // above.
    EXPECT_EQ(10, box.runs.size());
    EXPECT_EQ(nullptr, Group(tree->PersonalRow(), "Interdit"));
}

TEST_F(AdvancedControllerTest, ClickedRowsFillThePanesAndOnlyPersonalRowsChange)
{
    Add("Photos", "jpg");
    C_RJTreeFilterItem* personal = Group(tree->PersonalRow(), "Photos");
    C_RJTreeFilterItem* word = Group(tree->SystemRow(), "Microsoft Word");
    // Stops here if either group is missing, because the table below already calls
    // personal->child(0).
    ASSERT_TRUE(personal && word);
    // The order of the rows matters, as each case starts from what the former one left. The
    // extension row fills in "jpg" and "Photos : *.jpg"; the system group and the personal root
    // then hide both panes but leave those texts as they were, hence the repeated values.
    const struct {
        QTreeWidgetItem* row;
        bool del, upd;
        const char* addTitle;
        const char* addExtension;
        const char* label;
    } cases[] = {
        {personal, true, true, "Photos", "", "Photos"},
        {personal->child(0), true, false, "Photos", "jpg", "Photos : *.jpg"},
        {word, false, false, "Photos", "jpg", "Photos : *.jpg"},
        {tree->PersonalRow(), false, false, "Photos", "jpg", "Photos : *.jpg"},
    };
    for (const auto& c : cases) {
        controller->onNodeClicked(c.row, 0);
        EXPECT_EQ(c.del, !menu->DelPan()->isHidden()) << c.label;
        EXPECT_EQ(c.upd, !menu->UpdPan()->isHidden()) << c.label;
        EXPECT_EQ(c.addTitle, menu->AddPan()->TitleField()->text());
        EXPECT_EQ(c.addExtension, menu->AddPan()->ExtensionField()->text());
        EXPECT_EQ(c.label, menu->DelPan()->SubjectLabel()->text());
    }
    controller->onNodeClicked(personal, 0);
    EXPECT_TRUE(SaveScreenshotImage(GetBackGUI()->grab().toImage(), "advanced_selection_personal_group"));
    controller->onNodeClicked(personal->child(0), 0);
    EXPECT_TRUE(SaveScreenshotImage(GetBackGUI()->grab().toImage(), "advanced_selection_extension"));

    // Refused on a system row, done on a personal one.
    tree->setCurrentItem(word);
    // Typed once and used by two clicks: the first, with the system row current, must be refused,
    // the second, with the personal row current, renames it.
    menu->UpdPan()->TitleField()->setText("Autre");
    menu->UpdPan()->UpdButton()->click();
    menu->DelPan()->DelButton()->click();
    // Compares addresses, so it proves both that the title is unchanged and that the row was
    // neither removed nor replaced.
    EXPECT_EQ(word, Group(tree->SystemRow(), "Microsoft Word"));
    tree->setCurrentItem(personal);
    menu->UpdPan()->UpdButton()->click();
    EXPECT_EQ("Autre", personal->text(0));
    EXPECT_EQ("Autre", menu->DelPan()->SubjectLabel()->text());
    // The group goes with this click, so the checks after it look at the parent row and the pane
    // and no longer touch the personal pointer.
    menu->DelPan()->DelButton()->click();
    EXPECT_EQ(0, tree->PersonalRow()->childCount());
    EXPECT_TRUE(menu->DelPan()->isHidden());
}

TEST_F(AdvancedControllerTest, KnownApplicationsSaveAndCancel)
{
    // The button's text names what the next click will do: "Retirer" while the known applications
    // are listed, "Ajouter" while they are not.
    window->AllAppsButton()->click();
    EXPECT_TRUE(controller->allAppsShown);
    EXPECT_EQ("Retirer les applications connues", window->AllAppsButton()->text());
    EXPECT_NE(nullptr, Group(tree->SystemRow(), "Images"));
    window->AllAppsButton()->click();
    EXPECT_EQ(nullptr, Group(tree->SystemRow(), "Images"));
    EXPECT_NE(nullptr, Group(tree->SystemRow(), "Microsoft Word"));
    EXPECT_EQ("Ajouter les applications connues", window->AllAppsButton()->text());

    // A conflict keeps the window open and the file unwritten.
    Add("A", "tmp");
    Add("B", "tmp");
    // The second argument is the choice clicked, not the state stored: choice 0 is saved as state
    // 1 and choice 2 as state 0, as the file below shows. Choice 1 on B opposes A's choice for the
    // same "tmp", which makes the conflict.
    tree->OnCheckClicked(Group(tree->PersonalRow(), "A"), 0);
    tree->OnCheckClicked(Group(tree->PersonalRow(), "B"), 1);
    window->SaveButton()->click();
    ASSERT_EQ(1, box.runs.size());
    EXPECT_EQ(QString::fromUtf8("Votre sélection comporte des conflits, veuillez les corriger."), box.runs[0].text);
    EXPECT_FALSE(window->isHidden());
    EXPECT_FALSE(QFile::exists(UserData() + "filtre.txt"));

    tree->OnCheckClicked(Group(tree->PersonalRow(), "B"), 2);
    window->SaveButton()->click();
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(GetBackGUI()->GetLook()->MainPanel()->isEnabled());
    // After the four leading bytes comes the separator, then one line per personal group: its
    // state and title, then each extension with its own state. Personal group B is written even at
    // 0, whereas the system group Microsoft Word, also at 0, gets no line.
    EXPECT_EQ(QByteArray("RJ\x01\x01" "-filtres persos-\n1A|1.tmp\n0B|0.tmp\n"), ReadAll(UserData() + "filtre.txt"));

    // Cancel drops what changed since.
    states->SetState(C_RJStateManager::STATE_ADVANCED_SHOWN, true);
    // Two changes of different kinds, a new group and the switched list, are both undone by
    // Cancel, while A returns with the state 1 it was saved with.
    Add("C", "x");
    window->AllAppsButton()->click();
    window->CancelButton()->click();
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(controller->allAppsShown);
    EXPECT_EQ(nullptr, Group(tree->PersonalRow(), "C"));
    EXPECT_EQ(nullptr, Group(tree->SystemRow(), "Images"));
    EXPECT_EQ((QStringList{"tmp1"}), Rows(Group(tree->PersonalRow(), "A")));
}

// What the window saves is what the backup's scan takes: every ".jpg" of the
// allowed drive, ".JPG" included, no ".tmp" even in a selected folder.
TEST_F(AdvancedControllerTest, TheScanTakesWhatTheWindowSaved)
{
    const QString d = env.Path("drive");
    for (const char* file : {"sel/a.txt", "sel/b.tmp", "sel/c.jpg", "other/d.jpg", "other/e.JPG", "other/f.tmp",
                             "other/deep/g.jpg", "h.txt"}) {
        QDir().mkpath(QFileInfo(d + "/" + file).path());
        WriteAll(d + "/" + file, "x");
    }
    const QString selection = env.Path("dossiers.txt");
    // The literal is cut after the second \x01 because a hexadecimal escape takes every hex digit
    // that follows; joined, the "0" of "0|0|" would be swallowed by it.
    WriteAll(selection, QByteArray("RJ\x01\x01" "0|0|") + QFile::encodeName(d) + "/sel/\n");
    // A mount table with the test drive as its one entry. It is declared at the level of the test
    // so that it holds for both scans.
    ScopedMountsText mounts("/dev/sda1 " + QFile::encodeName(d) + " ext4 rw 0 0\n");

    window->AllAppsButton()->click();
    // Choice 0 takes the Images group in and choice 1 on "tmp" keeps those files out, so the
    // filter both adds and removes.
    tree->OnCheckClicked(Group(tree->SystemRow(), "Images"), 0);
    Add("Temporaires", "tmp");
    tree->OnCheckClicked(Group(tree->PersonalRow(), "Temporaires"), 1);
    window->SaveButton()->click();
    ASSERT_TRUE(window->isHidden());

    C_RJFileScanner scanner;
    scanner.Init(selection, UserData() + "filtre.txt",
                 QString(), true, nullptr);
    scanner.ScanWithProgress();
    // An independent count by the find program, one line per file. The exit code is checked
    // because a failed find would also give a low count.
    const auto count = [&](const QStringList& args) {
        const ProgramResult found = RunProgram(QStringLiteral("find"), args);
        EXPECT_EQ(0, found.exitCode);
        return quint32(found.out.count('\n'));
    };
    // Worked out on the files above: c.jpg, d.jpg, e.JPG and g.jpg make 4, and a.txt is the one
    // other file of the selected folder, so the scan must count 5. h.txt lies outside that folder,
    // and c.jpg is not counted twice because the second search leaves out .jpg.
    const quint32 jpg = count({d, "-type", "f", "-iname", "*.jpg"});
    const quint32 others = count({d + "/sel", "-type", "f", "!", "-iname", "*.jpg", "!", "-iname", "*.tmp"});
    EXPECT_EQ(4u, jpg);
    EXPECT_EQ(jpg + others, scanner.GetCount());

    // A second scanner run with Scan() supplies the entries themselves; its number must agree with
    // the count of the run with progress.
    C_RJFileScanner listing;
    listing.Init(selection, UserData() + "filtre.txt", QString(), true, nullptr);
    listing.Scan();
    ASSERT_EQ(scanner.GetCount(), listing.GetContainer()->GetCount());
    for (quint32 i = 0; i < listing.GetContainer()->GetCount(); ++i) {
        // item holds the entry while file points at it, so it must stay in scope for the checks.
        const auto item = listing.GetContainer()->Get(i);
        const auto* file = dynamic_cast<const C_RJDataFile*>(item.get());
        ASSERT_NE(nullptr, file);
        EXPECT_FALSE(file->Info().path.endsWith(".tmp")) << file->Info().path.toStdString();
    }
}

// The real message box, as the program shows it, over the window it answers.
TEST_F(AdvancedControllerTest, ConflictMessageShowsOverTheWindow)
{
    // Replaces the recording box until the save is over; it is put back before the checks, so the
    // real one does not stay installed.
    C_RJMessageBox* real = GetBackGUI()->GetLook()->MessageBox();
    behavior->SetMessageBox(real);
    GetBackGUI()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(GetBackGUI()));
    Add("A", "tmp");
    Add("B", "tmp");
    tree->OnCheckClicked(Group(tree->PersonalRow(), "A"), 0);
    tree->OnCheckClicked(Group(tree->PersonalRow(), "B"), 1);
    QString shown;
    QTimer answer;
    // Checked at each tick rather than waited for here: a wait inside the
    // box's own event loop could keep the answer from ever being given.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        const QWindow* handle = real->windowHandle();
        if (!real->isVisible() || real->Buttons().isEmpty() || !handle || !handle->isExposed())
            return;
        // Stopped before anything else, so that no further tick answers a second time. repaint()
        // draws at once, which puts the finished box in the picture.
        answer.stop();
        shown = real->TextLabel()->text();
        real->repaint();
        EXPECT_TRUE(SaveScreenshot("advanced_selection_conflict"));
        QTest::mouseClick(real->Buttons().first(), Qt::LeftButton);
    });
    answer.start(20);
    // Returns only after the timer has answered the box, so shown is filled by then. Had the box
    // not come up, shown would be empty and the comparison would fail.
    window->SaveButton()->click();
    behavior->SetMessageBox(&box);
    EXPECT_EQ(QString::fromUtf8("Votre sélection comporte des conflits, veuillez les corriger."), shown);
    EXPECT_FALSE(real->isVisible());
    EXPECT_FALSE(window->isHidden());
    // The refused save also opens a group in conflict in the tree, so that its rows can be seen.
    EXPECT_TRUE(Group(tree->PersonalRow(), "B")->isExpanded());
    EXPECT_FALSE(QFile::exists(UserData() + "filtre.txt"));
}

// The Office groups ticked and saved through "Valider": the file holds their
// lines and nothing of the other known applications shown at 0.
TEST_F(AdvancedOfficeTest, OfficeGroupsTickedAndSaved)
{
    window->AllAppsButton()->click();
    ASSERT_NE(nullptr, Group(tree->SystemRow(), "Images"));
    tree->CheckOffice(true);
    window->SaveButton()->click();
    ASSERT_TRUE(window->isHidden());
    const QString file = UserData() + "filtre.txt";
    // Reads the file without the program's own code. The first four bytes are printed as hex since
    // two of them are not printable; end='' adds no newline, so the comparison also covers the
    // file's last one.
    const ProgramResult read = RunPython(
        "import sys; d = open(sys.argv[1], 'rb').read(); print(d[:4].hex()); print(d[4:].decode(), end='')", {file});
    ASSERT_EQ(0, read.exitCode) << read.err.toStdString();
    // "524a" is "RJ" in hex, followed by two bytes of value 1. Both Word types share one line
    // because their commands run the same program, and the separator is written even with no
    // personal group after it.
    EXPECT_EQ("524a0101\n"
              "1Microsoft Access|1.mdb\n"
              "1Microsoft Excel|1.xls\n"
              "1Microsoft PowerPoint|1.ppt\n"
              "1Microsoft Word|1.doc|1.docx\n"
              "-filtres persos-\n",
              read.out.toStdString());

    // Cleared and saved again: nothing is left to write and the file goes.
    states->SetState(C_RJStateManager::STATE_ADVANCED_SHOWN, true);
    tree->CheckOffice(false);
    window->SaveButton()->click();
    ASSERT_TRUE(window->isHidden());
    EXPECT_FALSE(QFile::exists(file));
}
