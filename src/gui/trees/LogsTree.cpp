#include "gui/trees/LogsTree.h"

#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "platform/Clock.h"

#include <QFile>
#include <QHeaderView>

namespace {

constexpr int kDayIcon = 12;

// "dd/MM/yy" of the year 2000 on; an invalid date for anything else.
QDate DayOf(const QString& date)
{
    if (date.size() < 8 || date.at(2) != QLatin1Char('/') || date.at(5) != QLatin1Char('/'))
        return {};
    bool dayOk = false, monthOk = false, yearOk = false;
    const int day = date.mid(0, 2).toInt(&dayOk);
    const int month = date.mid(3, 2).toInt(&monthOk);
    const int year = date.mid(6, 2).toInt(&yearOk);
    return dayOk && monthOk && yearOk ? QDate(2000 + year, month, day) : QDate();
}

} // namespace

bool C_RJLogsTree::Init(const QPixmap* pictures, const C_RJIconList* iconTable)
{
    C_RJDataTree::Init(pictures, iconTable);
    setHeaderLabels({QString(), QString()});
    setColumnWidth(0, 300);
    setColumnWidth(1, 5);
    header()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return true;
}

int C_RJLogsTree::IconOfCode(int code)
{
    switch (code) {
    case 15: case 16: case 17: case 18: case 22: case 25: case 26: case 27: case 28:
        return 1;
    case 30:
        return 2;
    case 35:
        return 3;
    case 40: case 42:
        return 4;
    case 45: case 47:
        return 5;
    case 50:
        return 6;
    case 55:
        return 7;
    case 60:
        return 8;
    default:
        return 0;
    }
}

bool C_RJLogsTree::KeepJournal(const C_RJJournalSummary& summary, const QDate& today) const
{
    // A journal without a readable day is kept: removing it would lose it for a bad value.
    const QDate day = DayOf(summary.date);
    if (!day.isValid() || qAbs(day.daysTo(today)) <= kMaxAgeDays)
        return true;
    if (!QFile::remove(summary.filePath)) {
        LogText(1, QStringLiteral("-Error-C_RJLogsTree::Refresh() > Echec de suppression du journal ")
                       + summary.filePath);
        return true;
    }
    LogText(2, QStringLiteral("C_RJLogsTree::Refresh() > Journal périmé supprimé : ") + summary.filePath);
    return false;
}

C_RJLogsTreeItem* C_RJLogsTree::DayRow(const C_RJJournalSummary& summary)
{
    const QString key = DayOf(summary.date).isValid() ? summary.date : RJT::tr("n/a");
    if (auto* row = static_cast<C_RJLogsTreeItem*>(FindItemByKey(key)))
        return row;
    auto* row = new C_RJLogsTreeItem;
    row->Set(key, true, kDayIcon, C_RJTreeItem4State::kContainer);
    RegisterItem(key, row, QString(), true);
    return row;
}

void C_RJLogsTree::Refresh()
{
    I_RJAppCenter* center = GetAppCenter();
    const QString folder = center ? center->GetLogsPath() : QString();
    if (folder.isEmpty() || !DirExists(folder))
        return;
    Clear();
    const QDate today = plat::Now().date();
    C_RJLogsTreeItem* first = nullptr;
    for (const C_RJJournalFile& journal : ListJournals(folder)) {
        C_RJJournalSummary summary;
        if (!ParseJournal(summary, journal.path) || !KeepJournal(summary, today))
            continue;
        C_RJLogsTreeItem* day = DayRow(summary);
        auto* row = new C_RJLogsTreeItem;
        row->Set(summary.startTime + QStringLiteral(" : ") + summary.category, false, IconOfCode(summary.code),
                 C_RJTreeItem4State::kContainer);
        row->summary = summary;
        day->AddChild(row);
        day->setExpanded(true);
        if (!first)
            first = row;
    }
    show();
    if (first) {
        first->setSelected(true);
        setCurrentItem(first);
    }
}
