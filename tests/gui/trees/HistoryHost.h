#pragma once

#include "TreeHost.h"

#include "base/Translator.h"
#include "gui/trees/JournalSummary.h"
#include "gui/trees/LogTree.h"
#include "gui/trees/LogsTree.h"
#include "support/FakeClock.h"

#include <QLabel>

// The history trees with the program's translation, the journal icons and a
// clock set to today, journals written into the logs folder.
class HistoryHostTest : public TreeHostTest {
protected:
    void SetUp() override;

    // Writes the journal into the logs folder under its name; returns its path.
    QString WriteJournal(const QString& name, const QByteArray& text);
    // A journal "jnl.<number>.jnl" of summary lines and then the item lines.
    QString WriteJournal(qint64 number, const QByteArray& summary, const QByteArray& items = {});
    QString Logs() const;
    // A "DATE|dd/mm/yy HH:MM" line made by date(1), e.g. "40 days ago".
    static QByteArray DateLine(const char* when);
    // The row of the top-level text, then of the column-0 texts "a|b|c" below
    // it (texts hold '/'); null when absent. These walks list each row they
    // read, as expanding it does.
    static QTreeWidgetItem* Row(QTreeWidget* tree, const QString& top, const QString& below = QString());
    // The visible child texts of a row.
    static QStringList Children(QTreeWidgetItem* row);
    // Entries (visible rows that are no folder) at or below a row.
    static int Leaves(QTreeWidgetItem* row);

    FakeClock clock{QDateTime::currentDateTime()};
    RJT translator{app.get()};
    C_RJIconList journalIcons;
    C_RJLogsTree* list = nullptr;
    C_RJLogTree* entries = nullptr;
    QLabel* label = nullptr;
};
