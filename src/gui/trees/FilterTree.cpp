/*
 * Fills a two-branch tree of file-type filters, system groups and personal groups, from the saved
 * text file and then from the classes hive, and writes the user's choices back to that file. Init
 * stores the icon table and builds the rows through Populate, so it has to come before the calls
 * that use the two top rows. BuildGroup makes a new group, AddFilter merges into an existing one,
 * and both recompute the group's state after adding extensions. A toggle spreads down to the
 * children and up to the parents, and Save turns the resulting states into lines.
 */
#include "gui/trees/FilterTree.h"

#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Registry.h"
#include "base/Translator.h"
#include "data/FilterLine.h"
#include "data/RJFile.h"
#include "gui/kit/IconCache.h"
#include "platform/AtomicFile.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QSet>

namespace {

const QString kClasses = QStringLiteral("HKEY_CLASSES_ROOT");
const QString kSeparator = QStringLiteral("-filtres persos-");
// Same order as the program table in officeGroup, which picks a name here by its index; reordering
// one list alone would file extensions under the wrong group.
const QStringList kOfficeGroups = {QStringLiteral("Microsoft Access"), QStringLiteral("Microsoft Excel"),
                                   QStringLiteral("Microsoft Word"), QStringLiteral("Microsoft PowerPoint")};

// The registry of the GUI thread, kept so that the hive is parsed once (and
// made afresh when the platform root moves, as between tests).
Registry& classesRegistry()
{
    static QString folder;
    static std::unique_ptr<Registry> registry;
    const QString current = plat::RegistryStore::DefaultFolder();
    if (!registry || current != folder) {
        folder = current;
        registry = std::make_unique<Registry>();
    }
    return *registry;
}

// The default value of a key of the classes hive; "" when missing.
QString defaultValue(const QString& key)
{
    Registry& registry = classesRegistry();
    RegKey handle;
    if (key.isEmpty() || !registry.OpenKey(kClasses, key, handle))
        return QString();
    bool found = false;
    const std::unique_ptr<char[]> data = registry.ReadValue(handle, QString(), found);
    registry.CloseKey(handle);
    return found ? QString::fromUtf8(data.get()) : QString();
}

// The description of a file type: extension -> class -> its default value.
QString typeDescription(const QString& extension)
{
    // For "txt" the key ".txt" gives a class name such as "txtfile", whose own default value is
    // the description. An extension without a class stops after the first lookup.
    const QString typeClass = defaultValue(QLatin1Char('.') + extension);
    return typeClass.isEmpty() ? QString() : defaultValue(typeClass);
}

// The Office group of an open or edit command, "" for any other program.
QString officeGroup(const QString& typeClass)
{
    QString command = defaultValue(typeClass + QStringLiteral("\\shell\\open\\command"));
    if (command.isEmpty())
        command = defaultValue(typeClass + QStringLiteral("\\shell\\edit\\command"));
    // Lower case like the table below, so the spelling of the path does not matter. The first
    // program found as a substring wins: a command with "WINWORD.EXE" contains "winword", index 2,
    // hence Microsoft Word.
    command = command.toLower();
    static const char* const programs[] = {"msacces", "excel", "winword", "powerpnt"};
    for (int i = 0; i < 4; ++i)
        if (command.contains(QLatin1String(programs[i])))
            return kOfficeGroups.at(i);
    return QString();
}

// Either word is enough for a hit and a null one is skipped. The words must be in lower case,
// since they are compared with a lowered description; the group keeps the spelling shown in the
// tree.
struct Keyword {
    const char* words[2];
    const char* group;
};

// Searched in table order, the last hit winning; the rows after the first
// two only for descriptions without "Microsoft".
const Keyword kKeywords[] = {
    {{"microsoft visual", "visual studio"}, "Microsoft Visual Studio"},
    {{"microsoft help", nullptr}, "Microsoft Help"},
    {{"image", nullptr}, "Images"},
    {{"raccourci", nullptr}, "Raccourcis"},
    {{"jasc psp", nullptr}, "Paint Shop Pro"},
    {{"delphi", nullptr}, "Delphi"},
    {{"aim", nullptr}, "AIM"},
    {{"adobe acrobat", nullptr}, "Adobe Acrobat"},
    {{"clip", nullptr}, "Clip Video"},
    {{"application", nullptr}, "Applications"},
    {{"eudora", nullptr}, "Eudora"},
    {{"certificat", nullptr}, "Certificats"},
    {{"winamp", nullptr}, "Winamp"},
    {{"winrar", nullptr}, "Winrar"},
    {{"windows installer", nullptr}, "Windows Installer"},
    {{"windows media", nullptr}, "Windows Media"},
    {{"police", nullptr}, "Fichiers de police"},
    {{"fichier script", nullptr}, "Fichiers Scripts"},
    {{"asp.net", nullptr}, "ASP.NET"},
    {{"c/c++", "c source"}, "C/C++"},
    {{"vc++", nullptr}, "Visual C++"},
    {{"xml", nullptr}, "XML"},
    {{"nero", nullptr}, "Nero"},
};
constexpr int kMicrosoftKeywords = 2;

// The group of a type that is not Office's: its class's clsid name, then
// the keywords of its description.
QString keywordGroup(const QString& typeClass, const QString& description)
{
    // Just a starting value: it stands when no keyword hits, and when it is empty the caller falls
    // back on the description.
    QString group = defaultValue(QStringLiteral("clsid\\") + defaultValue(typeClass + QStringLiteral("\\clsid")));
    const QString lower = description.toLower();
    const bool microsoft = description.contains(QLatin1String("Microsoft"));
    int index = 0;
    for (const Keyword& keyword : kKeywords) {
        // The index is compared before it is incremented, so rows 0 and 1 are tried for every
        // description and a Microsoft one leaves the loop at row 2.
        if (index++ >= kMicrosoftKeywords && microsoft)
            break;
        // A hit does not end the search: "Application image" first gives Images, then Applications
        // from a later row. The place of a new row therefore decides which groups it overrides.
        for (const char* word : keyword.words)
            if (word && lower.contains(QLatin1String(word)))
                group = QLatin1String(keyword.group);
    }
    return group;
}

QString doubled(const QString& text)
{
    return QString(text).replace(QLatin1Char('|'), QStringLiteral("||"));
}

} // namespace

