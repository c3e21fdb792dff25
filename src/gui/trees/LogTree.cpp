#include "gui/trees/LogTree.h"

#include "base/Log.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "gui/kit/ProgressBox.h"
#include "gui/trees/LogsTree.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>

namespace {

struct Group {
    const char* name;
    int icon;
};

// Digits 1 to 5; higher digits are errors too.
const Group kGroups[] = {
    {QT_TRANSLATE_NOOP("RJT", "Nouveaux"), 5},  {QT_TRANSLATE_NOOP("RJT", "Mis a jour"), 6},
    {QT_TRANSLATE_NOOP("RJT", "Restaures"), 5}, {QT_TRANSLATE_NOOP("RJT", "Effaces"), 7},
    {QT_TRANSLATE_NOOP("RJT", "Erreurs"), 7},
};

struct Root {
    int t;
    int c;
    const char* name;
    int icon;
};

const Root kRoots[] = {
    {0, 2, QT_TRANSLATE_NOOP("RJT", "Bureau"), 0},
    {0, 3, QT_TRANSLATE_NOOP("RJT", "Favoris"), 2},
    {0, 4, QT_TRANSLATE_NOOP("RJT", "Mes Documents"), 1},
    {0, 5, QT_TRANSLATE_NOOP("RJT", "Cookies"), 3},
    {1, 5, QT_TRANSLATE_NOOP("RJT", "Windows Mail"), 10},
    {1, 6, QT_TRANSLATE_NOOP("RJT", "Outlook Express"), 10},
    {1, 7, QT_TRANSLATE_NOOP("RJT", "Outlook"), 11},
    {1, 8, QT_TRANSLATE_NOOP("RJT", "Thunderbird"), 18},
    {1, 9, QT_TRANSLATE_NOOP("RJT", "Eudora"), 19},
};

constexpr int kDriveIcon = 4;
constexpr int kFolderIcon = 5;
constexpr int kDoneIcon = 14;
constexpr int kFailedIcon = 16;
constexpr int kErrorDigit = 5;

C_RJLogTreeItem* NewRow(const QString& text, bool folder, int icon)
{
    auto* row = new C_RJLogTreeItem;
    row->Set(text, folder, icon, C_RJTreeItem4State::kContainer);
    return row;
}

// The line's group: digits above 5 are errors, an updated mail counts as new.
int GroupDigit(const QByteArray& line)
{
    const int digit = line.at(0) - '0';
    if (digit == 2 && line.size() > 2 && line.at(2) == '1')
        return 1;
    return qMin(digit, kErrorDigit);
}

// Components of an entry path; a path from the file system root starts with "/".
QStringList PathComponents(QString path)
{
    path.replace(QStringLiteral("/\\"), QStringLiteral("/"));
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.startsWith(QLatin1Char('/')))
        components.prepend(QStringLiteral("/"));
    return components;
}

} // namespace

bool C_RJLogTreeItem::operator<(const QTreeWidgetItem& otherItem) const
{
    const auto* other = dynamic_cast<const C_RJDataTreeItem*>(&otherItem);
    const auto* tree = qobject_cast<const C_RJDataTree*>(treeWidget());
    if (!other || !tree)
        return QTreeWidgetItem::operator<(otherItem);
    // The only hidden rows are the folders' placeholders.
    if (IsPlaceholder() || other->IsPlaceholder())
        return false;
    // Qt's descending sort asks "other < this": comparing with the order
    // keeps keyed rows ascending and folders first in both directions.
    const bool ascending = tree->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    if (registered && other->registered)
        return (tree->GetItemPath(this) < tree->GetItemPath(other)) == ascending;
    if (tree->SortColumn() != 0)
        return true;
    if (folder == other->folder)
        return text(0).compare(other->text(0), Qt::CaseInsensitive) < 0;
    return folder == ascending;
}

bool C_RJLogTree::Init(const QPixmap* pictures, const C_RJIconList* iconTable, C_RJProgressBox* box)
{
    progressBox = box;
    filling = false;
    const bool ok = C_RJDataTree::Init(pictures, iconTable);
    setHeaderLabels({QString(), QString()});
    setColumnWidth(0, 700);
    setColumnWidth(1, 20);
    header()->hide();
    currentPath.clear();
    sortColumn = 0;
    header()->setSortIndicator(0, Qt::AscendingOrder);
    return ok;
}

void C_RJLogTree::Clear()
{
    if (m_reading) {
        m_pending = Request{};
        filling = false;
        return;
    }
    ClearRows();
}

void C_RJLogTree::ClearRows()
{
    C_RJDataTree::Clear();
    m_folders.clear();
    currentPath.clear();
}

void C_RJLogTree::Fill(const C_RJJournalSummary& summary)
{
    if (m_reading) {
        if (!m_pending && summary.filePath == currentPath)
            return;
        m_pending = Request{true, summary};
        filling = false;
        return;
    }
    if (!Show(summary))
        return;
    // Requests made while the journal was read, the last one winning: each
    // fill starts by clearing the rows.
    while (m_pending) {
        const Request request = *m_pending;
        m_pending.reset();
        if (!request.fill)
            ClearRows();
        else if (!Show(request.summary))
            return;
    }
}

bool C_RJLogTree::Show(const C_RJJournalSummary& summary)
{
    if (summary.filePath == currentPath)
        return true;
    ClearRows();
    currentPath = summary.filePath;
    if (summary.resultKey == QLatin1String("JNL_BACKUP_USER_CANCEL"))
        return true;
    C_RJDataTreeItem* top = AddRootRow(RJT::tr("Journal du") + QLatin1Char(' ') + summary.date + QLatin1Char(' ')
                                       + RJT::tr("a") + QLatin1Char(' ') + summary.startTime);
    if (!FileExists(summary.filePath))
        return true;
    return Read(summary.filePath, top);
}

