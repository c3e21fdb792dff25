/*
 * Checks a C_RJTreeFilter against a seeded registry hive, a filter file in the data folder and
 * simulated clicks. SetUp writes the hive but builds no tree: a test first changes the hive or the
 * file if it needs to, then calls Start, whose Init reads both. From there rows change through
 * AddFilter, Click or the context actions, and the outcome is compared as the compact text that
 * Groups makes or as the bytes that Save leaves on disk. That file holds the system groups first,
 * then a separator line, then the personal groups.
 */
#include "TreeHost.h"

#include "data/FilterLine.h"
#include "gui/trees/FilterTree.h"
#include "platform/RegistryStore.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// HKEY_CLASSES_ROOT as the tests seed it: Office commands for .doc and .xls,
// descriptions caught by keywords, a class named by its clsid and an
// extension without class.
const QByteArray kClasses =
    "[.doc]\n@=REG_SZ:Word.Document.8\n"
    "[Word.Document.8]\n@=REG_SZ:Document Microsoft Word\n"
    "[Word.Document.8\\shell\\open\\command]\n@=REG_SZ:WINWORD.EXE /n\n"
    "[.xls]\n@=REG_SZ:Excel.Sheet.8\n"
    "[Excel.Sheet.8]\n@=REG_SZ:Feuille de calcul\n"
    "[Excel.Sheet.8\\shell\\edit\\command]\n@=REG_SZ:excel.exe\n"
    "[.jpg]\n@=REG_SZ:jpegfile\n"
    "[jpegfile]\n@=REG_SZ:Image JPEG\n"
    "[.vbs]\n@=REG_SZ:VBSFile\n"
    "[VBSFile]\n@=REG_SZ:Fichier script VBScript\n"
    "[.cmp]\n@=REG_SZ:Thing.1\n"
    "[Thing.1]\n@=REG_SZ:Truc\n"
    "[Thing.1\\clsid]\n@=REG_SZ:{1234}\n"
    "[clsid\\{1234}]\n@=REG_SZ:Composant Truc\n"
    "[.xsl]\n@=REG_SZ:xslfile\n"
    "[xslfile]\n@=REG_SZ:Image en XML\n"
    "[.hlp]\n@=REG_SZ:hlpfile\n"
    "[hlpfile]\n@=REG_SZ:Aide Microsoft Help image\n"
    "[.dot]\n@=REG_SZ:dotfile\n"
    "[dotfile]\n@=REG_SZ:Modele Microsoft Word\n"
    "[.nocls]\n"
    "[notype]\n@=REG_SZ:Pas une extension\n";

class FilterTreeTest : public TreeHostTest {
protected:
    void SetUp() override
    {
        TreeHostTest::SetUp();
        // Seeding again replaces this text as a whole: the test that seeds .jpg alone finds no xls
        // row afterwards.
        SeedRegistryHiveText(QStringLiteral("HKEY_CLASSES_ROOT"), kClasses);
    }

    void Start()
    {
        filters = std::make_unique<C_RJTreeFilter>();
        filters->resize(470, 400);
        ASSERT_TRUE(filters->Init(checks.data(), &icons));
        filters->show();
    }

    QString File() const { return DataFolder() + "filtre.txt"; }

