/*
 * Turns a listing of stored files and mails into a tree of checkable rows, and the checked rows
 * back into listing lines. Populate empties the tree and hands the lines to Builder, which opens a
 * branch per path part, while AddListEntry folds repeated paths into versions of one row. Rows
 * remember their line's index, and SaveSelection uses it to read the lines again from "listvault",
 * so both must work on the same listing. Building lets events through: a request arriving then
 * sets stopPopulate and waits in m_guard for its turn.
 */
#include "gui/trees/RestoreTree.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "data/StringListReplace.h"
#include "gui/kit/IconCache.h"
#include "gui/kit/ProgressBox.h"
#include "gui/kit/StyleCrypt.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Lines under this key hang directly below the root row, and their first path part becomes a drive
// row.
const QString kDrivesKey = QStringLiteral("0|0|");
// Column 2 keeps the date text of the listing for rows whose date is unreadable.
constexpr int kDateTextRole = Qt::UserRole + 1;
// Deeper paths are skipped: every later walk of the rows may recurse.
constexpr size_t kMaxDepth = 1024;

// The key is written as Run assembles it, two fields with both bars. The text is only marked for
// translation here; TopRow translates it when the row is made.
struct S_TopRow {
    const char* key;
    const char* text;
    int icon;
};
const S_TopRow kTopRows[] = {
    {"0|2|", QT_TRANSLATE_NOOP("RJT", "Bureau"), C_RJRestoreTree::kIconDesktop},
    {"0|3|", QT_TRANSLATE_NOOP("RJT", "Favoris"), C_RJRestoreTree::kIconFavourites},
    {"0|4|", QT_TRANSLATE_NOOP("RJT", "Mes Documents"), C_RJRestoreTree::kIconDocuments},
    {"0|5|", QT_TRANSLATE_NOOP("RJT", "Cookies"), C_RJRestoreTree::kIconCookies},
    {"1|5|", QT_TRANSLATE_NOOP("RJT", "Windows Mail"), C_RJRestoreTree::kIconOutlookExpress},
    {"1|6|", QT_TRANSLATE_NOOP("RJT", "Outlook Express"), C_RJRestoreTree::kIconOutlookExpress},
    {"1|7|", QT_TRANSLATE_NOOP("RJT", "Outlook"), C_RJRestoreTree::kIconOutlook},
    {"1|8|", QT_TRANSLATE_NOOP("RJT", "Thunderbird"), C_RJRestoreTree::kIconThunderbird},
    {"1|9|", QT_TRANSLATE_NOOP("RJT", "Eudora"), C_RJRestoreTree::kIconEudora},
};

// Separators are unified before the split, so fields of two lines compare equal whichever slash
// the listing used.
QStringList Fields(const QString& line)
{
    return SplitEscaped(QString(line).replace(QLatin1Char('\\'), QLatin1Char('/')), QLatin1Char('|'));
}

// Trailing blanks and line ends are cut first, because the date may be the last field of its line.
QDateTime FileDate(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char('\n') || text.back() == QLatin1Char('\r')
                               || text.back() == QLatin1Char(' ') || text.back() == QLatin1Char('\t')))
        text.chop(1);
    return ParseDateTimeIso(text);
}

