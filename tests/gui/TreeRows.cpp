/*
 * Opens rows of a tree widget for the tests and reads back what it holds and paints. Rows are
 * opened through the widget's own expansion calls, so a tree that fills a folder on expansion does
 * so here too. BackTreeRow relies on RowBelow calling back before each search: the expansion made
 * there gives the row its children.
 */
#include "TreeRows.h"

#include "gui/trees/BackTree.h"

#include <QImage>

#include <vector>

void ListRow(QTreeWidgetItem* row)
{
    // Without this return, the collapse below would close a row that was open.
    if (row->isExpanded())
        return;
    row->setExpanded(true);
    row->setExpanded(false);
}

void ExpandEveryRow(QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending.push_back(tree->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* row = pending.back();
        pending.pop_back();
        if (row->childCount() > 0)
            row->setExpanded(true);
        // Children are read after the expansion, so rows it has just listed are visited too.
        for (int i = 0; i < row->childCount(); ++i)
            pending.push_back(row->child(i));
    }
}

bool ShowsExpansionMark(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    const QRect cell = tree->visualItemRect(row);
    const QRect branch(cell.left() - tree->indentation(), cell.top(), tree->indentation(), cell.height());
    const QImage painted = tree->viewport()->grab(branch).toImage();
    const QTreeWidgetItem::ChildIndicatorPolicy policy = row->childIndicatorPolicy();
    row->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    const QImage without = tree->viewport()->grab(branch).toImage();
    row->setChildIndicatorPolicy(policy);
    // With no indentation the branch has no width, and the answer is false whatever was grabbed.
    return !branch.isEmpty() && painted != without;
}

int ShownChildCount(const QTreeWidgetItem* row)
{
    int count = 0;
    for (int i = 0; i < row->childCount(); ++i)
        count += row->child(i)->isHidden() ? 0 : 1;
    return count;
}

QTreeWidgetItem* RowBelow(QTreeWidgetItem* row, const QStringList& texts,
                          const std::function<void(QTreeWidgetItem*)>& onTheWay)
{
    for (const QString& text : texts) {
        if (onTheWay)
            onTheWay(row);
        QTreeWidgetItem* found = nullptr;
        // Once a text is not found, `row` is null and the later texts leave it null.
        for (int i = 0; row && i < row->childCount() && !found; ++i) {
            if (row->child(i)->text(0) == text)
                found = row->child(i);
        }
        row = found;
    }
    return row;
}

C_RJBackTreeItem* BackTreeRow(C_RJBackTree* tree, const QString& path)
{
    return static_cast<C_RJBackTreeItem*>(
        RowBelow(tree->topLevelItem(0), path.split('/'), [tree](QTreeWidgetItem* row) { tree->expandItem(row); }));
}
