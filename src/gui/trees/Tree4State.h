#pragma once

#include "gui/trees/Tree.h"

// A row of the four-state model. States: 0 not selected, 1 selected with all
// below (also what is added later), 2 not selected itself but something below,
// 3 selected with exclusions below; rows without a check box: -1 container
// with nothing selected below, -2 container with something selected below,
// -5 placeholder of a folder not listed yet, -10 a top row that stops
// the downward push and the path building.
class C_RJTreeItem4State : public C_RJTreeItem {
    Q_OBJECT
public:
    enum : int { kContainer = -1, kContainerSelected = -2, kPlaceholder = -5, kStop = kTopRow };

    // Stores the state and repaints the row.
    void SetState(int value);
    // For a row not yet in a tree: clears `greyed`; a state >= 0 gets a Qt check box.
    void ResetState(int value);
    // No check box, and no toggle reaches the row or goes below it (state
    // kStop): what it stands for cannot be chosen.
    void SetUnselectable();
    // Appends the child; a child in state -1 under a row with a box takes the
    // row's state modulo 2, any other climbs through UpdateParentState.
    void AddChild(C_RJTreeItem4State* child);

    C_RJTreeItem4State* Child(int index) const { return static_cast<C_RJTreeItem4State*>(child(index)); }
    C_RJTreeItem4State* Parent() const { return static_cast<C_RJTreeItem4State*>(QTreeWidgetItem::parent()); }

    // A row that stands for content not listed yet; hidden once its row opens.
    virtual bool IsPlaceholder() const { return false; }
    // The child tests of the upward rules; placeholders do not count.
    bool AnyChildSelected() const;
    bool AllChildrenSelected() const;

    static bool IsSelected(int state) { return state == 1 || state == 3; }
};

// The tree of the four-state model: a user toggle is offered to isChecked
// (which may refuse it), then pushed down to the descendants and up to the
// ancestors.
class C_RJTree4State : public C_RJTree {
    Q_OBJECT
public:
    explicit C_RJTree4State(QWidget* parent = nullptr);

    // The pictures of states 0 to 3 (not owned).
    bool Init(const QPixmap* pictures);

    void OnCheckClicked(C_RJTreeItem* item, int state) override;
    virtual void SetChildrenState(C_RJTreeItem4State* item, int state);
    virtual void UpdateParentState(C_RJTreeItem4State* item, int state);

signals:
    // Before a user toggle; a slot sets ok to false to refuse it. Connect
    // directly: the answer is read when the emission returns.
    void isChecked(C_RJTreeItem4State* item, int state, bool& ok);
};