// The listing gives sizes as it likes: their total stays at the largest (or
// smallest) it can hold rather than wrap.
qint64 AddSize(qint64 total, qint64 size)
{
    // The built-in returns true on overflow. A positive size can only overflow upwards and a
    // negative one downwards, so the sign of size picks the limit: 50 added to a total 10 below
    // the maximum gives the maximum.
    qint64 sum;
    if (!__builtin_add_overflow(total, size, &sum))
        return sum;
    return size > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

// Tries the ISO form, then a two-digit year, then a four-digit year with seconds. "05/03/24 10:15"
// is read as 1924 and moved to 2024. Text that fits none gives an invalid date, and the row then
// shows the original text.
QDateTime MailDate(const QString& text)
{
    QDateTime date = ParseDateTimeIso(text);
    if (date.isValid())
        return date;
    // Qt reads a two-digit year as 19yy; these dates are of this century.
    date = QDateTime::fromString(text, QStringLiteral("dd/MM/yy HH:mm"));
    if (date.isValid())
        return date.addYears(100);
    return QDateTime::fromString(text, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// A file line's size, or -1 (shown blank) when its field is not a decimal
// number that a size holds.
qint64 FileSize(const QString& field)
{
    // The digit test refuses what toLongLong would accept, such as "+12". An empty field passes
    // the digit test but fails the conversion, so it gives -1 as well.
    bool ok = false;
    const qint64 size = field.toLongLong(&ok);
    const bool digits = std::all_of(field.begin(), field.end(), [](QChar c) { return c.isDigit(); });
    return ok && digits && size >= 0 ? size : -1;
}

// The row's own size and date in columns 1 and 2.
void ShowOwnColumns(C_RJRestoreTreeItem* row, const C_RJDisplayLabels& labels)
{
    // A file row has no date text stored, so its unreadable date shows as blank; mail rows fall
    // back on the text of their line.
    row->setText(1, row->size < 0 ? QString() : FormatByteSize(row->size, labels));
    row->setText(2, row->date.isValid() ? FormatDateTimeShort(row->date) : row->data(2, kDateTextRole).toString());
}

// The listing orders a book's versions by their size text: the group row
// takes the version of the latest date and its versions follow from the
// newest down. An undated version goes after the dated ones; versions of the
// same date keep the listing's order.
void NewestFirst(C_RJRestoreTreeItem* row, const C_RJDisplayLabels& labels)
{
    // Values move between the rows while the row objects stay in place. A row of 1 March with
    // versions of 5 March and without date ends as 5 March, followed by 1 March and the undated
    // one. The last version is thus the oldest, which versionChanged and GetSelectionNode rely on.
    if (row->versions.isEmpty())
        return;
    struct Version {
        int listIndex;
        qint64 size;
        QDateTime date;
        QVariant dateText;
    };
    // Copied out before sorting, because the sorted values are written back into the same rows.
    std::vector<Version> all;
    QList<C_RJRestoreTreeItem*> rows{row};
    rows.append(row->versions);
    for (const C_RJRestoreTreeItem* r : std::as_const(rows))
        all.push_back({r->listIndex, r->size, r->date, r->data(2, kDateTextRole)});
    // Two undated versions compare as equal in both directions, which keeps the ordering strict
    // and lets the stable sort preserve their sequence.
    std::stable_sort(all.begin(), all.end(), [](const Version& a, const Version& b) {
        if (a.date.isValid() != b.date.isValid())
            return a.date.isValid();
        return a.date.isValid() && a.date > b.date;
    });
    for (qsizetype k = 0; k < rows.size(); ++k) {
        C_RJRestoreTreeItem* r = rows[k];
        r->listIndex = all[size_t(k)].listIndex;
        r->size = all[size_t(k)].size;
        r->date = all[size_t(k)].date;
        r->setData(2, kDateTextRole, all[size_t(k)].dateText);
    }
    // The group row's own columns are left to the caller, which writes them afterwards.
    for (C_RJRestoreTreeItem* version : std::as_const(row->versions))
        ShowOwnColumns(version, labels);
}

} // namespace

bool C_RJRestoreTreeItem::operator<(const QTreeWidgetItem& otherItem) const
{
    const auto* other = dynamic_cast<const C_RJDataTreeItem*>(&otherItem);
    if (!other)
        return QTreeWidgetItem::operator<(otherItem);
    // The rank is filled only when exactly one of the two rows is hidden; rows alike in this are
    // ordered by the remaining keys.
    std::optional<Rank> rank;
    if (isHidden() != other->isHidden())
        rank = Rank{isHidden(), other->isHidden()};
    // Stays empty when the other row is a data row without size and date of its own.
    std::optional<EntryKeys> otherKeys;
    if (const auto* entry = dynamic_cast<const C_RJRestoreTreeItem*>(other))
        otherKeys = EntryKeys{entry->size, &entry->date, entry->date.isValid()};
    return SortsBefore(*other, rank, {size, &date, date.isValid()}, otherKeys);
}

// Builds the rows of a listing. The descent into path parts keeps its own
// stack of open branches, so a deep path costs no call depth; every line is
// either made into rows or counted as unreadable with a log line, so the
// walk always ends and no line goes untold.
class C_RJRestoreTree::Builder {
public:
    Builder(C_RJRestoreTree& tree, StringFile& listing, C_RJDataTreeItem* root)
        : m_tree(tree), m_listing(listing), m_root(root), m_count(listing.GetCount())
    {
    }
    ~Builder()
    {
        // Entries of a stopped run that never reached the tree.
        for (Branch& b : m_stack) {
            for (C_RJRestoreTreeItem* entry : b.entries) {
                // The versions become children of their entry only in Close, so deleting the entry
                // alone would leave them behind.
                qDeleteAll(entry->versions);
                delete entry;
            }
        }
    }

    // False when a request that arrived meanwhile stopped the run.
    bool Run()
    {
        // The index only moves forward, and BuildBranch advances it through a reference over all
        // the lines of one key.
        quint32 i = 0;
        while (i < m_count) {
            const QString raw = m_listing.Get(i);
            LogText(3, QStringLiteral("C_RJRestoreTree > ") + raw);
            const QStringList fields = Fields(raw);
            if (fields.size() < 3) {
                Skip(i);
                continue;
            }
            const QString key = fields[0] + QLatin1Char('|') + fields[1] + QLatin1Char('|');
            const quint32 start = i;
            if (C_RJDataTreeItem* parent = TopRow(key)) {
                // The open branches stay on the stack after a stop; the destructor frees the
                // entries they still hold.
                if (!BuildBranch(key, parent, i))
                    return false;
                LogText(2, QStringLiteral("OK"));
            } else {
                // A kind, category or client this program does not know.
                while (i < m_count && Line(i).startsWith(key))
                    Skip(i);
            }
            // BuildBranch consumes nothing when the line's plain text does not begin with the key
            // taken from its split fields. Without this step the same line would be tried forever.
            if (i == start)
                Skip(i);
        }
        return true;
    }

private:
    // One open level of the path. The key is the full line prefix down to this level, such as
    // "0|0|C:/Docs/", and start is the line that opened it, by which BuildBranch notices a branch
    // that took nothing.
    struct Branch {
        QString key;
        C_RJDataTreeItem* parent;
        bool mailFolder;   // lines of this folder and its sub-folders, not of siblings sharing its prefix
        quint32 start;
        // Held back until the branch closes, and owned by the branch until then.
        std::vector<C_RJRestoreTreeItem*> entries;
    };

    // The form that branch keys are compared with: '\' becomes '/', and a doubled slash is reduced
    // to one, so both "C:\\Docs" and "C:/Docs" fall under the same key.
    QString Line(quint32 i)
    {
        return m_listing.Get(i).replace(QLatin1Char('\\'), QLatin1Char('/')).replace(QStringLiteral("//"),
                                                                                     QStringLiteral("/"));
    }

    void Skip(quint32& i)
    {
        Unreadable(i);
        ++i;
    }

    // Line i makes no row: it is counted, logged with its path, and kept
    // with the folder it stands in.
    void Unreadable(quint32 i)
    {
        ++m_tree.unreadableCount;
        QString raw = m_listing.Get(i);
        const QStringList fields = Fields(raw);
        const QString path = fields.size() >= 3 ? fields.mid(0, 3).join(QLatin1Char('|'))
                                                : StripTrailingNewlines(raw);
        LogText(1, QStringLiteral("-Error-C_RJRestoreTree::populate() > ligne ignoree %1 : %2").arg(i).arg(path));
        // With no branch open there is no folder to keep the line with; it is only counted and
        // logged.
        if (m_stack.empty())
            return;
        if (auto* folder = dynamic_cast<C_RJRestoreTreeItem*>(m_stack.back().parent))
            folder->unreadable.append(int(i));
    }

    // Top rows are made when the first line needs them, so a category without lines gets no row.
    // Null tells Run to skip the lines of the key.
    C_RJDataTreeItem* TopRow(const QString& key)
    {
        if (key == kDrivesKey)
            return m_root;
        // Lines of one category apart from each other (malformed ones sort
        // last) go under the same top row.
        if (C_RJDataTreeItem* known = m_tree.FindItemByKey(key))
            return known;
        for (const S_TopRow& top : kTopRows) {
            if (key == QLatin1String(top.key)) {
                auto* row = new C_RJRestoreTreeItem;
                row->Set(RJT::tr(top.text), true, top.icon, 0);
                m_tree.RegisterItem(key, row, QString(), false);
                return row;
            }
        }
        return nullptr;
    }

    // A listing sorted without regard to case may split one folder's lines:
    // the same name under the same parent is one row.
    C_RJDataTreeItem* FolderRow(C_RJDataTreeItem* parent, const QString& name, int icon)
    {
        // Names are compared with regard to case, so "Docs" and "docs" under one parent stay two
        // rows.
        QHash<QString, C_RJRestoreTreeItem*>& known = m_folders[parent];
        if (C_RJRestoreTreeItem* row = known.value(name))
            return row;
        auto* row = new C_RJRestoreTreeItem;
        row->Set(name, true, icon, 0);
        parent->AddChild(row);
        known.insert(name, row);
        return row;
    }

    bool Belongs(const QString& line, const Branch& b) const
    {
        // Keys of other branches end in '|' or '/', so the prefix alone decides. A mail folder's
        // key has no such end: "1|8|Inbox" must take "1|8|Inbox|..." and "1|8|Inbox/Sub|..." but
        // not "1|8|Inbox2|...".
        if (!line.startsWith(b.key))
            return false;
        if (!b.mailFolder)
            return true;
        const QChar next = line.size() > b.key.size() ? line[b.key.size()] : QChar();
        return next == QLatin1Char('|') || next == QLatin1Char('/');
    }

    // Shows the progress and lets events through now and then; false once a
    // request that arrived meanwhile asked the run to stop.
    bool Tick(quint32 i)
    {
        // Counts passes of the loop rather than lines, since a line is visited once for each
        // branch it opens and again for its entry.
        ++m_visits;
        if (m_visits % 33 == 0 && m_tree.progressBox)
            m_tree.progressBox->SetValue(int(quint64(i) * 100 / m_count));
        // Events run before the flag is read, so a request that arrives in this very call stops
        // the run at once.
        if (m_visits % 20 == 0)
            m_tree.m_guard.Pump();
        return !m_tree.stopPopulate;
    }

    // Compares the current line with the innermost branch. A line outside it closes the branch, a
    // line with further path parts opens one level without advancing i, and otherwise the line
    // becomes an entry. For "0|0|C:/Docs/a.txt|..." the passes open "0|0|C:/", then
    // "0|0|C:/Docs/", then make the row "a.txt".
    bool BuildBranch(const QString& key, C_RJDataTreeItem* parent, quint32& i)
    {
        m_stack.push_back({key, parent, false, i, {}});
        while (!m_stack.empty()) {
            const QString line = i < m_count ? Line(i) : QString();
            if (i >= m_count || !Belongs(line, m_stack.back())) {
                const quint32 start = m_stack.back().start;
                Close(m_stack.back());
                m_stack.pop_back();
                // The line that opened this branch does not belong to it. Going on without
                // skipping would open the same branch again without end; for the outermost branch
                // Run makes the same check.
                if (!m_stack.empty() && i == start && i < m_count)
                    Skip(i);
                continue;
            }
            if (!Tick(i))
                return false;
            const Branch& b = m_stack.back();
            // Copies, because a push_back below may move the stack's elements and leave b
            // dangling.
            const QString branchKey = b.key;
            C_RJDataTreeItem* branchParent = b.parent;

            // The path ends at the third bar; a line without one is taken as path to its end.
            int third = -1;
            for (int k = 0, pipes = 0; k < line.size(); ++k) {
                if (line[k] == QLatin1Char('|') && ++pipes == 3) {
                    third = k;
                    break;
                }
            }
            QString rel = line.left(third < 0 ? line.size() : third).mid(branchKey.size());
            // An address book stands for itself, not for a folder: with the rest emptied, the line
            // becomes an entry of the current branch.
            if (rel.contains(QStringLiteral("$$Address Book")))
                rel.clear();
            const QStringList parts = SplitEscaped(rel, QLatin1Char('/'));

            // In a file line the last path part names the entry, but in a mail line it is still a
            // folder. "1|8|Inbox|..." therefore opens "Inbox" first, and the next pass, with
            // nothing left of the path, makes the mail's row.
            const bool folderPart = parts.size() > 1;
            const bool mailFolder = parts.size() == 1 && branchKey.startsWith(QLatin1Char('1')) && !rel.isEmpty();
            if ((folderPart || mailFolder) && m_stack.size() >= kMaxDepth) {
                Skip(i);
                continue;
            }
            // An empty part makes no folder row outside the drives level: the key grows by '/' and
            // the parent stays. This is also how "1|8|Inbox/Sub|..." gets from the open mail
            // folder "Inbox" to "Sub".
            if (folderPart && parts[0].isEmpty()) {
                // A path from the file system's root: its drive row is "/".
                if (branchKey == kDrivesKey)
                    branchParent = FolderRow(branchParent, QStringLiteral("/"), kIconDrive);
                m_stack.push_back({branchKey + QLatin1Char('/'), branchParent, false, i, {}});
            } else if (folderPart) {
                C_RJDataTreeItem* row =
                    FolderRow(branchParent, parts[0], branchKey == kDrivesKey ? kIconDrive : kIconFolder);
                m_stack.push_back({branchKey + parts[0] + QLatin1Char('/'), row, false, i, {}});
            } else if (mailFolder) {
                C_RJDataTreeItem* row = FolderRow(branchParent, parts[0], kIconFolder);
                m_stack.push_back({branchKey + parts[0], row, true, i, {}});
            } else {
                Entry(rel, i);
                // Entry leaves i on the last line it used, so one step reaches the next unread
                // line, also after an unreadable one.
                ++i;
            }
        }
        return true;
    }

    // The row of the entry of line i (none for a line without one), with its
    // older versions; i ends on the entry's last line.
    void Entry(const QString& rel, quint32& i)
    {
        QStringList fields = Fields(m_listing.Get(i));
        // A mail client's book is shown as a file; its fields stay a mail line's.
        const bool book = fields[0] == QLatin1String("1") && rel.contains(QStringLiteral("#mailwab"));
        if (book)
            fields[0] = QStringLiteral("0");
        C_RJRestoreTreeItem* row = nullptr;
        bool sized = true; // a file's size that does not read adds nothing to the total
        if (fields[0] == QLatin1String("0")) {
            if (book ? fields.size() <= 9 : !m_tree.IsFileRow(fields)) {
                Unreadable(i);
                return;
            }
            row = new C_RJRestoreTreeItem;
            row->Set(rel, false, m_tree.IconOfName(rel), 0);
            row->size = FileSize(fields[4]);
            sized = row->size >= 0;
            row->date = FileDate(fields[9]);
        } else if (fields[0] == QLatin1String("1")) {
            // Field 7 is the highest one read: the size is in 3, the two lines of row text in 4
            // and 5, the date in 6, and a 7 other than "0" picks the attachment icon.
            if (fields.size() < 8) {
                Unreadable(i);
                return;
            }
            row = new C_RJRestoreTreeItem;
            if (fields[4].startsWith(QStringLiteral("#mailwab")))
                row->Set(RJT::tr("Carnet d'adresses"), false, kIconAddressBook, 0);
            else if (fields[4].startsWith(QStringLiteral("#mailconf")))
                row->Set(RJT::tr("Configuration"), false, kIconMailConfig, 0);
            else
                row->Set(fields[4] + QLatin1Char('\n') + fields[5], false,
                         fields[7] != QLatin1String("0") ? kIconMailAttached : kIconMail, 0);
            row->size = StringToInt64(fields[3]);
            row->date = MailDate(fields[6]);
            row->setData(2, kDateTextRole, fields[6]);
        } else {
            Unreadable(i);
            return;
        }
        // Set before AddListEntry moves i over the older versions; NewestFirst may then exchange
        // it with a version's index.
        row->listIndex = int(i);
        m_tree.AddListEntry(row, i, m_listing);
        // Has to run before the columns are written and the size is added, as it can give the row
        // the size and date of another line. Older versions do not enter the total.
        NewestFirst(row, m_tree.labels);
        ShowOwnColumns(row, m_tree.labels);
        if (sized)
            m_tree.totalSize = AddSize(m_tree.totalSize, row->size);
        m_tree.entryCount += 1;
        m_stack.back().entries.push_back(row);
    }

    // Hands the waiting entries to the tree, which owns them from here. Those with versions become
    // groups, and their versions become child rows.
    void Close(Branch& b)
    {
        for (C_RJRestoreTreeItem* entry : b.entries) {
            b.parent->AddChild(entry);
            if (entry->versions.isEmpty())
                continue;
            entry->kind = 1;
            m_tree.groups.append(entry);
            for (C_RJRestoreTreeItem* version : std::as_const(entry->versions)) {
                // A row must be in the tree before it is hidden, since Qt ignores setHidden on an
                // item without a view.
                entry->AddChild(version);
                version->kind = 2;
                version->setHidden(true);
            }
        }
        b.entries.clear();
    }

    C_RJRestoreTree& m_tree;
    StringFile& m_listing;
    C_RJDataTreeItem* m_root;
    const quint32 m_count;
    quint64 m_visits = 0;
    std::vector<Branch> m_stack;
    // Folder rows by parent and name. The row pointers hold for the whole run because a Clear
    // asked for meanwhile waits until the run has returned.
    QHash<C_RJDataTreeItem*, QHash<QString, C_RJRestoreTreeItem*>> m_folders;
};

C_RJRestoreTree::C_RJRestoreTree(QWidget* parent) : C_RJDataTree(parent)
{
}

bool C_RJRestoreTree::Init(QComboBox* versionList, const QPixmap* pictures, C_RJIconCache* icons,
                           C_RJProgressBox* progress, const C_RJDisplayLabels& displayLabels)
{
    versionCombo = versionList;
    iconCache = icons;
    progressBox = progress;
    labels = displayLabels;
    C_RJDataTree::Init(pictures, icons ? &icons->Icons() : nullptr);
    bool loaded = false;
    versionPicture = C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("version.png"), &loaded);

    contextMenu = new QMenu(this);
    // The pictures array must hold at least two elements: the first serves the unselect action,
    // the second the select action.
    selectAction = new QAction(QIcon(pictures[1]), RJT::tr("Selectionner"), contextMenu);
    unselectAction = new QAction(QIcon(pictures[0]), RJT::tr("Deselectionner"), contextMenu);
    contextMenu->addAction(selectAction);
    contextMenu->addAction(unselectAction);

    setHeaderLabels({RJT::tr("Nom"), RJT::tr("Taille"), RJT::tr("Date")});
    // The other two columns take 149 of the 169 pixels, which leaves 20 free. A tree 600 wide gets
    // a name column of 431.
    header()->resizeSection(0, width() - 169);
    header()->resizeSection(1, 65);
    header()->resizeSection(2, 84);
    sortColumn = 0;
    header()->setSortIndicator(0, Qt::AscendingOrder);
    return bool(connect(contextMenu, &QMenu::triggered, this, &C_RJRestoreTree::ContextActionClicked));
}

// Rows already built keep their texts; the new labels serve those whose columns are written from
// now on.
void C_RJRestoreTree::Translate(const C_RJDisplayLabels& displayLabels)
{
    labels = displayLabels;
    setHeaderLabels({RJT::tr("Nom"), RJT::tr("Taille"), RJT::tr("Date")});
}

bool C_RJRestoreTree::IsFileRow(const QStringList& fields)
{
    // Field 9, the date, is the highest one read from a file line, so ten fields are needed.
    return fields.size() > 9;
}

int C_RJRestoreTree::IconOfName(const QString& name) const
{
    return iconCache ? iconCache->NameIconIndex(GetFileExtension(name)) : -1;
}

void C_RJRestoreTree::populate(const QString& listFile)
{
    // Pumping means that a run is on the call stack below. The flag makes it give up at its next
    // Tick, and the guard starts this request after it.
    if (m_guard.IsPumping())
        stopPopulate = true;
    // The path is captured by value, since the request may start after the caller's string is
    // gone.
    m_guard.Run(C_RJTreeBusyGuard::kOrdered, [this, listFile] { Populate(listFile); });
}

void C_RJRestoreTree::Clear()
{
    if (m_guard.IsPumping())
        stopPopulate = true;
    m_guard.Run(C_RJTreeBusyGuard::kOrdered, [this] { ClearRows(); });
}

void C_RJRestoreTree::ClearRows()
{
    // Emptied before the rows go, so that the list does not keep pointers to removed rows.
    groups.clear();
    if (versionCombo)
        versionCombo->hide();
    C_RJDataTree::Clear();
}

void C_RJRestoreTree::Populate(const QString& listFile)
{
    // Cleared here, or the request that stopped the previous run would stop its own run too.
    stopPopulate = false;
    // A second listing replaces the rows of the first.
    ClearRows();
    totalSize = entryCount = unreadableCount = 0;
    // The groups are already gone, so a version change signalled by this call touches no row.
    if (versionCombo)
        versionCombo->setCurrentIndex(0);
    C_RJDataTreeItem* root = AddRootRow(RJT::tr("ESPACE DE SAUVEGARDE"));
    // A missing listing is no error: the tree then shows the root row alone.
    if (!FileExists(listFile))
        return;
    StringFile listing(listFile, false, false);
    if (progressBox) {
        progressBox->Bar()->setValue(0);
        progressBox->ShowOver(window());
    }
    // The inner block ends the builder's life before the result is looked at, so entries stranded
    // by a stop are freed at once.
    bool done;
    {
        Builder builder(*this, listing, root);
        done = builder.Run();
    }
    if (progressBox) {
        progressBox->setParent(nullptr);
        progressBox->hide();
    }
    // A stopped run leaves its rows half built and unexpanded; the request that stopped it clears
    // them next.
    if (!done)
        return;
    LogText(2, QStringLiteral("expand"));
    // Expanded once every row is in: each expanded row makes later insertions dearer.
    for (C_RJRestoreTreeItem* group : std::as_const(groups))
        group->setExpanded(true);
    expandItem(root);
    if (!groups.isEmpty() && versionCombo)
        versionCombo->show();
}

void C_RJRestoreTree::AddListEntry(C_RJRestoreTreeItem* row, quint32& i, StringFile& listing)
{
    while (i + 1 < listing.GetCount()) {
        const QStringList next = Fields(listing.Get(i + 1));
        const QStringList cur = Fields(listing.Get(i));
        if (next.size() < 3 || cur.size() < 3 || next[0] != cur[0] || next[1] != cur[1] || next[2] != cur[2])
            return;
        auto* version = new C_RJRestoreTreeItem;
        if (next[0] == QLatin1String("0") && IsFileRow(next)) {
            const QString name = next[2].mid(next[2].lastIndexOf(QLatin1Char('/')) + 1);
            version->Set(name, false, IconOfName(name), 0);
            version->size = FileSize(next[4]);
            // Among mail lines only address books have versions. Mails of one folder also share
            // their first three fields, yet each is an entry of its own.
            version->date = FileDate(next[9]);
        } else if (next[0] == QLatin1String("1") && next.size() > 6
                   && next[2].toLower() == QLatin1String("$$address book")) {
            version->Set(RJT::tr("Carnet d'adresses"), false, kIconAddressBook, 0);
            version->size = StringToInt64(next[3]);
            version->date = MailDate(next[6]);
            version->setData(2, kDateTextRole, next[6]);
        } else {
            delete version;
            return;
        }
        ShowOwnColumns(version, labels);
        version->listIndex = int(i + 1);
        row->versions.append(version);
        ++i;
    }
}

// Mode 0 shows the newest version in the group row, 1 the oldest, and 2 shows the version rows as
// well.
void C_RJRestoreTree::versionChanged(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    for (C_RJRestoreTreeItem* group : std::as_const(groups)) {
        for (C_RJRestoreTreeItem* version : std::as_const(group->versions))
            version->setHidden(mode != 2);
        if (mode == 1) {
            // Groups are made only from entries with versions, so last() has a row to return. Only
            // the column texts change: the group keeps its own size and date, from which the other
            // modes restore them.
            const C_RJRestoreTreeItem* oldest = group->versions.last();
            group->setText(1, oldest->text(1));
            group->setText(2, oldest->text(2));
        } else {
            ShowOwnColumns(group, labels);
        }
    }
}

void C_RJRestoreTree::ClearGroup(C_RJRestoreTreeItem* group)
{
    group->SetState(0);
    for (int k = 0; k < group->childCount(); ++k)
        group->Child(k)->SetState(0);
}

void C_RJRestoreTree::OnCheckClicked(C_RJTreeItem* item, int state)
{
    if (!lastPressNotRight)
        return;
    auto* row = dynamic_cast<C_RJRestoreTreeItem*>(item);
    if (row && row->kind == 1) {
        // Choosing a group and choosing one of its versions exclude each other, so the versions
        // are cleared before the group toggles: state 0 gives 1, and 1 gives 0.
        ClearGroup(row);
        const int newState = (state + 1) % 2;
        row->SetState(newState);
        UpdateParentState(row, newState);
        C_RJTree4State::OnCheckClicked(row, state);
        viewport()->update();
        return;
    }
    // Clears the group and the sibling versions first and tells the rows above, then lets the
    // plain click act on this version with the state it had before. At most one version of a group
    // is thus chosen by clicks.
    if (row && row->kind == 2) {
        auto* group = static_cast<C_RJRestoreTreeItem*>(row->Parent());
        ClearGroup(group);
        UpdateParentState(group, 0);
    }
    C_RJTree4State::OnCheckClicked(item, state);
}

void C_RJRestoreTree::SetChildrenState(C_RJTreeItem4State* item, int state)
{
    const auto* row = dynamic_cast<C_RJRestoreTreeItem*>(item);
    // Checking a folder chooses the group as one entry; its versions are cleared instead of
    // inheriting the state.
    if (row && row->kind == 1) {
        for (int k = 0; k < item->childCount(); ++k)
            item->Child(k)->SetState(0);
        return;
    }
    C_RJTree4State::SetChildrenState(item, state);
}

void C_RJRestoreTree::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu actions end in OnCheckClicked, which returns at once while this flag is false.
    lastPressNotRight = true;
    contextMenu->exec(event->globalPos());
}