void C_RJTreeFilterItem::Set(const QString& text, bool isGroup, int icon, int value)
{
    setText(0, text);
    if (!isGroup)
        setText(1, typeDescription(text));
    group = isGroup;
    iconIndex = icon;
    SetState(value);
}

void C_RJTreeFilterItem::SetState(int value)
{
    state = value;
    if (treeWidget())
        Repaint();
}

bool C_RJTreeFilterItem::operator<(const QTreeWidgetItem& other) const
{
    // Answering false both ways makes the top rows equal, and Qt's stable sort then leaves them in
    // insertion order.
    if (!QTreeWidgetItem::parent() && !other.parent())
        return false;
    return text(0) < other.text(0);
}

C_RJTreeFilter::C_RJTreeFilter(QWidget* parent) : C_RJTree(parent)
{
}

QString C_RJTreeFilter::FilterFile()
{
    I_RJAppCenter* centre = GetAppCenter();
    // The file name is appended as it is, so the folder must end with a separator. Without a
    // centre object the path is empty and populate finds no file to read.
    return centre ? centre->GetUserDataPath() + QStringLiteral("filtre.txt") : QString();
}

bool C_RJTreeFilter::Init(const QPixmap* pictures, C_RJIconCache* iconCache)
{
    // The array is indexed by state and must hold four pictures; the menu actions below reuse
    // those of states 1, 0 and 2.
    SetCheckPixmaps(4, pictures);
    icons = iconCache;
    menu = new QMenu(this);
    selectAction = new QAction(QIcon(pictures[1]), RJT::tr("Selectionner"), menu);
    unselectAction = new QAction(QIcon(pictures[0]), RJT::tr("Deselectionner"), menu);
    excludeAction = new QAction(QIcon(pictures[2]), RJT::tr("Exclure"), menu);
    menu->addAction(selectAction);
    menu->addAction(excludeAction);
    menu->addAction(unselectAction);
    setHeaderLabels({RJT::tr("Nom / Extensions"), RJT::tr("Description")});
    setColumnWidth(0, width() - 170);
    setColumnWidth(1, 150);
    Populate();
    // The result tells whether the menu was connected; a filter file that could not be read does
    // not make it false.
    return connect(menu, &QMenu::triggered, this, &C_RJTreeFilter::ContextActionClicked);
}

