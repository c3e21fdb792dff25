/*
 * Builds the rows of a tree, finds them by key, turns them into path strings and orders them. A
 * row is first filled by Set, then placed by AddChild or RegisterItem; placing it under a row
 * already in the tree gives it its icon and, for a folder in a lazy tree, a placeholder that hides
 * on expansion. RegisterItem also records the row in two parallel lists and two hashes, which
 * FindItemByKey, KeyOf and GetItemPath read. A press on the header stores the sort column that
 * SortsBefore compares by.
 */
#include "gui/trees/DataTree.h"

#include <QHeaderView>

C_RJDataTree* C_RJDataTreeItem::Tree() const
{
    // Null while the row is in no tree or in another kind of tree, so callers must test it.
    return qobject_cast<C_RJDataTree*>(treeWidget());
}

bool C_RJDataTreeItem::SortsBefore(const C_RJDataTreeItem& other, const std::optional<Rank>& rank,
                                   const EntryKeys& keys, const std::optional<EntryKeys>& otherKeys) const
{
    const C_RJDataTree* tree = Tree();
    if (!tree)
        return QTreeWidgetItem::operator<(other);
    // Qt's descending sort asks "other < this": a fixed order answers the
    // mirrored question then.
    const bool descending = tree->header()->sortIndicatorOrder() == Qt::DescendingOrder;
    // A folder against a file gives fixed(true, false): true when ascending, false when
    // descending. The reverse question gives the opposite answers, so folders stay on top both
    // ways.
    const auto fixed = [descending](bool thisFirst, bool otherFirst) { return descending ? otherFirst : thisFirst; };
    if (rank)
        return fixed(rank->thisFirst, rank->otherFirst);
    if (folder != other.folder)
        return fixed(folder, other.folder);
    // Names, sizes and dates do not go through `fixed`, so these follow the header's direction.
    if (folder || tree->SortColumn() == 0)
        return text(0).toLower() < other.text(0).toLower();
    if (!otherKeys)
        return false;
    if (tree->SortColumn() == 1)
        return keys.size < otherKeys->size;
    // Two undated entries answer false both ways and so count as equal. The date pointers are read
    // only past this test.
    if (!keys.dated || !otherKeys->dated)
        return keys.dated && !otherKeys->dated;
    return *keys.date < *otherKeys->date;
}

// Clears the registered flag, so it must run before RegisterItem. Only the icon's index is stored;
// the picture comes from the tree's table when the row is added.
void C_RJDataTreeItem::Set(const QString& text, bool isFolder, int icon, int stateValue)
{
    ResetState(stateValue);
    setText(0, text);
    folder = isFolder;
    iconIndex = icon;
    registered = false;
}

void C_RJDataTreeItem::SetIconIndex(int index)
{
    iconIndex = index;
    if (C_RJDataTree* tree = Tree()) {
        if (const QIcon* icon = tree->TableIcon(iconIndex))
            setIcon(0, *icon);
    }
}

// The parent must already be in the tree, since the icon table and the lazy setting are reached
// through it. Build from the top down: children added to a detached row get neither icon nor
// placeholder.
void C_RJDataTreeItem::AddChild(C_RJDataTreeItem* child)
{
    C_RJDataTree* tree = Tree();
    if (tree) {
        if (const QIcon* icon = tree->TableIcon(child->iconIndex))
            child->setIcon(0, *icon);
    }
    C_RJTreeItem4State::AddChild(child);
    if (child->folder && tree && tree->ListsLazily()) {
        auto* placeholder = new C_RJDataTreeItem;
        placeholder->Set(QString(), false, 0, kPlaceholder);
        // Added with the base class's method, as this one would give the placeholder the table's
        // first icon.
        child->C_RJTreeItem4State::AddChild(placeholder);
    }
}

void C_RJDataTreeItem::SetListed()
{
    // Made with its row, the placeholder is its first child and stays first
    // through every sort.
    if (childCount() > 0 && Child(0)->IsPlaceholder())
        Child(0)->setHidden(true);
}

void C_RJDataTreeItem::SetGreyed()
{
    greyed = true;
    QFont f = font(0);
    f.setItalic(true);
    setFont(0, f);
    setForeground(0, QColor(Qt::lightGray));
}

void C_RJDataTreeItem::SetPlain()
{
    QFont f = font(0);
    f.setItalic(false);
    setFont(0, f);
    setForeground(0, QColor(Qt::black));
}

C_RJDataTree::C_RJDataTree(QWidget* parent) : C_RJTree4State(parent)
{
    // Connected first, so the placeholder is hidden before a tree's own
    // handler lists the row, or queues the listing while events are pumped:
    // the open row never shows it as a blank row.
    connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* row) {
        if (auto* item = dynamic_cast<C_RJDataTreeItem*>(row))
            item->SetListed();
    });
}

