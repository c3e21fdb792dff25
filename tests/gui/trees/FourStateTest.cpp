/*
 * Pins down how the rows of a C_RJDataTree take, pass on and show their selection state. States 0
 * and 1 are unselected and selected; 2 and 3 are the same with something different below; -1 and
 * -2 belong to containers without a box, -2 having something selected below. Rows come from Item
 * and are put in place either by Qt's addChild, which keeps the given state, or by the tree's own
 * AddChild, which applies the rules. A toggle is then pushed down to the children and climbs
 * through the parents, and both ends are checked. The later tests cover row paths and painting.
 */
#include "TreeHost.h"

#include "gui/trees/DataTree.h"
#include "support/Screenshot.h"

#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FourStateTest : public TreeHostTest {
protected:
    void SetUp() override
    {
        TreeHostTest::SetUp();
        // The window is the Qt parent and deletes the tree; the fixture keeps a plain pointer.
        data = new C_RJDataTree(window.get());
        data->resize(300, 300);
        ASSERT_TRUE(data->Init(checks.data(), &icons.Icons()));
        data->show();
    }
    C_RJDataTreeItem* Item(const QString& text, bool folder, int state)
    {
        // The row belongs to the caller until it is inserted into a tree or under another row.
        auto* item = new C_RJDataTreeItem;
        item->Set(text, folder, C_RJBackTree::kIconFolder, state);
        return item;
    }
    // A row appended without the four-state rules, keeping its given state.
    static C_RJDataTreeItem* Plain(C_RJDataTreeItem* parent, C_RJDataTreeItem* child)
    {
        // The small initial matters: addChild is Qt's own method, while AddChild adjusts the
        // child's state to the parent's.
        parent->addChild(child);
        return child;
    }

    C_RJDataTree* data = nullptr;
};

} // namespace

TEST_F(FourStateTest, ParentResultsAndClimb)
{
    // Any number that the table does not use as a state would do as the marker.
    const int none = 99;   // no sibling
    // Each line gives the states before the change, the child's new state and the two results. In
    // the first, a child turning 1 under an unselected parent makes it 2, and the grandparent
    // likewise. With {3, 3, 1, 1} both children are selected again, so 3 falls back to 1. A parent
    // in state -10 keeps it and ends the climb, which leaves the grandparent as it was.
    const struct {
        int grand, parent, sibling, childState;
        int parentAfter, grandAfter;
    } cases[] = {
        {0, 0, none, 1, 2, 2},      {0, 0, none, 3, 2, 2},     {0, 0, none, 0, 0, 0},
        {1, 1, none, 0, 3, 3},      {1, 1, none, 3, 3, 3},     {1, 1, none, 2, 1, 1},
        {2, 2, 0, 0, 0, 0},         {2, 2, -2, 0, 2, 2},       {2, 2, 1, 0, 2, 2},
        {3, 3, 1, 1, 1, 1},         {3, 3, 0, 1, 3, 3},        {-1, -1, none, 1, -2, -2},
        {-1, -1, none, -2, -2, -2}, {-2, -2, 0, 0, -1, -1},    {-2, -2, 1, -1, -2, -2},
        {0, -10, none, 1, -10, 0},  {-1, -10, none, 1, -10, -1},
    };
    for (const auto& c : cases) {
        // Deletes the rows of the previous line, so pointers to them must not be used after this.
        data->Clear();
        C_RJDataTreeItem* grand = Item("G", true, c.grand);
        data->addTopLevelItem(grand);
        C_RJDataTreeItem* parent = Plain(grand, Item("P", true, c.parent));
        C_RJDataTreeItem* child = Plain(parent, Item("C", false, 0));
        if (c.sibling != none)
            Plain(parent, Item("S", false, c.sibling));
        // State and climb are set off separately, without a toggle, so that nothing is pushed down
        // and the parents' results stand alone.
        child->SetState(c.childState);
        data->UpdateParentState(child, c.childState);
        EXPECT_EQ(parent->state, c.parentAfter) << c.parent << " child " << c.childState << " sibling " << c.sibling;
        EXPECT_EQ(grand->state, c.grandAfter) << c.grand << " over " << c.parent << " child " << c.childState;
    }
}

