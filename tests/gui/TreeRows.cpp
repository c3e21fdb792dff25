#include "TreeRows.h"

#include "gui/trees/BackTree.h"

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