void C_RJRestoreTree::ContextActionClicked(QAction* action)
{
    // OnCheckClicked expects the state before the click, so selecting passes 0 and unselecting
    // passes 1.
    const int clickedState = action == selectAction ? 0 : 1;
    for (QTreeWidgetItem* selected : selectedItems()) {
        auto* row = static_cast<C_RJTreeItem4State*>(static_cast<C_RJTreeItem*>(selected));
        if (row->state < 0)
            break;
        OnCheckClicked(row, clickedState);
    }
}

void C_RJRestoreTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row is painted first, so that the version picture lies on top of it.
    C_RJDataTree::drawRow(painter, option, index);
    const auto* row = dynamic_cast<const C_RJRestoreTreeItem*>(itemFromIndex(index));
    if (!row || (row->kind != 1 && row->kind != 2) || versionPicture.isNull())
        return;
    const QRect cell = visualRect(index);
    const int left = cell.left() + 33;
    // Space up to the right edge of the name column. With the edge at 200 and the cell starting at
    // 150, the picture begins at 183 and is cut to 17 pixels, so it does not run into the size
    // column.
    const int room = columnViewportPosition(0) + columnWidth(0) - left;
    if (room < 1)
        return;
    const int width = qMin(room, versionPicture.width());
    painter->drawPixmap(QRect(left, option.rect.top(), width, 10), versionPicture,
                        QRect(0, 0, width, versionPicture.height()));
}