TEST_F(FourStateTest, PlaceholderDoesNotHoldAFolderPartlySelected)
{
    // A folder that took state 1 from its parent gets a placeholder in state -5.
    C_RJDataTreeItem* top = Item("top", true, 1);
    data->addTopLevelItem(top);
    C_RJDataTreeItem* folder = Item("folder", true, C_RJTreeItem4State::kContainer);
    // The folder goes under its parent before it gets a child, since it takes its state 1 here and
    // hands it on to the file afterwards.
    top->AddChild(folder);
    C_RJDataTreeItem* file = Item("file", false, C_RJTreeItem4State::kContainer);
    folder->AddChild(file);
    ASSERT_EQ(folder->state, 1);
    // The placeholder and the file.
    ASSERT_EQ(folder->childCount(), 2);
    Toggle(file);
    EXPECT_EQ(folder->state, 3);
    EXPECT_EQ(top->state, 3);
    // The file goes 1, 0, 1 and the folder 1, 3, 1. If the placeholder's state counted as a
    // difference, the folder would stay at 3 here.
    Toggle(file);
    EXPECT_EQ(folder->state, 1);
    EXPECT_EQ(top->state, 1);
}

TEST_F(FourStateTest, TogglesPushDownButNotThroughAStopRow)
{
    // A toggle goes by the folder's own selection: 0 and 2 become 1, 1 and 3 become 0.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 1}, {3, 0}}) {
        data->Clear();
        C_RJDataTreeItem* folder = Item("f", true, from);
        data->addTopLevelItem(folder);
        // The rows below start in states 2 and 3, which no toggle in this table produces, so a row
        // that was not reached would show.
        C_RJDataTreeItem* a = Plain(folder, Item("a", true, 2));
        C_RJDataTreeItem* deep = Plain(a, Item("deep", false, 3));
        C_RJDataTreeItem* stop = Plain(folder, Item("stop", true, C_RJTreeItem4State::kStop));
        C_RJDataTreeItem* below = Plain(stop, Item("below", false, 2));
        Toggle(folder);
        EXPECT_EQ(folder->state, to) << from;
        EXPECT_EQ(a->state, to);
        EXPECT_EQ(deep->state, to);
        EXPECT_EQ(stop->state, C_RJTreeItem4State::kStop);
        // The stop row shields its children as well: the row below it keeps 2 although the folder
        // above has changed.
        EXPECT_EQ(below->state, 2);
    }
}

TEST_F(FourStateTest, VetoLeavesEveryState)
{
    C_RJDataTreeItem* top = Item("top", true, 0);
    data->addTopLevelItem(top);
    C_RJDataTreeItem* child = Plain(top, Item("c", false, 0));
    // A value that no toggle offers here, so a slot that did not run would be noticed.
    int offered = -1;
    // The overload has to be named because isChecked exists for more than one row type. The
    // connection is direct since ok refers to a variable of the emitter, which has to be set
    // before the emit returns.
    QObject::connect(
        data, qOverload<C_RJTreeItem4State*, int, bool&>(&C_RJTree4State::isChecked), data,
        [&](C_RJTreeItem4State*, int state, bool& ok) {
            offered = state;
            ok = false;
        },
        Qt::DirectConnection);
    Toggle(child);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(child->state, 0);
    EXPECT_EQ(top->state, 0);
}