void C_RJTreeFilter::Populate()
{
    // The guard is entered here and the private twin does the work, so populate can call
    // populateSystemFilters directly without entering the guard a second time.
    m_guard.Run(C_RJTreeBusyGuard::kReplacing, [this] { populate(); });
}

void C_RJTreeFilter::populate()
{
    clear();
    // clear() has deleted the rows, so the pointers kept by name must go with them.
    m_groups.clear();
    systemRow = new C_RJTreeFilterItem;
    systemRow->Set(RJT::tr("Filtres Systemes"), true, 0, C_RJTreeFilterItem::kTop);
    personalRow = new C_RJTreeFilterItem;
    personalRow->Set(RJT::tr("Filtres Personnels"), true, 0, C_RJTreeFilterItem::kTop);
    // The top rows join the tree first: setExpanded has no effect on a row outside a tree, and
    // AddRow sets icons only below a parent that is in one.
    addTopLevelItem(systemRow);
    addTopLevelItem(personalRow);
    systemRow->setExpanded(true);
    personalRow->setExpanded(true);

    const QString path = FilterFile();
    if (QFile::exists(path)) {
        C_RJFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            LogText(2, QStringLiteral("C_RJTreeFilter::Populate() > Filtre - Impossible d'ouvrir le fichier de filtre ")
                           + path);
        } else if (file.ReadHeader() == 1) {
            // Lines belong to the system row until the separator switches to the personal row.
            // Each valid line builds its own group, so two lines of the same name stay two rows.
            C_RJTreeFilterItem* parent = systemRow;
            QString line;
            while (file.ReadTextLine(line)) {
                if (line == kSeparator) {
                    parent = personalRow;
                    continue;
                }
                const FilterLine filter(line);
                if (filter.IsValid())
                    BuildGroup(filter, parent);
            }
        }
    }
    // Runs after the file, even when that could not be read: Office extensions found in the
    // registry merge into the loaded groups, and those already listed keep their saved state.
    populateSystemFilters(true);
}

void C_RJTreeFilter::PopulateSystemFilters(bool officeOnly)
{
    m_guard.Run(C_RJTreeBusyGuard::kOrdered, [this, officeOnly] { populateSystemFilters(officeOnly); });
}

void C_RJTreeFilter::populateSystemFilters(bool officeOnly)
{
    Registry& registry = classesRegistry();
    bool officeAdded = false;
    const QStringList names = registry.EnumSubKeys(Registry::HiveKey(kClasses));
    for (int i = 0; i < names.size(); ++i) {
        // Keeps the window painted during a long walk; user input waits, so
        // that no click rebuilds the rows this walk is adding to.
        if (i % 33 == 0)
            m_guard.Pump();
        const QString& name = names.at(i);
        if (!name.startsWith(QLatin1Char('.')))
            continue;
        const QString extension = name.mid(1);
        const QString typeClass = defaultValue(name);
        if (typeClass.isEmpty())
            continue;
        const QString description = defaultValue(typeClass);
        const QString office = officeGroup(typeClass);
        // The two modes split the types between them: an Office type is added with officeOnly and
        // skipped without it, and the other types the reverse.
        if (!office.isEmpty()) {
            if (officeOnly) {
                AddFilter(FilterLine(office, extension), systemRow);
                officeAdded = true;
            }
            continue;
        }
        if (officeOnly)
            continue;
        QString group = keywordGroup(typeClass, description);
        if (group.isEmpty())
            group = description;
        if (group.isEmpty())
            continue;
        // Drops the words before the name: "Feuille Microsoft Excel" becomes "Microsoft Excel",
        // which the test below then skips. This keeps types not opened by an Office program from
        // forming groups that look like the Office ones.
        const qsizetype microsoft = group.indexOf(QLatin1String("Microsoft"));
        if (microsoft >= 0) {
            group = group.mid(microsoft);
            const QString lower = group.toLower();
            if (lower.contains(QLatin1String("excel")) || lower.contains(QLatin1String("acces"))
                || lower.contains(QLatin1String("word")) || lower.contains(QLatin1String("powerpoint")))
                continue;
        }
        AddFilter(FilterLine(group, extension), systemRow);
    }
    // Gives the tree an Office group even when no registered command names an Office program.
    if (officeOnly && !officeAdded)
        AddFilter(FilterLine(QStringLiteral("Microsoft Word"), QStringLiteral("doc")), systemRow);
    sortItems(0, Qt::AscendingOrder);
}

