#pragma once

#include "gui/kit/IconCache.h"
#include "gui/trees/Tree4State.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

class C_RJDataTree;

// A row of a data tree: text, folder flag, icon and state. In a lazily listed
// tree a folder gets a placeholder child: Qt draws no expansion mark for a row
// whose children are all hidden, so the placeholder shows under its collapsed
// row until the row is listed, and is hidden from then on.
class C_RJDataTreeItem : public C_RJTreeItem4State {
    Q_OBJECT
public:
    // For a new row: ResetState(state), text, folder, icon index; not registered.
    void Set(const QString& text, bool isFolder, int icon, int state);
    // Sets the icon of `iconIndex` from the tree's table, appends the child
    // with the four-state rules and gives a folder its placeholder.
    void AddChild(C_RJDataTreeItem* child);
    // The row's children are listed: its placeholder hides, so its mark
    // follows its real children (a folder found empty has none).
    void SetListed();
    // Italic light grey: a selected entry that is gone from disk.
    void SetGreyed();
    // Upright black again; `greyed` keeps its value.
    void SetPlain();
    // Sets `iconIndex` and, when the tree's table has it, the column-0 icon.
    void SetIconIndex(int index);

    // The child that gives an unlisted folder its expansion mark (its state
    // follows its parent's, so only its shape tells it).
    bool IsPlaceholder() const override { return !folder && !registered && text(0).isEmpty(); }

    C_RJDataTreeItem* Child(int index) const { return static_cast<C_RJDataTreeItem*>(child(index)); }
    C_RJDataTreeItem* Parent() const { return static_cast<C_RJDataTreeItem*>(QTreeWidgetItem::parent()); }
    C_RJDataTree* Tree() const;

    int kind = 0;
    bool registered = false;
    bool folder = false;
    int iconIndex = 0;

protected:
    // A row kind's own rule: which of two rows goes first in either direction.
    struct Rank {
        bool thisFirst;
        bool otherFirst;
    };
    // What an entry (not a folder) is sorted by besides its name.
    struct EntryKeys {
        qint64 size;
        const QDateTime* date;
        bool dated;
    };
    // The order the stored-data trees share: the kind's own rank when it
    // decides; folders above entries; folders, and every row under the name
    // column, by lower-case name; entries by size under column 1, else by
    // date, dated ones first. `otherKeys` is null for a row of another kind,
    // which no entry sorts before. Outside a data tree, Qt's order.
    bool SortsBefore(const C_RJDataTreeItem& other, const std::optional<Rank>& rank, const EntryKeys& keys,
                     const std::optional<EntryKeys>& otherKeys) const;
};

// A four-state tree with a registry of rows by key, lazily listed folders,
// paths built from the registry and sorting driven by the header.
class C_RJDataTree : public C_RJTree4State {
    Q_OBJECT
public:
    explicit C_RJDataTree(QWidget* parent = nullptr);

    // The icon table is read at each AddChild, so it may grow (not owned).
    bool Init(const QPixmap* pictures, const C_RJIconList* iconTable);

    // A top-level row in state -10 (not registered, no placeholder).
    C_RJDataTreeItem* AddRootRow(const QString& text);
    // Registers the row under the key and places it under the row of the
    // parent key, else as a top-level row, else under the first top row.
    void RegisterItem(const QString& key, C_RJDataTreeItem* item, const QString& parentKey, bool topLevel);
    // The row of the key's first registration; null when none.
    C_RJDataTreeItem* FindItemByKey(const QString& key) const;
    // The key of the row's first registration; "" when it has none.
    QString KeyOf(const C_RJDataTreeItem* item) const;
    // The key of the nearest registered row at or above the item, then the
    // names below it, each folder's followed by '/'; "" at a row in state -10.
    QString GetItemPath(const C_RJDataTreeItem* item) const;

    virtual void Clear();
    // Whether folders are listed when expanded (they then get a placeholder
    // child, hidden as the row expands); a tree built whole says no.
    virtual bool ListsLazily() const { return true; }
    virtual void SortItems(int column, Qt::SortOrder order);
    virtual void SortByColumn(int column);

    const QIcon* TableIcon(int index) const;
    int SortColumn() const { return sortColumn; }
    bool IsSorting() const { return sorting; }

public slots:
    void clickHeaderSort(int section);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int sortColumn = 0;
    bool sorting = false;
    const C_RJIconList* icons = nullptr;
    std::vector<C_RJDataTreeItem*> registeredItems;
    QStringList registeredKeys;

private:
    // The first registration of each key and of each row.
    QHash<QString, C_RJDataTreeItem*> m_firstByKey;
    QHash<const C_RJDataTreeItem*, int> m_firstOfItem;
};
