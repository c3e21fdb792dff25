#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class C_RJBackTree;
class C_RJBackTreeItem;
class QTreeWidgetItem;

// The row below `row` at a path of column-0 texts, `onTheWay` called with
// each row before its children are searched; null when absent.
QTreeWidgetItem* RowBelow(QTreeWidgetItem* row, const QStringList& texts,
                          const std::function<void(QTreeWidgetItem*)>& onTheWay = {});

// The row of the backup tree at a path of column-0 texts below its first
// top-level row ("Mes documents/a"), expanding the rows on the way; null when
// absent.
C_RJBackTreeItem* BackTreeRow(C_RJBackTree* tree, const QString& path);