bool C_RJLogTree::Read(const QString& path, C_RJDataTreeItem* top)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QPointer<C_RJLogTree> alive(this);
    filling = true;
    m_reading = true;
    if (progressBox && parentWidget())
        progressBox->ShowOver(parentWidget());
    const qint64 size = qMax<qint64>(1, file.size());
    int shownPercent = -1;
    qint64 lineNumber = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(kMaxLineBytes + 2);
        if (!line.endsWith('\n') && !file.atEnd()) {
            LogText(3, QStringLiteral("C_RJLogTree::Fill() > Ligne trop longue ignorée dans ") + path);
            while (!file.atEnd() && !file.readLine(kMaxLineBytes + 2).endsWith('\n')) {
            }
            continue;
        }
        line.replace('\\', '/');
        const int percent = int(file.pos() * 100 / size);
        if (progressBox && percent != shownPercent) {
            progressBox->SetValue(percent);
            shownPercent = percent;
        }
        if (lineNumber++ % kLinesPerPump == 0) {
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!alive)
                return false;
            if (!filling)
                break;
        }
        if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9') {
            AddLine(line);
            if (!top->isExpanded())
                top->setExpanded(true);
        }
    }
    if (progressBox) {
        progressBox->hide();
        progressBox->setParent(nullptr);
    }
    m_reading = false;
    // A stopped reading leaves its rows to the request that stopped it.
    if (filling)
        SortItems(sortColumn, header()->sortIndicatorOrder());
    else
        currentPath.clear();
    filling = false;
    return true;
}

C_RJDataTreeItem* C_RJLogTree::GroupRow(int digit)
{
    const QString key = QString::number(digit) + QLatin1Char('|');
    if (C_RJDataTreeItem* row = FindItemByKey(key))
        return row;
    const Group& group = kGroups[digit - 1];
    C_RJLogTreeItem* row = NewRow(RJT::tr(group.name), true, group.icon);
    RegisterItem(key, row, QString(), false);
    return row;
}

C_RJDataTreeItem* C_RJLogTree::RootRow(const QString& digit, const QString& t, const QString& c,
                                       C_RJDataTreeItem* group)
{
    if (t == QLatin1String("0") && c == QLatin1String("0"))
        return group;
    const QString key = digit + QLatin1Char('|') + t + QLatin1Char('|') + c + QLatin1Char('|');
    if (C_RJDataTreeItem* row = FindItemByKey(key))
        return row;
    for (const Root& root : kRoots) {
        if (t == QString::number(root.t) && c == QString::number(root.c)) {
            C_RJLogTreeItem* row = NewRow(RJT::tr(root.name), true, root.icon);
            RegisterItem(key, row, digit + QLatin1Char('|'), false);
            return row;
        }
    }
    // An unknown kind of entry stays visible under its group.
    return group;
}

C_RJDataTreeItem* C_RJLogTree::FolderRow(C_RJDataTreeItem* parent, const QString& name, int icon)
{
    QHash<QString, C_RJDataTreeItem*>& children = m_folders[parent];
    if (C_RJDataTreeItem* row = children.value(name))
        return row;
    C_RJLogTreeItem* row = NewRow(name, true, icon);
    parent->AddChild(row);
    children.insert(name, row);
    return row;
}

void C_RJLogTree::AddLine(const QByteArray& bytes)
{
    const int digit = GroupDigit(bytes);
    if (digit < 1)
        return;
    C_RJDataTreeItem* group = GroupRow(digit);
    QString line = QString::fromUtf8(bytes);
    StripTrailingNewlines(line);
    const QStringList parts = line.split(QLatin1Char('|'));
    if (parts.size() <= 3)
        return;
    const QString digitText = QString::number(digit);
    const QString& t = parts.at(1);
    const QString& c = parts.at(2);
    const QStringList components = PathComponents(parts.at(3));
    if (components.isEmpty())
        return;
    C_RJDataTreeItem* parent = RootRow(digitText, t, c, group);
    const QString& path = parts.at(3);
    const bool addressBook = path.contains(QLatin1String("$Address Book"));
    if (!addressBook) {
        const bool drive = t == QLatin1String("0") && c == QLatin1String("0");
        for (int i = 0; i + 1 < components.size(); ++i)
            parent = FolderRow(parent, components.at(i), i == 0 && drive ? kDriveIcon : kFolderIcon);
    }
    QString text = components.last();
    if (addressBook)
        text = RJT::tr("Carnet d'adresses");
    else if (path.contains(QLatin1String("$Configuration")))
        text = RJT::tr("Configuration");
    parent->AddChild(NewRow(text, false, digit <= 3 ? kDoneIcon : kFailedIcon));
}

void ShowJournal(QTreeWidgetItem* row, QLabel* label, C_RJLogTree* tree, const C_RJDisplayLabels& labels)
{
    const auto* journal = dynamic_cast<const C_RJLogsTreeItem*>(row);
    if (!journal || !FileExists(journal->summary.filePath))
        return;
    // A copy: the list may be rebuilt while the tree reads the journal.
    const C_RJJournalSummary summary = journal->summary;
    if (label) {
        label->setTextFormat(Qt::RichText);
        label->setText(JournalSummaryMarkup(summary, labels));
    }
    if (tree)
        tree->Fill(summary);
}