C_RJTreeFilterItem* C_RJTreeFilter::FindGroup(C_RJTreeFilterItem* parent, const QString& name) const
{
    // The hash may name a row since removed or renamed: it is only trusted
    // when the row is still a child of that name.
    C_RJTreeFilterItem* known = m_groups.value(parent).value(name);
    // The order of the tests matters: indexOfChild merely compares pointers, so text(0) is read
    // from a row known to exist and not from a deleted one.
    if (known && parent->indexOfChild(known) >= 0 && known->text(0) == name)
        return known;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->Child(i)->text(0) == name)
            return parent->Child(i);
    return nullptr;
}

void C_RJTreeFilter::AddFilter(const FilterLine& filter, C_RJTreeFilterItem* parent)
{
    // Noted before the parent is replaced: a caller that passes the personal row itself gets the
    // same merge, but the group is not expanded.
    const bool personal = !parent;
    if (personal)
        parent = personalRow;
    C_RJTreeFilterItem* group = FindGroup(parent, filter.name);
    if (!group) {
        BuildGroup(filter, parent);
        group = FindGroup(parent, filter.name);
    } else {
        // Stops an extension already in the group, or repeated in the filter, from being added
        // twice. An existing row keeps its state, and the first list wins: an extension both
        // included and excluded is added with state 1.
        QSet<QString> present;
        for (int i = 0; i < group->childCount(); ++i)
            present.insert(group->child(i)->text(0));
        C_RJTreeFilterItem* last = nullptr;
        // The position of a list is the state of its rows: 0 not selected, 1 included, 2 excluded.
        const QStringList* lists[] = {&filter.others, &filter.included, &filter.excluded};
        for (int s = 0; s < 3; ++s) {
            for (const QString& extension : *lists[s]) {
                if (present.contains(extension))
                    continue;
                present.insert(extension);
                last = new C_RJTreeFilterItem;
                last->Set(extension, false, icons ? icons->NameIconIndex(extension) : 0, s);
                AddRow(group, last);
            }
        }
        // The new rows share one parent, so one update from the last of them is enough; a merge
        // that adds nothing leaves the group's state alone.
        if (last)
            UpdateParentState(last);
    }
    if (personal && group)
        group->setExpanded(true);
}

void C_RJTreeFilter::BuildGroup(const FilterLine& filter, C_RJTreeFilterItem* parent)
{
    auto* group = new C_RJTreeFilterItem;
    group->Set(filter.name, true, 1, 0);
    // Added before its extensions, so that they find a parent inside the tree and get their icons.
    AddRow(parent, group);
    QHash<QString, C_RJTreeFilterItem*>& names = m_groups[parent];
    // The first group of a name stays recorded, so later merges go to it. A stale entry is kept as
    // well, and FindGroup then searches the rows instead.
    if (!names.contains(filter.name))
        names.insert(filter.name, group);
    C_RJTreeFilterItem* last = nullptr;
    const QStringList* lists[] = {&filter.others, &filter.included, &filter.excluded};
    for (int s = 0; s < 3; ++s) {
        for (const QString& extension : *lists[s]) {
            last = new C_RJTreeFilterItem;
            last->Set(extension, false, icons ? icons->NameIconIndex(extension) : 0, s);
            AddRow(group, last);
        }
    }
    if (last)
        UpdateParentState(last);
}

