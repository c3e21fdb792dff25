/*
 * Shows a tree whose check boxes are pictures and sends clicks on them to one virtual handler. A
 * click arrives from Qt's delegate as a check-state write, and setData passes the row's present
 * state to OnCheckClicked instead of storing the value. Painting has two steps: the delegate
 * leaves the indicator's place empty, then drawRow puts the picture for the row's state there. One
 * picture array serves the whole tree.
 */
#include "gui/trees/Tree.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Paints rows without Qt's check box (the tree paints its own picture there)
// while the box keeps its place in the layout and its hit area, which the
// delegate's click handling computes with the feature still set.
class C_RJNoCheckBoxDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            // The text's left edge is measured with and without the box and the row moves by the
            // difference: edges of 23 and 3 shift it 20 to the right, so the text stays put.
            const int withBox = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).left();
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            const int withoutBox = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).left();
            opt.rect.setLeft(opt.rect.left() + withBox - withoutBox);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }
};

} // namespace

void C_RJTreeItem::setData(int column, int role, const QVariant& value)
{
    // A row outside a tree has no handler to ask, so its check state is stored as usual.
    if (role == Qt::CheckStateRole) {
        if (auto* tree = qobject_cast<C_RJTree*>(treeWidget())) {
            tree->OnCheckClicked(this, state);
            return;
        }
    }
    QTreeWidgetItem::setData(column, role, value);
}

C_RJTree::C_RJTree(QWidget* parent) : QTreeWidget(parent)
{
    setItemDelegate(new C_RJNoCheckBoxDelegate(this));
}

bool C_RJTree::SetCheckPixmaps(int count, const QPixmap* pictures)
{
    // Only the pointer is kept, so the array must outlive its use by the tree.
    checkPixmapCount = count;
    checkPixmaps = pictures;
    return true;
}

void C_RJTree::OnCheckClicked(C_RJTreeItem* item, int state)
{
    emit isChecked(item, state);
}

void C_RJTree::mousePressEvent(QMouseEvent* event)
{
    lastPressNotRight = event->button() != Qt::RightButton;
    QTreeWidget::mousePressEvent(event);
}

void C_RJTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    const auto* item = dynamic_cast<const C_RJTreeItem*>(itemFromIndex(index));
    if (!item || !checkPixmaps || item->state < 0 || item->state >= checkPixmapCount)
        return;
    const QRect rect = visualRect(index.siblingAtColumn(0));
    const QPixmap& picture = checkPixmaps[item->state];
    const int x = rect.left() + kCheckOffset;
    // Centres the picture, one pixel lower: top 40, bottom 59 and height 13 give 40 + 9 - 6 + 1 =
    // 44.
    const int y = rect.top() + (rect.bottom() - rect.top()) / 2 - picture.height() / 2 + 1;
    int width = kCheckSide;
    const int room = header()->sectionSize(0) - x;
    if (room <= kCheckSide)
        width = room;
    // Qt reads a source width of zero or less as the rest of the picture, so a column too narrow
    // for it must stop here.
    if (width <= 0)
        return;
    painter->drawPixmap(x, y, picture, 0, 0, width, kCheckSide);
}