    // Column-0 texts of a row's children.
    static QStringList Names(const QTreeWidgetItem* row)
    {
        QStringList names;
        for (int i = 0; i < row->childCount(); ++i)
            names << row->child(i)->text(0);
        return names;
    }
    // "name=state:ext,ext" of each group below a top row.
    static QStringList Groups(const C_RJTreeFilterItem* top)
    {
        // The text follows the row order, so a comparison also checks the sorting. A group G in
        // state 3 with a in state 1 and b in state 0 gives "G=3:a1,b0"; the last digit of each
        // entry is the state, not part of the extension.
        QStringList groups;
        for (int i = 0; i < top->childCount(); ++i) {
            const C_RJTreeFilterItem* group = top->Child(i);
            QStringList rows;
            for (int j = 0; j < group->childCount(); ++j)
                rows << group->child(j)->text(0) + QString::number(group->Child(j)->state);
            groups << group->text(0) + "=" + QString::number(group->state) + ":" + rows.join(',');
        }
        return groups;
    }
    C_RJTreeFilterItem* Group(const C_RJTreeFilterItem* top, const QString& name) const
    {
        // Names need not be unique, since two file lines of one name make two groups; the first
        // one in row order is returned, and null when none matches.
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(0) == name)
                return top->Child(i);
        return nullptr;
    }
    // A personal group from a file line.
    C_RJTreeFilterItem* Personal(const QString& line)
    {
        // A null parent means the personal row. The line is parsed a second time for the lookup
        // because the name in it may be escaped: "0Mes||Photos|1.jpg" names the group
        // "Mes|Photos".
        filters->AddFilter(FilterLine(line), nullptr);
        return Group(filters->PersonalRow(), FilterLine(line).name);
    }
    // Writing the check role asks for a toggle. The written value is the same each time and does
    // not say which state comes next; the row derives that from its present state.
    static void Click(C_RJTreeFilterItem* row) { row->setData(0, Qt::CheckStateRole, Qt::Checked); }
    // The header by one printf, the lines by another (printf repeats its
    // format for every argument).
    static QByteArray Printf(const QStringList& lines)
    {
        // The doubled backslashes reach the printf program as \001, which it turns into the byte
        // 1. The expected bytes are thus made by a tool that shares no code with Save.
        const ProgramResult header = RunProgram(QStringLiteral("printf"), {QStringLiteral("RJ\\001\\001")});
        const ProgramResult text = RunProgram(QStringLiteral("printf"), QStringList{QStringLiteral("%s\\n")} + lines);
        EXPECT_EQ(0, header.exitCode + text.exitCode);
        return header.out + text.out;
    }
    QByteArray Read() const
    {
        // The marker text keeps an absent file apart from an empty one, which would read as no
        // bytes.
        QFile file(File());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    void Write(const QByteArray& bytes) const
    {
        QFile file(File());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Null until Start. As a member of the derived fixture, the tree is destroyed before the
    // members of the base fixture.
    std::unique_ptr<C_RJTreeFilter> filters;
};

} // namespace

TEST_F(FilterTreeTest, ToggleCyclesAndGroupsFollow)
{
    Start();
    C_RJTreeFilterItem* group = Personal("0G|0.a|0.b");
    C_RJTreeFilterItem* a = group->Child(0);
    // The steps build on each other, so their order matters. An extension goes 0, 1, 2 and back to
    // 0; its group shows the common state, or 3 when the extensions differ. After the first click
    // a is 1 and b is 0, hence 3. A click on the group moves it on and gives both extensions its
    // state, and a group in state 3 goes to 1, as the ninth step shows.
    const struct {
        C_RJTreeFilterItem* row;
        int rowAfter, groupAfter;
    } clicks[] = {
        {a, 1, 3}, {a, 2, 3}, {a, 0, 0}, {group->Child(1), 1, 3}, {a, 1, 1},
        {group, 2, 2}, {group, 0, 0}, {a, 1, 3}, {group, 1, 1}, {group, 2, 2},
    };
    for (const auto& c : clicks) {
        Click(c.row);
        EXPECT_EQ(c.rowAfter, c.row->state) << c.row->text(0).toStdString();
        EXPECT_EQ(c.groupAfter, group->state) << c.row->text(0).toStdString();
        if (c.row == group) {
            EXPECT_EQ(c.rowAfter, group->Child(0)->state);
            EXPECT_EQ(c.rowAfter, group->Child(1)->state);
        }
    }
    // The climb from the extensions ends at the group: the top row keeps its own special state.
    EXPECT_EQ(C_RJTreeFilterItem::kTop, filters->PersonalRow()->state);
}