void C_RJTreeFilter::AddRow(C_RJTreeFilterItem* parent, C_RJTreeFilterItem* row)
{
    if (parent->treeWidget() && icons) {
        if (const QIcon* icon = icons->Icon(row->iconIndex); icon && !icon->isNull())
            row->setIcon(0, *icon);
    }
    // The Qt role is Unchecked whatever the state: it gives the row a check box, while the state
    // field holds the real value. Top rows, below zero, get none. Naming the base class bypasses
    // any override of setData.
    if (row->state >= 0)
        row->QTreeWidgetItem::setData(0, Qt::CheckStateRole, Qt::Unchecked);
    parent->addChild(row);
}

void C_RJTreeFilter::ClearSystemFilters(bool keepOffice)
{
    m_guard.Run(C_RJTreeBusyGuard::kOrdered, [this, keepOffice] { clearSystemFilters(keepOffice); });
}

void C_RJTreeFilter::clearSystemFilters(bool keepOffice)
{
    // Walks backwards because takeChild shifts the rows after the one removed; the row taken out
    // belongs to the caller, hence the delete.
    for (int i = systemRow->childCount() - 1; i >= 0; --i) {
        if (keepOffice && kOfficeGroups.contains(systemRow->child(i)->text(0)))
            continue;
        delete systemRow->takeChild(i);
    }
    // Kept Office groups lose their entries too; FindGroup still reaches them by its search
    // through the rows.
    m_groups.remove(systemRow);
    viewport()->update();
}

void C_RJTreeFilter::CheckOffice(bool on)
{
    for (int i = 0; i < systemRow->childCount(); ++i) {
        C_RJTreeFilterItem* group = systemRow->Child(i);
        // OnCheckClicked expects the state before the click, so 0 leads to 1 (selected) and 2
        // leads to 0 (cleared). A slot of isChecked can still refuse the change.
        if (kOfficeGroups.contains(group->text(0)))
            OnCheckClicked(group, on ? 0 : 2);
    }
}

void C_RJTreeFilter::OnCheckClicked(C_RJTreeItem* treeItem, int state)
{
    auto* item = static_cast<C_RJTreeFilterItem*>(treeItem);
    // Cycles 0, 1, 2 and back to 0; a mixed group, 3, becomes (3 + 1) % 3 = 1, selected.
    const int newState = (state + 1) % 3;
    bool ok = true;
    if (!lastPressNotRight)
        return;
    // The answer is read as soon as emit returns, before any row has changed, so a refusal needs
    // no undoing.
    emit isChecked(item, newState, ok);
    if (!ok)
        return;
    item->SetState(newState);
    SetChildrenState(item, newState);
    // Comes after the row's own state is stored, because the parent's state is computed from its
    // children.
    UpdateParentState(item);
}

void C_RJTreeFilter::SetChildrenState(C_RJTreeFilterItem* item, int state)
{
    SetEachChildState(item, state, [this, state](C_RJTreeFilterItem* child) { SetChildrenState(child, state); });
}

void C_RJTreeFilter::UpdateParentState(C_RJTreeFilterItem* item)
{
    // Climbs until a top row, whose negative state must not be overwritten.
    for (C_RJTreeFilterItem* parent = item->Parent(); parent && parent->state >= 0; parent = parent->Parent()) {
        if (parent->childCount() == 0)
            return;
        // States 1, 1 give 1, while 1, 2, 1 give 3: once mixed, the value no longer equals any
        // extension's state and stays 3.
        int common = parent->Child(0)->state;
        for (int i = 1; i < parent->childCount(); ++i)
            if (parent->Child(i)->state != common)
                common = C_RJTreeFilterItem::kMixed;
        parent->SetState(common);
    }
}

