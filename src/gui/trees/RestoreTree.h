#pragma once

#include "base/DisplayLabels.h"
#include "gui/trees/DataTree.h"
#include "gui/trees/TreeBusyGuard.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QStringList>

#include <vector>

class C_RJIconCache;
class C_RJProgressBox;
class QAction;
class QComboBox;
class QMenu;
class StringFile;

// A row of the restore and delete trees. kind: 0 a folder or single entry,
// 1 a group (an entry with older versions), 2 a version row.
class C_RJRestoreTreeItem : public C_RJDataTreeItem {
    Q_OBJECT
public:
    // The listing line the row stands for; -1 for folders and top rows.
    int listIndex = -1;
    qint64 size = 0; // -1: a file whose listed size does not read
    QDateTime date;
    // The older versions of a group, in listing order (rows of the tree).
    QList<C_RJRestoreTreeItem*> versions;
    // Listing lines right below this folder that make no row: a restore of
    // the folder takes them too, so that the restore tells them as failed.
    QList<int> unreadable;

    // Hidden rows first; folders above entries; folders by lower-case text,
    // entries by the sort column, both in the header's order.
    bool operator<(const QTreeWidgetItem& other) const override;
};

// The restore page's tree: what the service holds for this computer, built
// from its listing, with the stored versions of each entry; the chosen
// listing lines become the choice file that the core's restore reads.
class C_RJRestoreTree : public C_RJDataTree {
    Q_OBJECT
public:
    // Indexes of the icon table.
    enum E_Icon : int {
        kIconDesktop = 0,
        kIconDocuments = 1,
        kIconFavourites = 2,
        kIconCookies = 3,
        kIconDrive = 4,
        kIconFolder = 5,
        kIconMail = 9,
        kIconOutlookExpress = 10,
        kIconOutlook = 11,
        kIconMailConfig = 12,
        kIconAddressBook = 17,
        kIconThunderbird = 18,
        kIconEudora = 19,
        kIconMailAttached = 22,
    };

    explicit C_RJRestoreTree(QWidget* parent = nullptr);

    // None of the pointers is owned. True when the menu connection was made.
    bool Init(QComboBox* versionList, const QPixmap* pictures, C_RJIconCache* icons, C_RJProgressBox* progress,
              const C_RJDisplayLabels& labels);
    void Translate(const C_RJDisplayLabels& labels);

    // Rebuilds the rows from the listing. Asked for while an earlier run lets
    // events through, it stops that run and runs after it.
    void populate(const QString& listFile);
    // Asked for while populate lets events through, it stops that run and
    // empties the tree once it has returned.
    void Clear() override;
    bool ListsLazily() const override { return false; }

    // Writes the chosen listing lines as a string list (temporary names,
    // then renamed over outFile). False when nothing is chosen (an empty list
    // is written) or when the file cannot be written (then WriteFailed()).
    bool SaveSelection(const QString& outFile);
    bool WriteFailed() const { return writeFailed; }
    // The chosen lines of a subtree, appended in tree order.
    void GetSelectionNode(C_RJDataTreeItem* row, StringFile& listing, QStringList& lines) const;
    // The row's listing line for a preview; -1 in the delete tree, for the
    // root and for folders.
    int ListIndexOf(QTreeWidgetItem* row) const;
    // The group row and all its children to state 0.
    void ClearGroup(C_RJRestoreTreeItem* group);

    void OnCheckClicked(C_RJTreeItem* item, int state) override;
    void SetChildrenState(C_RJTreeItem4State* item, int state) override;
    // Gathers the older versions that follow the entry of line i, advancing i.
    virtual void AddListEntry(C_RJRestoreTreeItem* row, quint32& i, StringFile& listing);

    qint64 totalSize = 0;
    qint64 entryCount = 0;
    // Listing lines that make no row, each logged with its path.
    qint64 unreadableCount = 0;
    const QList<C_RJRestoreTreeItem*>& Groups() const { return groups; }
    bool IsRestoreMode() const { return restoreMode; }

public slots:
    void versionChanged(int mode);
    void ContextActionClicked(QAction* action);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    bool restoreMode = true;

private:
    class Builder;
    void Populate(const QString& listFile);
    void ClearRows();
    // The icon table's index for a stored file's type; -1 without a table.
    int IconOfName(const QString& name) const;
    // Whether a file line gets a row: all its fields. A size that does not
    // read is shown blank: the stored item is checked by its own bytes.
    static bool IsFileRow(const QStringList& fields);

    QList<C_RJRestoreTreeItem*> groups;
    QComboBox* versionCombo = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* selectAction = nullptr;
    QAction* unselectAction = nullptr;
    QPixmap versionPicture;
    C_RJIconCache* iconCache = nullptr;
    C_RJProgressBox* progressBox = nullptr;
    C_RJDisplayLabels labels;

    bool writeFailed = false;
    // Set by a request that arrives while populate lets events through.
    bool stopPopulate = false;
    C_RJTreeBusyGuard m_guard;
};

// The delete page's tree: every row, groups and versions too, is chosen on
// its own with the plain four-state rules.
class C_RJDeleteTree : public C_RJRestoreTree {
    Q_OBJECT
public:
    explicit C_RJDeleteTree(QWidget* parent = nullptr);

    void OnCheckClicked(C_RJTreeItem* item, int state) override;
    void SetChildrenState(C_RJTreeItem4State* item, int state) override;
};