int C_RJRestoreTree::ListIndexOf(QTreeWidgetItem* row) const
{
    const auto* entry = dynamic_cast<const C_RJRestoreTreeItem*>(row);
    if (!restoreMode || !entry)
        return -1;
    // A group answers with the line NewestFirst gave it, even while the oldest versions are
    // displayed.
    return entry->listIndex;
}

void C_RJRestoreTree::GetSelectionNode(C_RJDataTreeItem* row, StringFile& listing, QStringList& lines) const
{
    // Hidden version rows are never chosen, whatever their state.
    if (!row || row->isHidden())
        return;
    const auto* entry = dynamic_cast<const C_RJRestoreTreeItem*>(row);
    if (entry && row->state == 1 && !row->folder && entry->listIndex >= 0) {
        // Follows the version list: at index 1 the group stands for its oldest version, matching
        // the texts versionChanged put in its columns.
        const bool oldest = !entry->versions.isEmpty() && versionCombo && versionCombo->currentIndex() == 1;
        lines.append(listing.Get(quint32(oldest ? entry->versions.last()->listIndex : entry->listIndex)));
    }
    // The delete tree leaves these lines out, so a folder chosen there does not bring in lines
    // that have no row.
    if (entry && restoreMode && row->state == 1) {
        for (int index : entry->unreadable)
            lines.append(listing.Get(quint32(index)));
    }
    if (row->state == 0 || row->state == C_RJTreeItem4State::kContainer)
        return;
    // A group's visible versions (all versions shown) are chosen on their own.
    for (int k = 0; k < row->childCount(); ++k)
        GetSelectionNode(row->Child(k), listing, lines);
}

