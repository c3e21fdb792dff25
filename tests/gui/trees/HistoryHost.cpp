/*
 * Sets up the two history trees and writes the journals they read. SetUp replaces the window of
 * the base fixture, so its tree is gone and the new widgets belong to the new window. The static
 * helpers walk a tree by its visible texts; because rows are filled on demand, they call ListRow
 * before they look at children.
 */
#include "HistoryHost.h"

#include "../TreeRows.h"
#include "support/Process.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>

#include <gtest/gtest.h>

void HistoryHostTest::SetUp()
{
    TreeHostTest::SetUp();
    ASSERT_TRUE(translator.Load(0, ":/translation.qm"));
    ASSERT_TRUE(translator.Install(0));
    ASSERT_TRUE(QDir().mkpath(Logs()));
    // Nine copies, for the icon numbers 0 to 8 that the journal list uses.
    for (int i = 0; i < 9; ++i)
        journalIcons.push_back(std::make_unique<QIcon>(*icons.Icon(i)));
    // The backup tree's window goes: these trees take its place.
    tree = nullptr;
    window = std::make_unique<QWidget>();
    window->resize(720, 480);
    auto* layout = new QHBoxLayout(window.get());
    list = new C_RJLogsTree(window.get());
    entries = new C_RJLogTree(window.get());
    label = new QLabel(window.get());
    layout->addWidget(list);
    layout->addWidget(label);
    layout->addWidget(entries);
    ASSERT_TRUE(list->Init(checks.data(), &journalIcons));
    ASSERT_TRUE(entries->Init(checks.data(), &icons.Icons(), nullptr));
    window->show();
}

QString HistoryHostTest::Logs() const
{
    return GetAppCenter()->GetLogsPath();
}

QString HistoryHostTest::WriteJournal(const QString& name, const QByteArray& text)
{
    const QString path = Logs() + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(text);
    return path;
}

QString HistoryHostTest::WriteJournal(qint64 number, const QByteArray& summary, const QByteArray& items)
{
    // The item lines go first, so that the summary stands at the end of the file, where the parser
    // looks for closing values.
    return WriteJournal(QStringLiteral("jnl.%1.jnl").arg(number), items + summary);
}

QByteArray HistoryHostTest::DateLine(const char* when)
{
    // The output keeps the newline of date(1), so the result is a complete line such as
    // "DATE|05/01/26 10:20" and can be appended as it is.
    const ProgramResult result = RunProgram("date", {"-d", when, "+DATE|%d/%m/%y %H:%M"});
    EXPECT_EQ(result.exitCode, 0);
    return result.out;
}

QTreeWidgetItem* HistoryHostTest::Row(QTreeWidget* tree, const QString& top, const QString& below)
{
    // An empty path yields no names, and the top row itself is returned.
    const QStringList names = below.split('|', Qt::SkipEmptyParts);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !row; ++i) {
        if (tree->topLevelItem(i)->text(0) == top)
            row = tree->topLevelItem(i);
    }
    for (int n = 0; n < names.size() && row; ++n) {
        ListRow(row);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < row->childCount() && !next; ++i) {
            // Hidden rows are passed over because a listed folder keeps its placeholder as a
            // hidden child.
            if (row->child(i)->text(0) == names.at(n) && !row->child(i)->isHidden())
                next = row->child(i);
        }
        row = next;
    }
    return row;
}

QStringList HistoryHostTest::Children(QTreeWidgetItem* row)
{
    ListRow(row);
    QStringList names;
    for (int i = 0; i < row->childCount(); ++i) {
        if (!row->child(i)->isHidden())
            names << row->child(i)->text(0);
    }
    return names;
}

int HistoryHostTest::Leaves(QTreeWidgetItem* row)
{
    ListRow(row);
    int count = 0;
    for (int i = 0; i < row->childCount(); ++i) {
        auto* child = static_cast<C_RJDataTreeItem*>(row->child(i));
        if (child->isHidden())
            continue;
        // A folder counts for what it holds and not for itself; an empty one adds 0.
        count += child->folder ? Leaves(child) : 1;
    }
    return count;
}
