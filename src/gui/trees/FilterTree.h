#pragma once

#include "gui/trees/Tree.h"
#include "gui/trees/TreeBusyGuard.h"

#include <QHash>

class C_RJIconCache;
class FilterLine;
class QAction;
class QMenu;

// A row of the file-type filter tree: a top row (state -10), a group (0 not
// selected, 1 selected, 2 excluded, 3 mixed) or an extension (0, 1 or 2)
// with its file type's description in column 1.
class C_RJTreeFilterItem : public C_RJTreeItem {
    Q_OBJECT
public:
    enum : int { kTop = kTopRow, kMixed = 3 };

    // For a row not yet in a tree; an extension row also looks up its description.
    void Set(const QString& text, bool isGroup, int icon, int value);
    // Stores the state and repaints the row.
    void SetState(int value);

    C_RJTreeFilterItem* Child(int index) const { return static_cast<C_RJTreeFilterItem*>(child(index)); }
    C_RJTreeFilterItem* Parent() const { return static_cast<C_RJTreeFilterItem*>(QTreeWidgetItem::parent()); }

    // Top rows keep their order; other rows sort by column-0 text, by character code.
    bool operator<(const QTreeWidgetItem& other) const override;

    bool group = false;
    int iconIndex = 0;
};

// The tree of file-type filters: system groups from the registered file
// types, personal groups of the user, read from and written to "filtre.txt"
// in the per-user data folder.
class C_RJTreeFilter : public C_RJTree {
    Q_OBJECT
public:
    explicit C_RJTreeFilter(QWidget* parent = nullptr);

    // The pictures of states 0 to 3 (not owned) and the icon table.
    bool Init(const QPixmap* pictures, C_RJIconCache* iconCache);
    // Rebuilds the tree from the file and the registry; unsaved changes are lost.
    void Populate();
    // True: the four Office groups; false: every other registered type.
    void PopulateSystemFilters(bool officeOnly);
    // Adds the group under the parent (null: the personal top row), or merges
    // it into the parent's first group of that name.
    void AddFilter(const FilterLine& filter, C_RJTreeFilterItem* parent);
    // Deletes the system groups, the four Office groups kept when asked.
    void ClearSystemFilters(bool keepOffice);
    // Selects (on) or clears (off) the Office groups through the toggle.
    void CheckOffice(bool on);
    // Writes "filtre.txt" whole, or leaves it untouched and expands the group
    // of the first conflict (an extension both selected and excluded).
    bool Save();

    void OnCheckClicked(C_RJTreeItem* item, int state) override;
    virtual void SetChildrenState(C_RJTreeFilterItem* item, int state);

    C_RJTreeFilterItem* SystemRow() const { return systemRow; }
    C_RJTreeFilterItem* PersonalRow() const { return personalRow; }
    static QString FilterFile();

signals:
    // Before a user toggle; a slot sets ok to false to refuse it. Connect directly.
    void isChecked(C_RJTreeFilterItem* item, int state, bool& ok);

public slots:
    void ContextActionClicked(QAction* action);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void populate();
    void populateSystemFilters(bool officeOnly);
    void clearSystemFilters(bool keepOffice);
    void BuildGroup(const FilterLine& filter, C_RJTreeFilterItem* parent);
    void AddRow(C_RJTreeFilterItem* parent, C_RJTreeFilterItem* row);
    void UpdateParentState(C_RJTreeFilterItem* item);
    // The group's line; false on a conflict with the extensions seen so far.
    bool GroupLine(C_RJTreeFilterItem* group, QByteArray& out, QHash<QString, int>& seen) const;
    C_RJTreeFilterItem* FindGroup(C_RJTreeFilterItem* parent, const QString& name) const;

    C_RJIconCache* icons = nullptr;
    QMenu* menu = nullptr;
    QAction* selectAction = nullptr;
    QAction* unselectAction = nullptr;
    QAction* excludeAction = nullptr;
    C_RJTreeFilterItem* personalRow = nullptr;
    C_RJTreeFilterItem* systemRow = nullptr;
    C_RJTreeBusyGuard m_guard;
    // The first group of each name under each top row, for AddFilter's merge.
    QHash<C_RJTreeFilterItem*, QHash<QString, C_RJTreeFilterItem*>> m_groups;
};
