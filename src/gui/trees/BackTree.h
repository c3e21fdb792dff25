#pragma once

#include "base/DisplayLabels.h"
#include "gui/trees/DataTree.h"
#include "gui/trees/TreeBusyGuard.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

class C_RJIconCache;
class I_RJBoxLock;
class I_RJMessageBox;
class QAction;
class QMenu;

// A row of the backup tree; files carry their size and date.
class C_RJBackTreeItem : public C_RJDataTreeItem {
    Q_OBJECT
public:
    qint64 size = 0;
    QDateTime date;

    // Placeholders first; registered rows ascending by text in either order;
    // folders above files; folders by lower-case name, files by the sort
    // column, both in the header's order.
    bool operator<(const QTreeWidgetItem& other) const override;
};

// The backup page's tree: special folders, drives and installed mail
// clients, listed lazily, whose row paths are the lines of the selection
// file ("dossiers.txt", "calculate.txt") that the core's scanners read.
class C_RJBackTree : public C_RJDataTree {
    Q_OBJECT
public:
    // Indexes of the icon table (the look's icon strip comes first).
    enum E_Icon : int {
        kIconDesktop = 0,
        kIconDocuments = 1,
        kIconFavourites = 2,
        kIconDrive = 4,
        kIconFolder = 5,
        kIconMailFolder = 6,
        kIconMail = 9,
        kIconOutlookExpress = 10,
        kIconOutlook = 11,
        kIconMissing = 15,
        kIconAddressBook = 17,
        kIconThunderbird = 18,
        kIconEudora = 19,
    };
    // The selection keys of the top rows.
    static inline const QString kDrivesKey = QStringLiteral("0|0|");
    static inline const QString kDesktopKey = QStringLiteral("0|2|");
    static inline const QString kFavouritesKey = QStringLiteral("0|3|");
    static inline const QString kDocumentsKey = QStringLiteral("0|4|");
    static inline const QString kCookiesKey = QStringLiteral("0|5|");
    static inline const QString kMailKey = QStringLiteral("1|");

    explicit C_RJBackTree(QWidget* parent = nullptr);

    // pictures: the four check pictures; box and lock: the look's message box
    // and the behaviour's box bracket, for the confirmations; busyWidget shows
    // the wait cursor. None owned.
    bool Init(const QPixmap* pictures, C_RJIconCache* icons, I_RJMessageBox* box, I_RJBoxLock* lock,
              QWidget* busyWidget, const C_RJDisplayLabels& labels);

    // Rebuilds every row for the allowed drive kinds and mail clients and
    // reloads the selection file.
    void populate(const QString& allowedDrives, const QString& allowedMailers, const QString& selectionFile);
    void Clear() override;
    // Lists every expanded row again.
    void Refresh();
    void RefreshItem(C_RJBackTreeItem* row);
    // Opens a local file with the desktop's program for it.
    void PreviewClick(QTreeWidgetItem* row);

    bool IsModified() const { return modified; }
    // The behaviour exists only after the pages: it hands in its bracket
    // once built (null when it goes).
    void SetBoxLock(I_RJBoxLock* lock) { boxLock = lock; }
    void SetDisplayLabels(const C_RJDisplayLabels& displayLabels) { labels = displayLabels; }

    // Writes the selection atomically; false (old file and `modified`
    // unchanged) when it cannot, or while a listing lets events run.
    bool SaveSelection(const QString& file, bool keepModified);
    // Resets the selection and applies the file (or an older file, converted).
    void RestoreSelection(const QString& file);
    // Applies one entry; a mail entry has lost its leading "1|". noState only
    // creates the rows of a folder entry. The row of a folder entry, else null.
    C_RJDataTreeItem* ApplySelectionLine(const QString& line, bool mail, bool noState);
    // The lines (each ending "\n") of a subtree whose parent is in state parentState.
    QStringList CollectSelection(C_RJDataTreeItem* row, int parentState) const;

    // Folder-list lines ("id|name|parent...") of a mail client made into its
    // folder rows, without changing a state.
    void AddMailFolders(const QString& clientKey, const QStringList& lines);

    bool showHidden = false;
    bool showFiles = false;

public slots:
    void OnExpanded(QTreeWidgetItem* row);
    void ContextActionClicked(QAction* action);
    void onChecked(C_RJTreeItem4State* item, int newState, bool& ok);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Populate(const QString& allowedDrives, const QString& allowedMailers, const QString& selectionFile);
    void AddSpecialFolderRow(const QString& text, int icon, const QString& key);
    void AddDriveRows(const QString& allowedDrives);
    // False when the file exists but could not be read, so it must not be
    // written over.
    bool ReadSelection(const QString& file);
    void ApplyStoredLine(QString line);
    void ResetTopRows();
    void List(C_RJBackTreeItem* row);
    void ListLocal(C_RJBackTreeItem* row, const QString& key);
    void ListMail(const QString& key);
    bool AskWholeRoot(C_RJDataTreeItem* item);
    void ListClientFirst(C_RJDataTreeItem* item);
    void SetBusyCursor(bool busy);
    C_RJDataTreeItem* RowOfLocalEntry(const QString& root, QString& rest) const;
    // The icon table's index for a file's type; -1 without a table.
    int FileIcon(const QString& path) const;

    bool askWholeRoot = true;
    bool modified = false;
    QMenu* contextMenu = nullptr;
    QAction* selectAction = nullptr;
    QAction* unselectAction = nullptr;
    C_RJIconCache* iconCache = nullptr;
    I_RJMessageBox* messageBox = nullptr;
    I_RJBoxLock* boxLock = nullptr;
    QWidget* busyWidget = nullptr;
    C_RJDisplayLabels labels;

    QStringList m_allowedRoots;      // every allowed drive, nested ones too
    QSet<QString> m_mountPoints;     // every mount point of the table
    C_RJTreeBusyGuard m_guard;
};
