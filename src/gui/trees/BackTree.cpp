/*
 * Fills the backup selection tree with special folders, mail clients and drives, applies a stored
 * selection to it and lists a folder's content when its row is expanded. Populate adds the root
 * rows before it reads the selection file. An expanded row goes through OnExpanded to List, which
 * picks a disk or a mail listing from the first character of the row's key. Replacing, listing and
 * refreshing run as jobs of m_guard, which long loops also pump. A click on a check box reaches
 * onChecked, which can refuse it through its ok argument.
 */
#include "gui/trees/BackTree.h"

#include "base/Drives.h"
#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Shortcuts.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "data/RecordNames.h"
#include "gui/kit/IBoxLock.h"
#include "gui/kit/IMessageBox.h"
#include "gui/kit/IconCache.h"
#include "gui/trees/FolderEntries.h"
#include "mail/MailClientFolders.h"
#include "mail/Mailers.h"
#include "platform/MountTable.h"
#include "platform/Shell.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

namespace {

// The clients in the order of their rows, with the names they register under.
struct S_Client {
    // This digit is looked up in the allowed mailers string and, followed by '|', becomes the key
    // of the client's row: '5' gives "5|".
    QChar code;
    const char* registryName;
    const char* rowText;
    int icon;
};
const S_Client kClients[] = {
    {QLatin1Char('5'), "Windows Mail", "Windows Mail", C_RJBackTree::kIconOutlookExpress},
    {QLatin1Char('9'), "Eudora", "Eudora", C_RJBackTree::kIconEudora},
    {QLatin1Char('7'), "Microsoft Outlook", "Outlook", C_RJBackTree::kIconOutlook},
    {QLatin1Char('8'), "Mozilla Thunderbird", "ThunderBird", C_RJBackTree::kIconThunderbird},
    {QLatin1Char('6'), "Outlook Express", "Outlook Express", C_RJBackTree::kIconOutlookExpress},
};

// Matches exactly "5|" to "9|". A longer key that merely starts with a client's code does not
// count, so a folder inside a client is not taken for the client itself.
bool IsClientKey(const QString& key)
{
    return key.size() == 2 && key[1] == QLatin1Char('|') && key[0] >= QLatin1Char('5') && key[0] <= QLatin1Char('9');
}

} // namespace

bool C_RJBackTreeItem::operator<(const QTreeWidgetItem& otherItem) const
{
    const auto* other = dynamic_cast<const C_RJDataTreeItem*>(&otherItem);
    if (!other)
        return QTreeWidgetItem::operator<(otherItem);
    // A rank is a pair: whether this row goes before the other, and whether the other goes before
    // this one. "Bureau" against "Favoris" gives {true, false}. It stays empty for ordinary rows,
    // which leaves the choice to SortsBefore and the entry keys.
    std::optional<Rank> rank;
    if (IsPlaceholder() != other->IsPlaceholder())
        rank = Rank{IsPlaceholder(), other->IsPlaceholder()};
    else if (registered && other->registered)
        rank = Rank{text(0) < other->text(0), other->text(0) < text(0)};
    std::optional<EntryKeys> otherKeys;
    // Only rows of this class carry a size and a date; for another kind of row the keys stay
    // empty. A null date is flagged through the third member.
    if (const auto* file = dynamic_cast<const C_RJBackTreeItem*>(other))
        otherKeys = EntryKeys{file->size, &file->date, !file->date.isNull()};
    return SortsBefore(*other, rank, {size, &date, !date.isNull()}, otherKeys);
}

C_RJBackTree::C_RJBackTree(QWidget* parent) : C_RJDataTree(parent)
{
}

