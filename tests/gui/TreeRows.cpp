#include "TreeRows.h"

#include "gui/trees/BackTree.h"

#include <vector>

void ListRow(QTreeWidgetItem* row)
{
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
        for (int i = 0; i < row->childCount(); ++i)
            pending.push_back(row->child(i));
    }
}

QTreeWidgetItem* RowBelow(QTreeWidgetItem* row, const QStringList& texts,
                          const std::function<void(QTreeWidgetItem*)>& onTheWay)
{
    for (const QString& text : texts) {
        if (onTheWay)
            onTheWay(row);
        QTreeWidgetItem* found = nullptr;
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
