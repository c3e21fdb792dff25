#pragma once

#include "base/DisplayLabels.h"
#include "gui/trees/DataTree.h"
#include "gui/trees/JournalRows.h"
#include "gui/trees/JournalSummary.h"

#include <optional>
#include <vector>

class C_RJProgressBox;
class QLabel;
class QTreeWidgetItem;

// A row of the journal's detail tree: groups and roots keep the order of their
// keys and folders stay above files whichever way the header sorts.
class C_RJLogTreeItem : public C_RJDataTreeItem {
    Q_OBJECT
public:
    bool operator<(const QTreeWidgetItem& other) const override;

    // The tree's node of the rows below this one while they are not made yet.
    int node = -1;
};

// The entries of one journal under "Nouveaux", "Mis a jour", "Restaures",
// "Effaces" and "Erreurs", each below its mail client or special folder and
// its folders. The journal is read whole; a row's children are made when it
// is first expanded.
class C_RJLogTree : public C_RJDataTree {
    Q_OBJECT
public:
    using C_RJDataTree::C_RJDataTree;

    static constexpr int kMaxLineBytes = 65535;
    static constexpr int kLinesPerPump = 20;

    // The progress box is shown over the tree's parent while a journal is read (not owned).
    bool Init(const QPixmap* pictures, const C_RJIconList* iconTable, C_RJProgressBox* box);
    // Shows the summary's journal unless it is the one shown. Asked while a
    // journal is being read, it stops that reading and runs once it has returned.
    void Fill(const C_RJJournalSummary& summary);
    // Asked while a journal is being read, it waits the same way.
    void Clear() override;

    const QString& CurrentPath() const { return currentPath; }
    bool IsFilling() const { return filling; }

protected:
    bool filling = false;
    QString currentPath;
    C_RJProgressBox* progressBox = nullptr;

private:
    struct Request {
        bool fill = false;
        C_RJJournalSummary summary;
    };

    void ClearRows();
    // False when the tree was deleted while the events were pumped.
    bool Show(const C_RJJournalSummary& summary);
    bool Read(const QString& path, C_RJDataTreeItem* top);
    void AddLine(QByteArrayView bytes);
    int GroupNode(int digit);
    int RootNode(int digit, QStringView t, QStringView c, int group);
    void ShowGroups(C_RJDataTreeItem* top);
    // The row's children are made from its node when it is first expanded.
    void List(QTreeWidgetItem* row);

    bool m_reading = false;
    std::optional<Request> m_pending;
    C_RJJournalRows m_rows;
    // The group digits in the order the journal first names them, and the
    // nodes of the groups and of each group's roots; -1 while absent.
    std::vector<int> m_groupDigits;
    std::vector<int> m_groupNodes;
    std::vector<int> m_rootNodes;
};

// Writes the summary table of the row's journal into the label and fills the
// tree with its entries; nothing changes when the row has no journal file left.
void ShowJournal(QTreeWidgetItem* row, QLabel* label, C_RJLogTree* tree, const C_RJDisplayLabels& labels);