TEST_F(FilterTreeTest, ContextActionsRightPressAndVeto)
{
    Start();
    C_RJTreeFilterItem* group = Personal("1G|1.a|1.b|1.c");
    QList<QAction*> actions = filters->findChild<QMenu*>()->actions();
    ASSERT_EQ(3, actions.size());
    EXPECT_EQ((QStringList{"Selectionner", "Exclure", "Deselectionner"}),
              (QStringList{actions[0]->text(), actions[1]->text(), actions[2]->text()}));

    filters->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int i = 0; i < 3; ++i)
        group->child(i)->setSelected(true);
    // The three actions set a fixed state instead of cycling: index 0 selects (1), index 1
    // excludes (2), index 2 deselects (0). They act on the selected rows, and the group follows
    // its extensions.
    filters->ContextActionClicked(actions[1]);
    EXPECT_EQ((QStringList{"G=2:a2,b2,c2"}), Groups(filters->PersonalRow()));
    filters->ContextActionClicked(actions[2]);
    EXPECT_EQ((QStringList{"G=0:a0,b0,c0"}), Groups(filters->PersonalRow()));

    filters->clearSelection();
    // With a top row among the selected rows the action changes nothing, not even for the
    // extension selected beside it: a stays 0 where a selection would have made it 1.
    filters->PersonalRow()->setSelected(true);
    group->child(0)->setSelected(true);
    filters->ContextActionClicked(actions[0]);
    EXPECT_EQ((QStringList{"G=0:a0,b0,c0"}), Groups(filters->PersonalRow()));

    // A right press toggles nothing; a refusing slot leaves every state.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // Mouse events of an item view arrive at its viewport, so the press is sent there and not to
    // the tree.
    QApplication::sendEvent(filters->viewport(), &right);
    Click(group->Child(0));
    EXPECT_EQ(0, group->Child(0)->state);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    // The left press ends the effect of the right one. Without it the unchanged states further
    // down could come from the right press and not from the refusing slot.
    QApplication::sendEvent(filters->viewport(), &left);
    // The slot answers through the bool reference, which works because a connection within one
    // thread runs before the emit returns.
    const auto veto = QObject::connect(filters.get(), &C_RJTreeFilter::isChecked, filters.get(),
                                       [](C_RJTreeFilterItem*, int, bool& ok) { ok = false; });
    Click(group);
    EXPECT_EQ((QStringList{"G=0:a0,b0,c0"}), Groups(filters->PersonalRow()));
    QObject::disconnect(veto);
    // With the slot disconnected the same kind of click goes through again, 0 to 1, so the refusal
    // left nothing behind.
    Click(group->Child(0));
    EXPECT_EQ(1, group->Child(0)->state);
}

TEST_F(FilterTreeTest, RegistryWalkBuildsGroups)
{
    Start();
    // Init alone lists the Office types; the other classes of the hive appear after
    // PopulateSystemFilters(false).
    EXPECT_EQ((QStringList{"Microsoft Excel=0:xls0", "Microsoft Word=0:doc0"}), Groups(filters->SystemRow()));
    EXPECT_EQ("Filtres Systemes", filters->topLevelItem(0)->text(0));
    EXPECT_EQ("Filtres Personnels", filters->topLevelItem(1)->text(0));
    // Column 1 holds the description of the class that the extension points to.
    EXPECT_EQ("Document Microsoft Word", filters->SystemRow()->child(1)->child(0)->text(1));

    // For "cmp" the chain is .cmp to Thing.1 to its clsid {1234} to "Composant Truc", which wins
    // over the class's own text "Truc". The "xsl" text holds both "image" and "xml" and ends under
    // XML. The "dot" row appears nowhere, and "notype" has no leading dot and gives no row either.
    filters->PopulateSystemFilters(false);
    // Office types are skipped; the clsid names "cmp"; "xsl" hits "image"
    // then "xml"; "hlp" is a Microsoft description (only the first rows count)
    // and "dot" an Office-like name; ".nocls" has no class.
    EXPECT_EQ((QStringList{"Composant Truc=0:cmp0", "Fichiers Scripts=0:vbs0", "Images=0:jpg0",
                           "Microsoft Excel=0:xls0", "Microsoft Help=0:hlp0", "Microsoft Word=0:doc0",
                           "XML=0:xsl0"}),
              Groups(filters->SystemRow()));
    EXPECT_EQ("Image JPEG", Group(filters->SystemRow(), "Images")->child(0)->text(1));
    EXPECT_EQ("Filtres Systemes", filters->topLevelItem(0)->text(0));

    // True spares the Office groups, false empties the system row completely.
    filters->ClearSystemFilters(true);
    EXPECT_EQ((QStringList{"Microsoft Excel", "Microsoft Word"}), Names(filters->SystemRow()));
    filters->ClearSystemFilters(false);
    EXPECT_TRUE(Names(filters->SystemRow()).isEmpty());
}