bool C_RJDataTree::Init(const QPixmap* pictures, const C_RJIconList* iconTable)
{
    // The press comes before the release on which Qt moves the sort indicator, so sortColumn is
    // already the new one when rows are compared.
    const bool connected = bool(connect(header(), &QHeaderView::sectionPressed, this, &C_RJDataTree::clickHeaderSort));
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    icons = iconTable;
    sortColumn = 0;
    sorting = false;
    C_RJTree4State::Init(pictures);
    return connected;
}

const QIcon* C_RJDataTree::TableIcon(int index) const
{
    // A negative index means no icon. The returned pointer belongs to the table.
    if (!icons || index < 0 || size_t(index) >= icons->size())
        return nullptr;
    return (*icons)[size_t(index)].get();
}

C_RJDataTreeItem* C_RJDataTree::AddRootRow(const QString& text)
{
    auto* item = new C_RJDataTreeItem;
    // In this state GetItemPath returns an empty string, so the row's text never enters a path.
    item->Set(text, true, 0, C_RJTreeItem4State::kStop);
    addTopLevelItem(item);
    return item;
}

void C_RJDataTree::RegisterItem(const QString& key, C_RJDataTreeItem* item, const QString& parentKey, bool topLevel)
{
    item->registered = true;
    // Both lists must grow together, because m_firstOfItem holds one index used for both. A key
    // registered twice keeps its first row in m_firstByKey.
    registeredItems.push_back(item);
    registeredKeys.append(key);
    if (!m_firstByKey.contains(key))
        m_firstByKey.insert(key, item);
    if (!m_firstOfItem.contains(item))
        m_firstOfItem.insert(item, int(registeredItems.size()) - 1);

    // An unknown parent key is no error: the row goes on to the next choice of place.
    if (!parentKey.isEmpty()) {
        if (C_RJDataTreeItem* row = FindItemByKey(parentKey)) {
            row->AddChild(item);
            return;
        }
    }
    // Without a first top row there is no other place than the top level.
    if (topLevel || topLevelItemCount() == 0) {
        addTopLevelItem(item);
        return;
    }
    static_cast<C_RJDataTreeItem*>(topLevelItem(0))->AddChild(item);
}

C_RJDataTreeItem* C_RJDataTree::FindItemByKey(const QString& key) const
{
    return m_firstByKey.value(key, nullptr);
}

QString C_RJDataTree::KeyOf(const C_RJDataTreeItem* item) const
{
    const int index = m_firstOfItem.value(item, -1);
    return index < 0 ? QString() : registeredKeys.at(index);
}

QString C_RJDataTree::GetItemPath(const C_RJDataTreeItem* item) const
{
    if (!item || item->state == C_RJTreeItem4State::kStop)
        return QString();
    // The keys of all registered ancestors are joined, not just the nearest. Below a root in the
    // stop state, rows keyed "0|0|" and "/" and a folder home give "0|0|/home/". The final '/' is
    // what tells a folder from a file when the path is read back.
    const QString parentPath = GetItemPath(item->Parent());
    if (item->registered) {
        const int index = m_firstOfItem.value(item, -1);
        if (index >= 0)
            return parentPath + registeredKeys.at(index);
    }
    if (item->folder)
        return parentPath + item->text(0) + QLatin1Char('/');
    return parentPath + item->text(0);
}

void C_RJDataTree::Clear()
{
    // The registry holds plain pointers to rows that clear() deletes, so it is emptied first and
    // no lookup can return a deleted row.
    registeredItems.clear();
    registeredKeys.clear();
    m_firstByKey.clear();
    m_firstOfItem.clear();
    clear();
}

void C_RJDataTree::SortItems(int column, Qt::SortOrder order)
{
    // IsSorting answers true only during the sort call, so code that runs meanwhile can tell.
    sorting = true;
    sortItems(column, order);
    sorting = false;
}

void C_RJDataTree::SortByColumn(int column)
{
    sorting = true;
    sortByColumn(column, header()->sortIndicatorOrder());
    sorting = false;
}

void C_RJDataTree::clickHeaderSort(int section)
{
    sortColumn = section;
}

void C_RJDataTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem copy = option;
    const auto* item = dynamic_cast<const C_RJDataTreeItem*>(itemFromIndex(index));
    // Folders that are selected, or hold something selected, are drawn bold. The font is changed
    // in a copy of the option, so the row's own font stays as it was.
    if (item && item->folder && (C_RJTreeItem4State::IsSelected(item->state) || item->state == 2
                                 || item->state == C_RJTreeItem4State::kContainerSelected))
        copy.font.setWeight(QFont::Bold);
    C_RJTree::drawRow(painter, copy, index);
}
