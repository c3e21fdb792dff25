#include "TreeRows.h"

#include "gui/trees/BackTree.h"

C_RJBackTreeItem* BackTreeRow(C_RJBackTree* tree, const QString& path)
{
    QTreeWidgetItem* row = tree->topLevelItem(0);
    for (const QString& text : path.split('/')) {
        tree->expandItem(row);
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; row && i < row->childCount() && !found; ++i) {
            if (row->child(i)->text(0) == text)
                found = row->child(i);
        }
        row = found;
    }
    return static_cast<C_RJBackTreeItem*>(row);
}