TEST_F(FilterTreeTest, WithoutOfficeTypesWordHoldsDoc)
{
    // This has to precede Start, because Init walks the hive. The new hive has neither .doc nor
    // .xls, yet the Word group with doc is there, while no xls group is made.
    SeedRegistryHiveText(QStringLiteral("HKEY_CLASSES_ROOT"), "[.jpg]\n@=REG_SZ:jpegfile\n");
    Start();
    EXPECT_EQ((QStringList{"Microsoft Word=0:doc0"}), Groups(filters->SystemRow()));
    filters->CheckOffice(true);
    EXPECT_EQ((QStringList{"Microsoft Word=1:doc1"}), Groups(filters->SystemRow()));
    filters->CheckOffice(false);
    EXPECT_EQ((QStringList{"Microsoft Word=0:doc0"}), Groups(filters->SystemRow()));
}

TEST_F(FilterTreeTest, SystemFileTypesWithoutHiveFile)
{
    // The walk has to find jpg without the hive file too. Group names are left unchecked; it is
    // enough that some group holds the extension.
    ASSERT_TRUE(QFile::remove(plat::RegistryStore::DefaultFolder() + "HKEY_CLASSES_ROOT.reg"));
    Start();
    filters->PopulateSystemFilters(false);
    bool jpg = false;
    for (int i = 0; i < filters->SystemRow()->childCount(); ++i)
        jpg = jpg || Names(filters->SystemRow()->child(i)).contains("jpg");
    EXPECT_TRUE(jpg);
}

TEST_F(FilterTreeTest, FileIsWrittenAsPrintfWritesItAndReadBack)
{
    Start();
    C_RJTreeFilterItem* word = Group(filters->SystemRow(), "Microsoft Word");
    Click(word->Child(0));
    // The group is built in two steps to cover a merge: two clicks bring tmp from 0 to 2, then the
    // second AddFilter of the same name puts doc in state 1 into the same group, which becomes 3.
    filters->AddFilter(FilterLine("0N|0.tmp"), filters->SystemRow());
    Click(Group(filters->SystemRow(), "N")->Child(0));
    Click(Group(filters->SystemRow(), "N")->Child(0));
    filters->AddFilter(FilterLine("0N|1.doc"), filters->SystemRow());
    Personal("0Mes||Photos|1.jpg");
    Personal("0Pipes|0.x||1");
    // A group whose last extension was removed.
    delete Personal("0Vide|0.z")->takeChild(0);
    // Save writes the rows in their present order, so they are sorted first to make the file
    // predictable: Microsoft Word before N, and doc before tmp.
    filters->sortItems(0, Qt::AscendingOrder);
    ASSERT_TRUE(filters->Save());
    // The system group in state 0 is left out, as the registry walk supplies it again. Personal
    // groups are written whatever their state, even "0Vide" without an extension. A '|' inside a
    // name or an extension is doubled.
    const QByteArray expected = Printf({"1Microsoft Word|1.doc", "3N|1.doc|2.tmp", "-filtres persos-",
                                        "1Mes||Photos|1.jpg", "0Pipes|0.x||1", "0Vide"});
    EXPECT_EQ(expected.toStdString(), Read().toStdString());
    EXPECT_EQ(QByteArray("RJ\x01\x01", 4), Read().left(4));
    EXPECT_FALSE(Read().contains('\r'));

    filters->Populate();
    EXPECT_EQ((QStringList{"Microsoft Excel=0:xls0", "Microsoft Word=1:doc1", "N=3:doc1,tmp2"}),
              Groups(filters->SystemRow()));
    // "x|10" is the extension "x|1" followed by its state 0. The group without extensions is
    // dropped on reading, so the next Save no longer writes it.
    EXPECT_EQ((QStringList{"Mes|Photos=1:jpg1", "Pipes=0:x|10"}), Groups(filters->PersonalRow()));
    ASSERT_TRUE(filters->Save());
    EXPECT_EQ(Printf({"1Microsoft Word|1.doc", "3N|1.doc|2.tmp", "-filtres persos-", "1Mes||Photos|1.jpg",
                      "0Pipes|0.x||1"}),
              Read());
}

