#pragma once

#include "gui/trees/DataTree.h"
#include "gui/trees/JournalSummary.h"

// A day row or a journal row of the history list; a journal row keeps its summary.
class C_RJLogsTreeItem : public C_RJDataTreeItem {
    Q_OBJECT
public:
    C_RJJournalSummary summary;
};

// The history list: one row per journal of the logs folder under a row per
// day. Reading the folder removes the journals dated more than 31 days from today.
class C_RJLogsTree : public C_RJDataTree {
    Q_OBJECT
public:
    using C_RJDataTree::C_RJDataTree;

    static constexpr int kMaxAgeDays = 31;

    // Two columns without titles, no header; the icon table is the journal icons.
    bool Init(const QPixmap* pictures, const C_RJIconList* iconTable);
    // Lists the logs folder again; the first journal becomes the current row.
    void Refresh();
    // The list icon of an operation code.
    static int IconOfCode(int code);

private:
    // False when the journal was dated too far from today and is removed.
    bool KeepJournal(const C_RJJournalSummary& summary, const QDate& today) const;
    C_RJLogsTreeItem* DayRow(const C_RJJournalSummary& summary);
};