bool C_RJRestoreTree::SaveSelection(const QString& outFile)
{
    QStringList lines;
    const QString listPath = GetUserDataPath() + QStringLiteral("listvault");
    // Without a listing or rows the choice stays empty, and an empty list is still written over
    // the old one.
    if (FileExists(listPath) && topLevelItemCount() > 0) {
        StringFile listing(listPath, false, false);
        LogText(2, QStringLiteral("C_RJRestoreTree::SaveSelection() > Vault and output file open"));
        GetSelectionNode(static_cast<C_RJDataTreeItem*>(topLevelItem(0)), listing, lines);
        LogText(2, QStringLiteral("C_RJRestoreTree::SaveSelection() > GetSelectionNode Ok."));
    }
    writeFailed = !ReplaceStringList(outFile, outFile + QStringLiteral(".new"), [&lines](StringFile& out) {
        for (const QString& line : std::as_const(lines))
            out.Add(QString(line).replace(QLatin1Char('\\'), QLatin1Char('/')));
        return quint32(lines.size());
    });
    // False covers both an empty choice and a failed write; WriteFailed tells the two apart.
    return !writeFailed && !lines.isEmpty();
}

C_RJDeleteTree::C_RJDeleteTree(QWidget* parent) : C_RJRestoreTree(parent)
{
    // Makes ListIndexOf answer -1 and keeps unreadable lines out of the choice.
    restoreMode = false;
}

void C_RJDeleteTree::OnCheckClicked(C_RJTreeItem* item, int state)
{
    // Goes past the restore tree's version, so a group and its versions can be chosen together and
    // the right-press test made there does not apply.
    C_RJTree4State::OnCheckClicked(item, state);
}

void C_RJDeleteTree::SetChildrenState(C_RJTreeItem4State* item, int state)
{
    // Hidden versions may take on a state here, but GetSelectionNode passes over hidden rows.
    C_RJTree4State::SetChildrenState(item, state);
}
