#pragma once

#include <QObject>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class C_RJTree;

// A row of a check tree: a selection state that picks the row's check picture.
class C_RJTreeItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT
public:
    C_RJTreeItem() = default;

    // A top row: a toggle's walk down the tree neither changes it nor goes below it.
    static constexpr int kTopRow = -10;

    int state = 0;
    bool greyed = false;

    // A check-box click (Qt's check-state role on a row in a tree) is not
    // stored: it becomes one OnCheckClicked of the tree.
    void setData(int column, int role, const QVariant& value) override;

protected:
    // Repaints the row after a state change (a change of the user-role value
    // alone would not when it is equal).
    void Repaint() { emitDataChanged(); }
};

// The downward walk of a toggle: each child of the row takes the state and
// `descend` carries it below that child; a top row is skipped with all below it.
template <class Item, class Descend>
void SetEachChildState(Item* row, int state, Descend&& descend)
{
    for (int i = 0; i < row->childCount(); ++i) {
        Item* child = row->Child(i);
        if (child->state == C_RJTreeItem::kTopRow)
            continue;
        child->SetState(state);
        descend(child);
    }
}

// A tree widget that paints its own check pictures, chosen by each row's
// state, over Qt's check indicator, and turns a click on the indicator into
// OnCheckClicked.
class C_RJTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit C_RJTree(QWidget* parent = nullptr);

    // States 0 to count - 1 get a picture (not owned).
    bool SetCheckPixmaps(int count, const QPixmap* pictures);

    // Emits isChecked with the unchanged state.
    virtual void OnCheckClicked(C_RJTreeItem* item, int state);

    // Where a row's check picture goes: left + 3 of the row's visual rectangle.
    static constexpr int kCheckOffset = 3;
    static constexpr int kCheckSide = 13;

signals:
    void isChecked(C_RJTreeItem* item, int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int checkPixmapCount = 0;
    const QPixmap* checkPixmaps = nullptr;
    // A toggle arriving after a right-button press changes nothing.
    bool lastPressNotRight = true;
};