TEST_F(FourStateTest, RightPressTogglesNothingUntilTheNextLeftClick)
{
    C_RJDataTreeItem* row = Item("row", false, 0);
    data->addTopLevelItem(row);
    const QPoint centre = data->visualItemRect(row).center();
    QTest::mouseClick(data->viewport(), Qt::RightButton, {}, centre);
    Toggle(row);
    EXPECT_EQ(row->state, 0);
    // The click lands 60 pixels beside the centre and does not toggle by itself; otherwise the
    // following Toggle would bring the row back to 0 instead of 1.
    QTest::mouseClick(data->viewport(), Qt::LeftButton, {}, QPoint(centre.x() + 60, centre.y()));
    Toggle(row);
    EXPECT_EQ(row->state, 1);
}

TEST_F(FourStateTest, AddChildInStateMinusOneTakesTheParentsSelection)
{
    // A new child takes the parent's own selection and not the mixture: under 2 it starts at 0,
    // under 3 at 1. Either way it agrees with the parent, whose state therefore stays.
    for (const auto& [parentState, childState] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {-1, -1}}) {
        data->Clear();
        C_RJDataTreeItem* parent = Item("p", true, parentState);
        data->addTopLevelItem(parent);
        C_RJDataTreeItem* child = Item("c", false, C_RJTreeItem4State::kContainer);
        parent->AddChild(child);
        EXPECT_EQ(child->state, childState) << parentState;
        EXPECT_EQ(parent->state, parentState);
    }
}

TEST_F(FourStateTest, PathsFromTheRegistry)
{
    C_RJDataTreeItem* computer = data->AddRootRow("MON PC");
    C_RJDataTreeItem* drives = Item("Poste", true, -1);
    // The empty parent key puts the row under the first top row. That is why the row added with
    // the last argument true gets top-level index 1 further down.
    data->RegisterItem("0|0|", drives, "", false);
    C_RJDataTreeItem* drive = Item("D", true, 0);
    data->RegisterItem("/d/", drive, "0|0|", false);
    C_RJDataTreeItem* folder = Item("Dir", true, C_RJTreeItem4State::kContainer);
    drive->AddChild(folder);
    C_RJDataTreeItem* file = Item("a.txt", false, C_RJTreeItem4State::kContainer);
    folder->AddChild(file);
    C_RJDataTreeItem* stopped = Item("stop", true, C_RJTreeItem4State::kStop);
    computer->AddChild(stopped);
    C_RJDataTreeItem* under = Item("under", false, 0);
    stopped->AddChild(under);
    // A repeated key finds its first row; the second row's path is its own key.
    C_RJDataTreeItem* again = Item("again", true, 0);
    data->RegisterItem("/d/", again, "0|0|", false);
    // An unknown parent key: under the first top row, or at the top level when asked.
    C_RJDataTreeItem* orphan = Item("orphan", true, 0);
    data->RegisterItem("0|2|", orphan, "no such key", false);
    C_RJDataTreeItem* top = Item("top", true, 0);
    data->RegisterItem("0|4|", top, "", true);

    // A path starts at the nearest keyed row and adds the texts below it, with a slash after a
    // folder: "0|0|" and "/d/" and "Dir/" and "a.txt". The computer and the stop row have an empty
    // path, and below the stop row the path starts afresh with "under".
    const std::vector<std::pair<C_RJDataTreeItem*, QString>> paths = {
        {computer, ""}, {drives, "0|0|"}, {drive, "0|0|/d/"}, {folder, "0|0|/d/Dir/"}, {file, "0|0|/d/Dir/a.txt"},
        {stopped, ""},  {under, "under"}, {again, "0|0|/d/"}, {orphan, "0|2|"},        {top, "0|4|"},
        {nullptr, ""},
    };
    for (const auto& [row, path] : paths)
        EXPECT_EQ(data->GetItemPath(row), path) << (row ? row->text(0).toStdString() : "null");
    EXPECT_EQ(data->FindItemByKey("/d/"), drive);
    EXPECT_EQ(orphan->QTreeWidgetItem::parent(), computer);
    EXPECT_EQ(data->indexOfTopLevelItem(top), 1);

    data->Clear();
    C_RJDataTreeItem* first = Item("first", true, 0);
    data->RegisterItem("k", first, "", false);
    EXPECT_EQ(data->indexOfTopLevelItem(first), 0) << "no top row yet: a top-level row";
}

