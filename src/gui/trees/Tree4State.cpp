/*
 * Keeps the states of a row, its descendants and its ancestors in step when the row is toggled or
 * added. A toggle is first offered to the slots, then stored in the row, pushed down by
 * SetChildrenState and carried up by UpdateParentState. The row must hold its new state before the
 * climb, because the parent's tests read the states of its children.
 */
#include "gui/trees/Tree4State.h"

void C_RJTreeItem4State::SetState(int value)
{
    state = value;
    QTreeWidgetItem::setData(0, Qt::UserRole, QVariant::fromValue(qint64(quintptr(this))));
    if (treeWidget())
        Repaint();
}

void C_RJTreeItem4State::ResetState(int value)
{
    greyed = false;
    // Calls the base class directly, because the override would turn this write into a click for a
    // row in a tree.
    if (value >= 0)
        QTreeWidgetItem::setData(0, Qt::CheckStateRole, Qt::Unchecked);
    SetState(value);
}

void C_RJTreeItem4State::SetUnselectable()
{
    // An empty check state shows no box and takes no click.
    QTreeWidgetItem::setData(0, Qt::CheckStateRole, QVariant());
    SetState(kStop);
}

void C_RJTreeItem4State::AddChild(C_RJTreeItem4State* child)
{
    if (child->state >= 0 || state >= 0)
        child->QTreeWidgetItem::setData(0, Qt::CheckStateRole, Qt::Unchecked);
    // The modulo hands down only whether this row itself is selected: 3 gives 1 and 2 gives 0.
    // Such a child agrees with its parent, so no climb follows.
    if (child->state == kContainer && state >= 0) {
        child->state = state % 2;
        addChild(child);
        return;
    }
    // Appended before the climb, which finds this row through the child's Parent().
    addChild(child);
    if (auto* tree = qobject_cast<C_RJTree4State*>(treeWidget()))
        tree->UpdateParentState(child, child->state);
}

bool C_RJTreeItem4State::AnyChildSelected() const
{
    for (int i = 0; i < childCount(); ++i) {
        const C_RJTreeItem4State* c = Child(i);
        if (!c->IsPlaceholder() && (c->state == 1 || c->state == 2 || c->state == 3 || c->state == kContainerSelected))
            return true;
    }
    return false;
}

bool C_RJTreeItem4State::AllChildrenSelected() const
{
    // One child in any state but 1 fails the test, a container included; a row with no children
    // passes.
    for (int i = 0; i < childCount(); ++i) {
        const C_RJTreeItem4State* c = Child(i);
        if (!c->IsPlaceholder() && c->state != 1)
            return false;
    }
    return true;
}

C_RJTree4State::C_RJTree4State(QWidget* parent) : C_RJTree(parent)
{
}

bool C_RJTree4State::Init(const QPixmap* pictures)
{
    return SetCheckPixmaps(4, pictures);
}

void C_RJTree4State::OnCheckClicked(C_RJTreeItem* treeItem, int state)
{
    auto* item = static_cast<C_RJTreeItem4State*>(treeItem);
    // A partly selected row flips its own selection: 2 becomes 1 and 3 becomes 0.
    const int newState = (state + 1) % 2;
    bool ok = true;
    if (!lastPressNotRight)
        return;
    emit isChecked(item, newState, ok);
    if (!ok)
        return;
    item->SetState(newState);
    SetChildrenState(item, newState);
    UpdateParentState(item, newState);
}

void C_RJTree4State::SetChildrenState(C_RJTreeItem4State* item, int state)
{
    // Each level goes through the virtual call: a tree may treat some rows' children its own way.
    SetEachChildState(item, state, [this, state](C_RJTreeItem4State* child) {
        if (child->childCount())
            SetChildrenState(child, state);
    });
}

void C_RJTree4State::UpdateParentState(C_RJTreeItem4State* item, int s)
{
    C_RJTreeItem4State* p = item->Parent();
    if (!p)
        return;
    int next;
    // Climbing swaps states only within the pairs 0 and 2, 1 and 3, -1 and -2, so it never alters
    // whether an ancestor itself is selected. For example, a child set to 1 turns a parent in 0
    // into 2, and that 2 turns a grandparent in 0 into 2. The climb ends at the first row that
    // keeps its state.
    switch (p->state) {
    case 0:
        if (s != 1 && s != 2 && s != 3)
            return;
        next = 2;
        break;
    case 1:
        if (s != 0 && s != 3)
            return;
        next = 3;
        break;
    case 2:
        if (s != 0 || p->AnyChildSelected())
            return;
        next = 0;
        break;
    case 3:
        if (s != 1 || !p->AllChildrenSelected())
            return;
        next = 1;
        break;
    case C_RJTreeItem4State::kContainer:
        if (s != 1 && s != 2 && s != 3 && s != C_RJTreeItem4State::kContainerSelected)
            return;
        next = C_RJTreeItem4State::kContainerSelected;
        break;
    case C_RJTreeItem4State::kContainerSelected:
        if ((s != C_RJTreeItem4State::kContainer && s != 0) || p->AnyChildSelected())
            return;
        next = C_RJTreeItem4State::kContainer;
        break;
    default:
        return;
    }
    p->SetState(next);
    UpdateParentState(p, next);
}
