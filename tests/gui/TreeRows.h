#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class C_RJBackTree;
class C_RJBackTreeItem;
class QTreeWidget;
class QTreeWidgetItem;

// Lists the row as a click on its expansion mark does, then leaves it
// expanded or collapsed as it was: a tree that lists a folder when it is
// first expanded holds only its placeholder before.
void ListRow(QTreeWidgetItem* row);
// Expands every row of the tree, each listed as it opens.
void ExpandEveryRow(QTreeWidget* tree);
// Whether the view paints an expansion mark in front of the row: its branch
// cell differs from the one painted with the row's indicator turned off.
bool ShowsExpansionMark(QTreeWidget* tree, QTreeWidgetItem* row);
// The rows the view shows under the row when it is open, blank ones too.
int ShownChildCount(const QTreeWidgetItem* row);

// The row below `row` at a path of column-0 texts, `onTheWay` called with
// each row before its children are searched; null when absent.
QTreeWidgetItem* RowBelow(QTreeWidgetItem* row, const QStringList& texts,
                          const std::function<void(QTreeWidgetItem*)>& onTheWay = {});

// The row of the backup tree at a path of column-0 texts below its first
// top-level row ("Mes documents/a"), expanding the rows on the way; null when
// absent.
C_RJBackTreeItem* BackTreeRow(C_RJBackTree* tree, const QString& path);