TEST_F(FilterTreeTest, FileVersionsMissingFileAndEmptySave)
{
    // The header is a literal of its own because a hex escape swallows all hex digits after it:
    // written in one piece, \x01 would run on into "0A".
    Write(QByteArray("RJ\x01\x01") + "0A|1.a\n-filtres persos-\n0B|2.b\n0C|1.c\n0C|0.d\n1D\n");
    Start();
    // The line gave group A the digit 0, but its state is 1: a group's state is worked out from
    // its extensions.
    EXPECT_EQ((QStringList{"A=1:a1", "Microsoft Excel=0:xls0", "Microsoft Word=0:doc0"}),
              Groups(filters->SystemRow()));
    // Two lines of one name give two groups; a merge goes into the first.
    EXPECT_EQ((QStringList{"B=2:b2", "C=1:c1", "C=0:d0"}), Groups(filters->PersonalRow()));
    // In a merge the extension already present keeps its state: c stays 1 although the line says
    // 0. The new e comes in as 2, and the group turns to 3.
    filters->AddFilter(FilterLine("0C|0.c|2.e"), nullptr);
    EXPECT_EQ((QStringList{"B=2:b2", "C=3:c1,e2", "C=0:d0"}), Groups(filters->PersonalRow()));

    // Another version byte makes the tree ignore the whole file, so group B does not appear.
    Write(QByteArray("RJ\x01\x02") + "-filtres persos-\n0B|2.b\n");
    filters->Populate();
    EXPECT_TRUE(Names(filters->PersonalRow()).isEmpty());
    ASSERT_TRUE(QFile::remove(File()));
    filters->Populate();
    EXPECT_EQ((QStringList{"Microsoft Excel=0:xls0", "Microsoft Word=0:doc0"}), Groups(filters->SystemRow()));
    EXPECT_TRUE(Names(filters->PersonalRow()).isEmpty());

    // Nothing to write removes the file.
    Write("old");
    // The system groups are in state 0 and the personal row is empty, which leaves no line to
    // write; that counts as success.
    ASSERT_TRUE(filters->Save());
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(FilterTreeTest, ConflictKeepsTheFileWhole)
{
    Start();
    for (const bool system : {true, false}) {
        // The text has no valid header, so Populate takes no filters from it. It serves to show
        // that a refused Save leaves the bytes alone.
        Write("previous");
        filters->Populate();
        // The same extension is selected in A and excluded in B, which contradict each other. Save
        // then refuses the whole file, including the sound group C, and expands B, the group in
        // which the second, conflicting entry stands.
        filters->AddFilter(FilterLine("0A|1.jpg"), system ? filters->SystemRow() : nullptr);
        filters->AddFilter(FilterLine("0B|2.jpg"), system ? filters->SystemRow() : nullptr);
        filters->AddFilter(FilterLine("0C|1.tmp"), nullptr);
        const C_RJTreeFilterItem* top = system ? filters->SystemRow() : filters->PersonalRow();
        EXPECT_FALSE(filters->Save()) << system;
        EXPECT_EQ("previous", Read()) << system;
        EXPECT_FALSE(Group(top, "A")->isExpanded()) << system;
        EXPECT_TRUE(Group(top, "B")->isExpanded()) << system;
    }

    // A folder that cannot be written: false, the old file intact.
    filters->Populate();
    filters->AddFilter(FilterLine("0C|1.tmp"), nullptr);
    Write("previous");
    ScopedFileModesBind bind;
    // Mode 0500 allows reading but no new, renamed or removed entries in the folder. Writing into
    // the existing file would still be possible, so the failure shows that Save needs to create an
    // entry beside it.
    ASSERT_EQ(0, ::chmod(QFile::encodeName(DataFolder()).constData(), 0500));
    RecordingLogger log;
    EXPECT_FALSE(filters->Save());
    ::chmod(QFile::encodeName(DataFolder()).constData(), 0700);
    EXPECT_EQ("previous", Read());
    EXPECT_TRUE(log.Lines().contains("C_RJTreeFilter::Save() > Save filters ERROR")) << log.Lines().join('\n').toStdString();
}

// A rebuild asked for by an event that the walk lets through waits until the
// walk returns, instead of deleting the rows the walk is adding to.
TEST_F(FilterTreeTest, RebuildDuringTheWalkWaitsForIt)
{
    Start();
    bool ran = false;
    // The timer fires when the walk processes events. The flag is set after Populate returns, so
    // Populate comes back at once and leaves the rebuild for later.
    QTimer::singleShot(0, filters.get(), [&] {
        filters->Populate();
        ran = true;
    });
    filters->PopulateSystemFilters(false);
    EXPECT_TRUE(ran);
    // Two groups remain because the rebuild came last; a finished full walk alone would also have
    // left Images, XML and the others.
    EXPECT_EQ((QStringList{"Microsoft Excel", "Microsoft Word"}), Names(filters->SystemRow()));
}