// The pictures array needs at least two entries, as 0 and 1 serve as the menu icons. The icon
// cache, message box, lock and busy widget may each be null, and their uses in this class check
// for that. The result is true only when all three signal connections succeed.
bool C_RJBackTree::Init(const QPixmap* pictures, C_RJIconCache* icons, I_RJMessageBox* box, I_RJBoxLock* lock,
                        QWidget* busy, const C_RJDisplayLabels& displayLabels)
{
    messageBox = box;
    boxLock = lock;
    busyWidget = busy;
    labels = displayLabels;
    askWholeRoot = true;
    iconCache = icons;
    LogText(2, QStringLiteral("C_RJBackTree::Init() > Init Selection tree"));
    C_RJDataTree::Init(pictures, icons ? &icons->Icons() : nullptr);

    contextMenu = new QMenu(this);
    selectAction = new QAction(QIcon(pictures[1]), RJT::tr("Selectionner"), contextMenu);
    unselectAction = new QAction(QIcon(pictures[0]), RJT::tr("Deselectionner"), contextMenu);
    contextMenu->addAction(selectAction);
    contextMenu->addAction(unselectAction);
    LogText(2, QStringLiteral("C_RJBackTree::Init() > Init Selection tree icons OK"));

    setHeaderLabels({RJT::tr("Nom"), RJT::tr("Taille"), RJT::tr("Date")});
    // The other two columns take 65 + 84 = 149 pixels, which leaves 20 spare. A tree 476 wide gets
    // a first column of 307, and the three add up to 456.
    header()->resizeSection(0, width() - 169);
    header()->resizeSection(1, 65);
    header()->resizeSection(2, 84);
    sortColumn = 0;
    header()->setSortIndicator(0, Qt::AscendingOrder);

    const bool expanded = bool(connect(this, &QTreeWidget::itemExpanded, this, &C_RJBackTree::OnExpanded));
    const bool menu = bool(connect(contextMenu, &QMenu::triggered, this, &C_RJBackTree::ContextActionClicked));
    // The slot answers through a bool reference, so it has to run within the emit: the sender
    // reads the answer as soon as the signal returns.
    const bool checked = bool(connect(this, qOverload<C_RJTreeItem4State*, int, bool&>(&C_RJTree4State::isChecked),
                                      this, &C_RJBackTree::onChecked, Qt::DirectConnection));
    return expanded && menu && checked;
}

// Without an icon cache the index is -1 and rows are still built.
int C_RJBackTree::FileIcon(const QString& path) const
{
    return iconCache ? iconCache->FileIconIndex(path) : -1;
}