void C_RJTreeFilter::ContextActionClicked(QAction* action)
{
    // Each action passes the state that precedes its target in the cycle: select 0 for 1, exclude
    // 1 for 2, unselect 2 for 0.
    const int asIfCurrent = action == selectAction ? 0 : action == excludeAction ? 1 : 2;
    for (QTreeWidgetItem* row : selectedItems()) {
        auto* item = static_cast<C_RJTreeFilterItem*>(row);
        if (item->state < 0)
            break;
        OnCheckClicked(item, asIfCurrent);
    }
}

void C_RJTreeFilter::contextMenuEvent(QContextMenuEvent* event)
{
    // OnCheckClicked ignores calls while this flag is false, and the menu's actions go through it.
    lastPressNotRight = true;
    if (menu)
        menu->exec(event->globalPos());
}

bool C_RJTreeFilter::GroupLine(C_RJTreeFilterItem* group, QByteArray& out, QHash<QString, int>& seen) const
{
    // A group "Images" in state 3 with png selected and gif excluded gives "3Images|1.png|2.gif".
    // A bar inside a name is doubled to tell it from a separator.
    QString line = QString::number(group->state) + doubled(group->text(0));
    bool conflict = false;
    for (int i = 0; i < group->childCount(); ++i) {
        const C_RJTreeFilterItem* row = group->Child(i);
        const QString extension = row->text(0);
        if (row->state == 1 || row->state == 2) {
            // An extension not seen before defaults to its own state, so the first sight cannot
            // conflict. Unselected rows, state 0, take no part in the check.
            const int before = seen.value(extension, row->state);
            if (before != row->state)
                conflict = true;
            else
                seen.insert(extension, row->state);
        }
        // A '|' inside an extension is doubled too, or it would read back as
        // the start of another extension.
        line += QLatin1Char('|') + QString::number(row->state) + QLatin1Char('.') + doubled(extension);
    }
    out += line.toUtf8() + '\n';
    return !conflict;
}

bool C_RJTreeFilter::Save()
{
    // While the guard is pumping, a walk is still adding rows, and saving would store a partial
    // tree.
    if (m_guard.IsPumping()) {
        LogText(2, QStringLiteral("C_RJTreeFilter::Save() > Save filters ERROR"));
        return false;
    }
    // The file is replaced only by a save without conflict: a running backup
    // may read it at any time and the previous choices are kept whole.
    QByteArray bytes("RJ\x01\x01", 4);
    QHash<QString, int> seen;
    bool systemLines = false;
    for (int i = 0; i < systemRow->childCount(); ++i) {
        C_RJTreeFilterItem* group = systemRow->Child(i);
        group->setExpanded(false);
        // Unselected system groups are left out of the file; after a reload they appear if the
        // registry walk adds them. Personal groups below are written in any state, as populate has
        // no other source for them.
        if (group->state < 1 || group->state > 3)
            continue;
        systemLines = true;
        // The map is shared by the groups, so a conflict may lie between two of them. Here the
        // first one ends the save, whereas the personal loop goes on and expands each group in
        // conflict.
        if (!GroupLine(group, bytes, seen)) {
            group->setExpanded(true);
            return false;
        }
    }
    // Written even without system lines, or populate would put the personal groups under the
    // system row.
    bytes += kSeparator.toUtf8() + '\n';
    bool ok = true;
    for (int i = 0; i < personalRow->childCount(); ++i) {
        C_RJTreeFilterItem* group = personalRow->Child(i);
        group->setExpanded(false);
        if (!GroupLine(group, bytes, seen)) {
            group->setExpanded(true);
            ok = false;
        }
    }
    if (!ok)
        return false;
    const QString path = FilterFile();
    // With nothing to store the file is removed, and one already absent counts as success.
    const bool written = (systemLines || personalRow->childCount() > 0)
        ? plat::WriteFileAtomically(path, bytes)
        : (!QFile::exists(path) || QFile::remove(path));
    if (!written)
        LogText(2, QStringLiteral("C_RJTreeFilter::Save() > Save filters ERROR"));
    return written;
}