TEST_F(FourStateTest, PictureAtLeftPlusThreeClippedByTheFirstColumn)
{
    data->setColumnCount(2);   // the first column is not the stretched last one
    C_RJDataTreeItem* row = Item("a row", false, 1);
    data->addTopLevelItem(row);
    const QRect rect = data->visualItemRect(row);
    const int x = rect.left() + C_RJTree::kCheckOffset;
    // The bottom of a QRect is top + height - 1. For a row 20 high and a picture 13 high this
    // gives top + 9 - 6 + 1 = top + 4.
    const int y = rect.top() + (rect.bottom() - rect.top()) / 2 - checks[1].height() / 2 + 1;
    // The picture as painted over the row's white background.
    QImage picture(13, 13, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background has to be filled before the picture is
    // drawn over it.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, checks[1]);
    }
    const auto painted = [&](int width) {
        // Both images use the same format without alpha, so equal colours compare as equal
        // numbers.
        const QImage shot = data->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int same = 0;
        for (int dy = 0; dy < 13; ++dy) {
            for (int dx = 0; dx < width; ++dx)
                same += shot.pixel(x + dx, y + dy) == picture.pixel(dx, dy);
        }
        return same;
    };
    EXPECT_EQ(painted(13), 13 * 13);
    SaveScreenshotImage(data->grab().toImage(), "tree-check-picture");

    // The first column starts at the viewport's left edge, so this width leaves 6 of the picture's
    // 13 columns: 6 * 13 = 78 matching pixels.
    data->header()->resizeSection(0, x + 6);
    EXPECT_EQ(painted(6), 6 * 13) << "clipped to the first column";
    data->header()->resizeSection(0, x - 1);
    // A few pixels may match by chance, as the picture has its own light areas; hence a bound of
    // 84 and not zero.
    EXPECT_LT(painted(13), 13 * 13 / 2) << "nothing painted when the column ends before x";
}

TEST_F(FourStateTest, ClickOnThePictureAndSpaceToggle)
{
    C_RJDataTreeItem* row = Item("row", false, 0);
    data->addTopLevelItem(row);
    // The key acts on the current row, so one has to be set before Space is sent.
    data->setCurrentItem(row);
    data->setFocus();
    QTest::keyClick(data->viewport(), Qt::Key_Space);
    EXPECT_EQ(row->state, 1) << "Space before any click";

    const QRect rect = data->visualItemRect(row);
    // Six pixels past the left edge is the middle column of the 13-pixel picture.
    const QPoint centre(rect.left() + C_RJTree::kCheckOffset + 6, rect.center().y());
    QTest::mouseClick(data->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(row->state, 0);
}

TEST_F(FourStateTest, SelectedFoldersPaintBold)
{
    // Without pictures the ink is the text's; rows with and without a box
    // are compared among themselves.
    data->SetCheckPixmaps(0, nullptr);
    const auto inkOf = [&](int state) {
        data->Clear();
        C_RJDataTreeItem* row = Item("Dossier", true, state);
        data->addTopLevelItem(row);
        // Grabbing the row's rectangle alone keeps the header and the empty area out of the count.
        const QImage shot = data->viewport()->grab(data->visualItemRect(row)).toImage();
        int ink = 0;
        for (int yy = 0; yy < shot.height(); ++yy) {
            for (int xx = 0; xx < shot.width(); ++xx)
                ink += qGray(shot.pixel(xx, yy)) < 128;
        }
        return ink;
    };
    // Bold strokes cover more pixels, so more dark pixels for the same text show the bold font
    // without comparing fonts.
    const int plainWithBox = inkOf(0);
    for (const int state : {1, 2, 3})
        EXPECT_GT(inkOf(state), plainWithBox) << state;
    EXPECT_GT(inkOf(-2), inkOf(-1));
}