void C_RJBackTree::SetBusyCursor(bool busy)
{
    if (busyWidget)
        busyWidget->setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

void C_RJBackTree::populate(const QString& allowedDrives, const QString& allowedMailers, const QString& selectionFile)
{
    // Capturing by value gives the job its own copies of the strings, so it does not depend on the
    // caller's arguments staying alive.
    m_guard.Run(C_RJTreeBusyGuard::kReplacing,
                [=] { Populate(allowedDrives, allowedMailers, selectionFile); });
}

void C_RJBackTree::Clear()
{
    m_guard.Run(C_RJTreeBusyGuard::kReplacing, [this] { C_RJDataTree::Clear(); });
}

void C_RJBackTree::Populate(const QString& allowedDrives, const QString& allowedMailers, const QString& selectionFile)
{
    Clear();
    C_RJDataTreeItem* computer = AddRootRow(RJT::tr("MON PC"));

    AddSpecialFolderRow(RJT::tr("Bureau"), kIconDesktop, kDesktopKey);
    AddSpecialFolderRow(RJT::tr("Mes documents"), kIconDocuments, kDocumentsKey);
    AddSpecialFolderRow(RJT::tr("Favoris"), kIconFavourites, kFavouritesKey);

    if (!allowedMailers.isEmpty()) {
        auto* mail = new C_RJBackTreeItem;
        mail->Set(RJT::tr("Messagerie"), true, kIconMail, C_RJTreeItem4State::kContainer);
        RegisterItem(kMailKey, mail, QString(), false);
        const QStringList installed = C_RJMailers().GetInstalledMailers();
        for (const S_Client& client : kClients) {
            // A client needs both: its code in the allowed string and its registered name among
            // the installed mailers. With "58" allowed and only Thunderbird installed, just the
            // '8' row appears.
            if (!allowedMailers.contains(client.code) || !installed.contains(QLatin1String(client.registryName)))
                continue;
            auto* row = new C_RJBackTreeItem;
            row->Set(QLatin1String(client.rowText), true, client.icon, 0);
            RegisterItem(QString(client.code) + QLatin1Char('|'), row, kMailKey, false);
            if (client.code == QLatin1Char('5'))
                continue;
            auto* book = new C_RJBackTreeItem;
            book->Set(RJT::tr("Carnet d'adresses"), false, kIconAddressBook, 0);
            // The address book is a plain child without a key of its own, unlike the client row
            // above it.
            row->AddChild(book);
        }
    }

    auto* workstation = new C_RJBackTreeItem;
    workstation->Set(RJT::tr("Poste de travail"), true, kIconDrive, C_RJTreeItem4State::kContainer);
    // Has to be registered before AddDriveRows, which hangs the drives under kDrivesKey.
    RegisterItem(kDrivesKey, workstation, QString(), false);
    LogText(2, QStringLiteral("C_RJBackTree::populate() > Init Selection tree RootNodes OK"));

    AddDriveRows(allowedDrives);
    LogText(2, QStringLiteral("C_RJBackTree::populate() > Init Selection Add Drives OK"));

    const bool readable = ReadSelection(selectionFile);

    expandItem(computer);
    expandItem(workstation);
    if (!allowedMailers.isEmpty()) {
        // Listing the clients makes the lines of their folders take effect
        // and lets the save name every folder of a selected client; Outlook
        // is listed only when the user opens or selects it.
        for (const QChar code : {QLatin1Char('5'), QLatin1Char('6'), QLatin1Char('8'), QLatin1Char('9')}) {
            if (!allowedMailers.contains(code))
                continue;
            if (C_RJDataTreeItem* client = FindItemByKey(QString(code) + QLatin1Char('|'))) {
                expandItem(client);
                collapseItem(client);
            }
        }
        // A file that could not be read stays as it is until the user saves.
        if (readable)
            SaveSelection(selectionFile, false);
        if (C_RJDataTreeItem* mail = FindItemByKey(kMailKey))
            expandItem(mail);
    }
    SortItems(sortColumn, header()->sortIndicatorOrder());
    // Cleared last, so that whatever the filling did to the flag does not pass for a change made
    // by the user.
    modified = false;
}

void C_RJBackTree::AddSpecialFolderRow(const QString& text, int icon, const QString& key)
{
    // An absent special folder decodes to "", which must not list the working folder.
    if (!DirExists(DecodePathAlias(key)))
        return;
    auto* row = new C_RJBackTreeItem;
    row->Set(text, true, icon, 0);
    RegisterItem(key, row, QString(), false);
}

void C_RJBackTree::AddDriveRows(const QString& allowedDrives)
{
    // The roots and mount points are kept as members because ListLocal needs them for each later
    // folder listing.
    m_allowedRoots = Gethardrive(allowedDrives);
    m_mountPoints.clear();
    for (const plat::Mount& mount : plat::MountTable::All())
        m_mountPoints.insert(mount.root);
    // Drives nest on Linux: a drive inside another is reached as its folder,
    // so that one path never has two rows.
    for (const QString& root : std::as_const(m_allowedRoots)) {
        const bool nested = std::any_of(m_allowedRoots.begin(), m_allowedRoots.end(), [&root](const QString& outer) {
            // With the roots "/" and "/home/", the second starts with the first and gets no row.
            // The trailing slash keeps "/data2/" from counting as part of "/data/".
            return outer != root && root.startsWith(outer);
        });
        if (nested)
            continue;
        auto* drive = new C_RJBackTreeItem;
        // The trailing slash is dropped for display, "/home/" becoming "/home", but "/" alone is
        // kept since nothing would remain. The row's key is still the full root.
        const QString mountPoint = root.size() > 1 ? root.chopped(1) : root;
        drive->Set(mountPoint + QStringLiteral(" (") + GetVolumeDisplayName(root, labels) + QLatin1Char(')'), true,
                   kIconDrive, 0);
        RegisterItem(root, drive, kDrivesKey, false);
    }
}

void C_RJBackTree::OnExpanded(QTreeWidgetItem* treeRow)
{
    auto* row = dynamic_cast<C_RJBackTreeItem*>(treeRow);
    if (!row)
        return;
    // The row may be deleted before the job runs. The QPointer then turns null and the job does
    // nothing, where a raw pointer would dangle.
    m_guard.Run(C_RJTreeBusyGuard::kOrdered, [this, item = QPointer<C_RJTreeItem>(row)] {
        if (item)
            List(static_cast<C_RJBackTreeItem*>(item.data()));
    });
}

void C_RJBackTree::List(C_RJBackTreeItem* row)
{
    SetBusyCursor(true);
    // Rows with a negative state or without children have nothing to list, but the sort and the
    // cursor reset below still take place.
    if (row->state >= 0 && row->childCount() > 0) {
        const QString key = GetItemPath(row);
        if (key.startsWith(QLatin1Char('0')))
            ListLocal(row, key);
        else
            ListMail(key);
    }
    if (!sorting) {
        // Painting is off during the sort so that the rows do not flicker through intermediate
        // orders.
        setUpdatesEnabled(false);
        SortItems(sortColumn, header()->sortIndicatorOrder());
        setUpdatesEnabled(true);
    }
    SetBusyCursor(false);
}

void C_RJBackTree::ListLocal(C_RJBackTreeItem* row, const QString& key)
{
    // A path that decodes to nothing gives an empty list instead of a read. Existing rows are then
    // handled as if their entries were gone.
    const QString path = DecodePathAlias(key);
    const QList<S_RJFolderEntry> entries =
        path.isEmpty() ? QList<S_RJFolderEntry>() : C_RJFolderEntries(m_mountPoints, m_allowedRoots).Read(path, showHidden, showFiles);
    QHash<QString, int> byName;
    byName.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        byName.insert(entries[i].name, i);
    // Marks the entries that already have a row, so that the second loop adds only the others.
    // Take entries a, b, c and rows b, y (selected) and z (unselected): b stays, y is greyed as
    // missing, z is deleted, and then a and c are added.
    std::vector<bool> shown(size_t(entries.size()), false);

    int counted = 0;
    // Counts down because takeChild shifts the later rows: the indexes still to be visited stay
    // valid.
    for (int i = row->childCount() - 1; i >= 0; --i) {
        C_RJDataTreeItem* child = row->Child(i);
        if (child->IsPlaceholder())
            continue;
        const auto found = byName.constFind(child->text(0));
        if (found != byName.constEnd() && !shown[size_t(*found)]) {
            shown[size_t(*found)] = true;
            // An entry that was missing at an earlier listing is back, so it loses the grey look
            // and gets its normal icon again.
            if (child->greyed) {
                child->SetPlain();
                const S_RJFolderEntry& entry = entries[*found];
                child->SetIconIndex(entry.folder ? kIconFolder : FileIcon(path + entry.name));
            }
        } else if (child->state == 1 || child->state == 2 || child->state == 3) {
            // A selected entry that is gone (or briefly unreadable) stays, so
            // the next save keeps it and what is selected below it.
            child->SetIconIndex(kIconMissing);
            child->SetGreyed();
        } else {
            delete row->takeChild(i);
        }
        if (++counted % 100 == 0)
            m_guard.Pump();
    }

    for (int i = 0; i < entries.size(); ++i) {
        if (shown[size_t(i)])
            continue;
        const S_RJFolderEntry& entry = entries[i];
        auto* item = new C_RJBackTreeItem;
        if (entry.folder) {
            item->Set(entry.name, true, kIconFolder, C_RJTreeItem4State::kContainer);
        } else {
            item->Set(entry.name, false, FileIcon(path + entry.name), C_RJTreeItem4State::kContainer);
            item->setText(1, FormatByteSize(entry.size, labels));
            item->setText(2, FormatDateTimeShort(entry.date));
            // The raw values are kept beside the formatted texts because operator< passes them on
            // as sort keys; the texts would not sort by size or time.
            item->size = entry.size;
            item->date = entry.date;
        }
        if (i % 100 == 0)
            m_guard.Pump();
        row->AddChild(item);
    }
}

void C_RJBackTree::ListMail(const QString& key)
{
    // A mail folder row's folders came with its client's list.
    if (key.size() != 4)
        return;
    // A client's key has four characters here. mid(2) leaves the client key, such as "8|", and
    // mid(2, 1) just its code, "8".
    AddMailFolders(key.mid(2), C_RJMailClientFolders::ListLines(key.mid(2, 1)));
}

void C_RJBackTree::AddMailFolders(const QString& clientKey, const QStringList& lines)
{
    for (const C_RJMailClientFolders::Folder& folder : C_RJMailClientFolders::Folders(clientKey.left(1), lines)) {
        if (folder.breaksLine) {
            LogText(3, QStringLiteral("C_RJBackTree::OnExpanded() > Dossier non pris en charge : ")
                           + QString::number(folder.id));
            continue;
        }
        if (folder.path.isEmpty())
            continue;
        // Each folder is turned into a selection line and applied like a stored one: client key
        // "8|" and path "Inbox" give "-8|Inbox". The result can be null, hence the check below.
        C_RJDataTreeItem* row = ApplySelectionLine(QLatin1Char('-') + clientKey + folder.path, true, true);
        if (row && !folder.selectable)
            row->SetUnselectable();
    }
}

void C_RJBackTree::onChecked(C_RJTreeItem4State* checked, int newState, bool& ok)
{
    auto* item = static_cast<C_RJDataTreeItem*>(checked);
    if (item->state == C_RJTreeItem4State::kStop) {
        ok = false; // a row that cannot be chosen
        return;
    }
    // Only the full selection (state 1) of a registered row asks for confirmation. Clearing a row
    // or selecting an ordinary folder passes straight through.
    if (askWholeRoot && item->registered && newState == 1) {
        const QString key = KeyOf(item);
        if (key != kFavouritesKey && key != kCookiesKey && !AskWholeRoot(item))
            ok = false;
        // A client that was not opened yet is listed before the click is accepted, so that its
        // folder rows exist for the save to name. An expanded one has been through that already.
        if (ok && IsClientKey(key) && !item->isExpanded())
            ListClientFirst(item);
    }
    if (ok)
        modified = true;
}

// True means go ahead. Without a message box nobody can be asked, so the selection is accepted;
// when the lock is refused because another box is open, it is rejected without a question.
bool C_RJBackTree::AskWholeRoot(C_RJDataTreeItem* item)
{
    if (!messageBox)
        return true;
    const QString key = KeyOf(item);
    QString question;
    if (key == kDocumentsKey)
        question = RJT::tr("Selectionner tout les documents ?");
    else if (key == kDesktopKey)
        question = RJT::tr("Selectionner tout le bureau ?");
    else if (IsClientKey(key))
        question = RJT::tr("Selectionner toute cette messagerie ?");
    else
        question = RJT::tr("Selectionner tout le disque ?");
    if (boxLock && !boxLock->Lock()) {
        LogText(2, QStringLiteral("C_RJBackTree::onChecked() > Une autre boite est ouverte : reponse Non"));
        return false;
    }
    messageBox->SetCountdown(false, QString(), 0);
    messageBox->AddButton(RJT::tr("Oui"), 40);
    messageBox->AddButton(RJT::tr("Non"), 40);
    messageBox->SetText(question, I_RJMessageBox::QUESTION);
    int answer = 0;
    // exec blocks in its own event loop, so it runs inside the guard's Pumping. The lock, if there
    // is one, is held until the answer is in.
    m_guard.Pumping([&] { answer = messageBox->exec(); });
    if (boxLock)
        boxLock->Unlock();
    return answer != 1;
}

void C_RJBackTree::ListClientFirst(C_RJDataTreeItem* client)
{
    SetBusyCursor(true);
    // Expanding emits itemExpanded, and OnExpanded does the listing; collapsing right after
    // restores the closed look while the new rows remain.
    expandItem(client);
    collapseItem(client);
    SetBusyCursor(false);
}

void C_RJBackTree::contextMenuEvent(QContextMenuEvent* event)
{
    lastPressNotRight = true;
    contextMenu->exec(event->globalPos());
}

void C_RJBackTree::ContextActionClicked(QAction* action)
{
    // The value passed is the reverse of the state wanted: 0 to select and 1 to deselect, with 1
    // meaning selected as in onChecked.
    const int clickedState = action == selectAction ? 0 : 1;
    for (QTreeWidgetItem* selected : selectedItems()) {
        auto* row = static_cast<C_RJTreeItem4State*>(static_cast<C_RJTreeItem*>(selected));
        if (row->state < 0)
            break;
        C_RJTree4State::OnCheckClicked(row, clickedState);
    }
}

void C_RJBackTree::PreviewClick(QTreeWidgetItem* treeRow)
{
    auto* row = dynamic_cast<C_RJDataTreeItem*>(treeRow);
    if (!row)
        return;
    const QString path = DecodePathAlias(GetItemPath(row));
    // The path is checked first, so a row that does not lead to an existing file does nothing when
    // previewed.
    if (FileExists(path))
        plat::GetShell().OpenFile(path);
}

void C_RJBackTree::Refresh()
{
    m_guard.Run(C_RJTreeBusyGuard::kOrdered, [this] {
        SetBusyCursor(true);
        // The starting rows are gathered before any listing begins. FindItemByKey may give null
        // for a folder or client without a row, and the loop below skips those.
        QList<C_RJDataTreeItem*> rows;
        for (const QString& key : {kDesktopKey, kFavouritesKey, kDocumentsKey})
            rows.append(FindItemByKey(key));
        if (C_RJDataTreeItem* workstation = FindItemByKey(kDrivesKey)) {
            for (int i = 0; i < workstation->childCount(); ++i)
                rows.append(workstation->Child(i));
        }
        for (const QChar code : {QLatin1Char('5'), QLatin1Char('6'), QLatin1Char('7'), QLatin1Char('8'), QLatin1Char('9')})
            rows.append(FindItemByKey(QString(code) + QLatin1Char('|')));
        for (C_RJDataTreeItem* row : std::as_const(rows)) {
            if (!row || row->IsPlaceholder())
                continue;
            RefreshItem(static_cast<C_RJBackTreeItem*>(row));
            m_guard.Pump();
        }
        SetBusyCursor(false);
    });
}

void C_RJBackTree::RefreshItem(C_RJBackTreeItem* row)
{
    if (row->isExpanded())
        OnExpanded(row);
    // The children are visited even when the row itself is collapsed, since a branch below it can
    // still be expanded. Collapsed children are left out: opening one lists it through OnExpanded
    // anyway.
    for (int i = 0; i < row->childCount(); ++i) {
        if (i % 100 == 0)
            m_guard.Pump();
        C_RJDataTreeItem* child = row->Child(i);
        if (!child->IsPlaceholder() && child->isExpanded())
            RefreshItem(static_cast<C_RJBackTreeItem*>(child));
    }
}
