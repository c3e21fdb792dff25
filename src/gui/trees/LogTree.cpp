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
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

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

// Whether the text is the one digit of the value, as a journal writes t and c.
bool IsDigit(QStringView text, int value)
{
    return text.size() == 1 && text.at(0) == QChar(u'0' + value);
}

// The line's group: digits above 5 are errors, an updated mail counts as new.
int GroupDigit(QByteArrayView line)
{
    const int digit = line.at(0) - '0';
    if (digit == 2 && line.size() > 2 && line.at(2) == '1')
        return 1;
    return qMin(digit, kErrorDigit);
}

// Components of an entry path whose '\\' were made '/'; a path from the file
// system root starts with "/". Views into the path: most name folder rows that
// already exist, so no string is made for them.
QVarLengthArray<QStringView, 16> PathComponents(QStringView path)
{
    QVarLengthArray<QStringView, 16> components;
    if (path.startsWith(u'/'))
        components.append(u"/");
    for (QStringView component : path.tokenize(u'/', Qt::SkipEmptyParts))
        components.append(component);
    return components;
}

} // namespace

bool C_RJLogTreeItem::operator<(const QTreeWidgetItem& otherItem) const
{
    const auto* other = dynamic_cast<const C_RJDataTreeItem*>(&otherItem);
    const auto* tree = qobject_cast<const C_RJDataTree*>(treeWidget());
    if (!other || !tree)
        return QTreeWidgetItem::operator<(otherItem);
    // A folder's placeholder, its first child, keeps its place.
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
    const bool listed =
        bool(connect(this, &QTreeWidget::itemExpanded, this, &C_RJLogTree::List, Qt::UniqueConnection));
    const bool ok = C_RJDataTree::Init(pictures, iconTable) && listed;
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
    m_rows.Clear();
    m_groupDigits.clear();
    m_groupNodes.assign(std::size(kGroups), -1);
    m_rootNodes.assign(std::size(kGroups) * std::size(kRoots), -1);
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
    // One buffer for every line: at most kMaxLineBytes bytes and the '\n',
    // then the NUL that readLine adds.
    std::vector<char> buffer(kMaxLineBytes + 2);
    const auto readPiece = [&file, &buffer] {
        return QByteArrayView(buffer.data(), qMax<qint64>(0, file.readLine(buffer.data(), qint64(buffer.size()))));
    };
    while (!file.atEnd()) {
        const QByteArrayView line = readPiece();
        if (!line.endsWith('\n') && !file.atEnd()) {
            LogText(3, QStringLiteral("C_RJLogTree::Fill() > Ligne trop longue ignorée dans ") + path);
            while (!file.atEnd() && !readPiece().endsWith('\n')) {
            }
            continue;
        }
        std::replace(buffer.data(), buffer.data() + line.size(), '\\', '/');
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
        if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
            AddLine(line);
    }
    if (progressBox) {
        progressBox->hide();
        progressBox->setParent(nullptr);
    }
    m_reading = false;
    // A stopped reading leaves the tree to the request that stopped it.
    if (filling) {
        ShowGroups(top);
        SortItems(sortColumn, header()->sortIndicatorOrder());
    } else {
        currentPath.clear();
    }
    filling = false;
    return true;
}

void C_RJLogTree::ShowGroups(C_RJDataTreeItem* top)
{
    for (int digit : m_groupDigits) {
        const Group& group = kGroups[digit - 1];
        C_RJLogTreeItem* row = NewRow(RJT::tr(group.name), true, group.icon);
        const int node = m_groupNodes[size_t(digit - 1)];
        // Below the first top row, which is the journal's.
        RegisterItem(m_rows.Key(node), row, QString(), false);
        row->node = node;
    }
    if (!m_groupDigits.empty())
        top->setExpanded(true);
}

void C_RJLogTree::List(QTreeWidgetItem* treeRow)
{
    auto* row = dynamic_cast<C_RJLogTreeItem*>(treeRow);
    if (!row || row->node < 0)
        return;
    const int node = std::exchange(row->node, -1);
    const QString rowKey = KeyOf(row);
    m_rows.ForEachChild(node, [&](const C_RJJournalRows::Child& child) {
        C_RJLogTreeItem* made = NewRow(child.text.toString(), child.node >= 0, child.icon);
        const QString key = child.node >= 0 ? m_rows.Key(child.node) : QString();
        if (!key.isEmpty())
            RegisterItem(key, made, rowKey, false);
        else
            row->AddChild(made);
        made->node = child.node;
    });
    row->sortChildren(sortColumn, header()->sortIndicatorOrder());
}

int C_RJLogTree::GroupNode(int digit)
{
    int& node = m_groupNodes[size_t(digit - 1)];
    if (node < 0) {
        node = m_rows.AddNode(-1, QString(), 0, QString::number(digit) + QLatin1Char('|'));
        m_groupDigits.push_back(digit);
    }
    return node;
}

int C_RJLogTree::RootNode(int digit, QStringView t, QStringView c, int group)
{
    if (t == u"0" && c == u"0")
        return group;
    for (size_t i = 0; i < std::size(kRoots); ++i) {
        const Root& root = kRoots[i];
        if (!IsDigit(t, root.t) || !IsDigit(c, root.c))
            continue;
        int& node = m_rootNodes[size_t(digit - 1) * std::size(kRoots) + i];
        if (node < 0) {
            const QString key = QString::number(digit) + QLatin1Char('|') + t.toString() + QLatin1Char('|')
                                + c.toString() + QLatin1Char('|');
            node = m_rows.AddNode(group, RJT::tr(root.name), root.icon, key);
        }
        return node;
    }
    // An unknown kind of entry stays visible under its group.
    return group;
}

void C_RJLogTree::AddLine(QByteArrayView bytes)
{
    const int digit = GroupDigit(bytes);
    if (digit < 1)
        return;
    const int group = GroupNode(digit);
    QString line = QString::fromUtf8(bytes);
    StripTrailingNewlines(line);
    // d|t|c|path, then anything.
    QStringView parts[4];
    int count = 0;
    for (QStringView part : QStringView(line).tokenize(u'|')) {
        parts[count++] = part;
        if (count == 4)
            break;
    }
    if (count < 4)
        return;
    const QStringView t = parts[1];
    const QStringView c = parts[2];
    const QStringView path = parts[3];
    const auto components = PathComponents(path);
    if (components.isEmpty())
        return;
    int parent = RootNode(digit, t, c, group);
    // Few paths hold a '$': looking for one character first spares the
    // search for the two names, which costs far more.
    const bool special = path.contains(u'$');
    const bool addressBook = special && path.contains(u"$Address Book");
    if (!addressBook) {
        const bool drive = t == u"0" && c == u"0";
        parent = m_rows.FolderPath(parent, line, components.data(), components.size() - 1,
                                   drive ? kDriveIcon : kFolderIcon, kFolderIcon);
    }
    const int icon = digit <= 3 ? kDoneIcon : kFailedIcon;
    if (addressBook)
        m_rows.AddEntry(parent, RJT::tr("Carnet d'adresses"), icon);
    else if (special && path.contains(u"$Configuration"))
        m_rows.AddEntry(parent, RJT::tr("Configuration"), icon);
    else
        m_rows.AddEntry(parent, components.last(), icon);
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
