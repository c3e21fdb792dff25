#pragma once

#include <QString>

class C_RJBackTree;
class C_RJBackTreeItem;

// The row of the backup tree at a path of column-0 texts below its first
// top-level row ("Mes documents/a"), expanding the rows on the way; null when
// absent.
C_RJBackTreeItem* BackTreeRow(C_RJBackTree* tree, const QString& path);
