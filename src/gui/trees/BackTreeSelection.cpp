// The backup tree's selection file: writing, reading, converting, applying.
#include "gui/trees/BackTree.h"

#include "base/Log.h"
#include "base/PathAliases.h"
#include "base/Translator.h"
#include "base/Utils.h"
#include "data/RJFile.h"
#include "data/RecordNames.h"
#include "gui/trees/OldSelection.h"
#include "mail/Thunderbird.h"
#include "platform/AtomicFile.h"
#include "platform/MountTable.h"

#include <QFileInfo>

namespace {

// Both writers here, SaveSelection and the conversion in ReadSelection, put these four bytes
// before the first line. The length is given because the bytes are a file mark, not text to be
// measured.
const QByteArray kHeader("RJ\x01\x01", 4);

} // namespace

bool C_RJBackTree::SaveSelection(const QString& file, bool keepModified)
{
    // While a listing lets events run, rows may still be missing, and a file written from the
    // half-built tree would lose their entries.
    if (m_guard.IsPumping()) {
        LogText(1, QStringLiteral("-Error-C_RJBackTree::SaveSelection() > Arborescence en cours de construction : ")
                       + file);
        return false;
    }
    QByteArray bytes = kHeader;
    // Each top row is collected as if its parent were unselected, so a selected one writes its own
    // line. The mail root "1|" is not in the list: its clients are looked up by their own keys,
    // and GetItemPath puts the "1|" back in front.
    for (const char* key : {"0|0|", "0|2|", "0|3|", "0|4|", "5|", "6|", "7|", "8|", "9|"}) {
        C_RJDataTreeItem* row = FindItemByKey(QLatin1String(key));
        if (!row)
            continue;
        for (const QString& line : CollectSelection(row, 0)) {
            // The reader takes one entry per line, so a name holding a line break would come back
            // as two wrong entries. Such a line is logged and left out, and the rest is still
            // saved.
            if (HasLineBreak(line.chopped(1))) {
                LogText(1, QStringLiteral("-Error-C_RJBackTree::SaveSelection() > Ligne non ecrite : ")
                               + QString(line.chopped(1)).replace(QLatin1Char('\n'), QLatin1Char('?'))
                                     .replace(QLatin1Char('\r'), QLatin1Char('?')));
                continue;
            }
            bytes += line.toUtf8();
        }
    }
    // Written whole or not at all: a running backup may read the file at any time.
    if (!plat::WriteFileAtomically(file, bytes)) {
        LogText(2, QStringLiteral("C_RJBackTree::SaveSelection() > ERROR open file"));
        return false;
    }
    if (!keepModified)
        modified = false;
    return true;
}

// Writes only what differs from the parent. A local row in state 1 gives one line for its whole
// subtree and the walk stops there. Under a parent in state 3, a row in state 0 or 2 gives a "-"
// line: "0|4|a/" in state 3 with an unselected b gives "0|4|a/", then "-0|4|a/b/". Mail rows write
// every selected row, even below a selected one. A parent's line must precede its children's,
// because applying it selects the whole subtree and the later "-" lines take parts out again.
QStringList C_RJBackTree::CollectSelection(C_RJDataTreeItem* row, int parentState) const
{
    QStringList lines;
    if (!row || row->IsPlaceholder())
        return lines;
    const int s = row->state;
    const QString path = GetItemPath(row);
    const bool mail = path.startsWith(QLatin1Char('1'));
    if ((s == 0 || s == 2) && parentState == 3)
        lines.append(QLatin1Char('-') + path + QLatin1Char('\n'));
    if ((s == 1 || s == 3)
        && (parentState == 0 || parentState == 2 || parentState == C_RJTreeItem4State::kContainerSelected || mail))
        lines.append(path + QLatin1Char('\n'));
    if (s == 2 || s == 3 || s == C_RJTreeItem4State::kContainerSelected || (mail && s == 1)) {
        for (int i = 0; i < row->childCount(); ++i)
            lines += CollectSelection(row->Child(i), s);
    }
    return lines;
}

void C_RJBackTree::RestoreSelection(const QString& file)
{
    // The lambda holds its own copy of the file name, so the name stays valid even if the guard
    // runs it after this call has returned.
    m_guard.Run(C_RJTreeBusyGuard::kOrdered, [=] { ReadSelection(file); });
}

bool C_RJBackTree::ReadSelection(const QString& file)
{
    LogText(2, QStringLiteral("C_RJBackTree::RestoreSelection() > Start"));
    modified = false;
    // Done before the file is looked at, so a missing or unreadable file leaves everything
    // unselected, not the previous selection.
    ResetTopRows();

    C_RJFile selection(file);
    if (!selection.exists())
        return true;
    if (!selection.open(QIODevice::ReadOnly)) {
        LogText(1, QStringLiteral("-Error-C_RJBackTree::RestoreSelection() > Impossible d'ouvrir ") + file);
        return false;
    }
    const int version = selection.ReadHeader();
    if (version == 1) {
        QString line;
        while (selection.ReadTextLine(line))
            ApplyStoredLine(line);
        return true;
    }
    if (version != 0)
        return false;

    // The previous version's text: converted once and applied from memory,
    // so a file that cannot be rewritten still shows its selection and is
    // kept as it was.
    const QStringList lines = C_RJOldSelection::Convert(selection.readAll());
    // The file is closed before the atomic write below replaces the same path.
    selection.close();
    QByteArray converted = kHeader;
    for (const QString& line : lines)
        converted += line.toUtf8() + '\n';
    if (!plat::WriteFileAtomically(file, converted))
        LogText(1, QStringLiteral("C_RJBackTree::RestoreSelection() > Convert Selection ERROR"));
    for (const QString& line : lines)
        ApplyStoredLine(line);
    return true;
}

void C_RJBackTree::ApplyStoredLine(QString line)
{
    if (LogEnabled(3))
        LogText(3, QStringLiteral("C_RJBackTree::RestoreSelection() > Load Selection : ") + line);
    // Four characters is the length of the shortest usable entries, such as "0|2|" or "1|8|".
    if (line.size() < 4)
        return;
    bool mail = false;
    // Mail entries are looked up by their client's key, so the mail root's part is cut: "1|8|acc/"
    // becomes "8|acc/", and "-1|8|acc/" becomes "-8|acc/" with its exclusion mark kept in front.
    if (line.startsWith(QLatin1String("1|"))) {
        line.remove(0, 2);
        mail = true;
    } else if (line.startsWith(QLatin1String("-1|"))) {
        line = QLatin1Char('-') + line.mid(3);
        mail = true;
    }
    ApplySelectionLine(line, mail, false);
}

void C_RJBackTree::ResetTopRows()
{
    const std::pair<const char*, int> tops[] = {
        {"0|0|", C_RJTreeItem4State::kContainer}, {"0|2|", 0}, {"0|3|", 0}, {"0|4|", 0},
        {"1|", C_RJTreeItem4State::kContainer},   {"5|", 0},   {"6|", 0},   {"7|", 0}, {"8|", 0}, {"9|", 0},
    };
    // The two grouping rows return to the container state and the others to unselected. A key
    // without a row, such as a client that is not shown, is skipped.
    for (const auto& [key, value] : tops) {
        if (C_RJDataTreeItem* row = FindItemByKey(QLatin1String(key))) {
            row->SetState(value);
            SetChildrenState(row, 0);
        }
    }
}

C_RJDataTreeItem* C_RJBackTree::RowOfLocalEntry(const QString& root, QString& rest) const
{
    if (root != kDrivesKey)
        return FindItemByKey(root);
    // A line of a drive that is not allowed is ignored; any other lands under
    // the drive row that holds its path today (an unplugged disk's path too).
    if (!m_allowedRoots.contains(plat::DriveRootOf(rest)))
        return nullptr;
    // Drive keys can be nested, so the longest match wins. With drives "/" and "/media/usb/", the
    // entry "/media/usb/photos/" matches both, the second key (11 characters against 1) is kept,
    // and rest becomes "photos/".
    C_RJDataTreeItem* best = nullptr;
    QString bestKey;
    if (C_RJDataTreeItem* workstation = FindItemByKey(kDrivesKey)) {
        for (int i = 0; i < workstation->childCount(); ++i) {
            C_RJDataTreeItem* drive = workstation->Child(i);
            const QString key = KeyOf(drive);
            if (!key.isEmpty() && rest.startsWith(key) && key.size() > bestKey.size()) {
                best = drive;
                bestKey = key;
            }
        }
    }
    if (best)
        rest.remove(0, bestKey.size());
    return best;
}

C_RJDataTreeItem* C_RJBackTree::ApplySelectionLine(const QString& line, bool mail, bool noState)
{
    // A Thunderbird folder that is gone makes no row; an account has no
    // mailbox and stands for its folders.
    if (line.startsWith(QLatin1String("8|")) && line != QLatin1String("8|")
        && line.indexOf(QLatin1Char('/')) != line.size() - 1
        && !line.contains(QStringLiteral("8|") + RJT::tr("Carnet d'adresses"))) {
        // In "8|acc/Inbox/" the first '/' is at index 5 and the last index is 11, so it is a
        // folder to look up. In "8|acc/" the first '/' is also the last character, which marks an
        // account.
        QString folderPath = line.mid(2);   // the lookup normalises its argument
        if (C_RJThunderbird().GetMboxFile(folderPath, false).isEmpty())
            return nullptr;
    }
    const bool exclusion = line.startsWith(QLatin1Char('-'));
    const QString path = exclusion ? line.mid(1) : line;
    // Decoded from the whole path, prefix included, because RowOfLocalEntry may cut the drive's
    // key off rest below. It is the disk path used for the existence tests.
    const QString decoded = mail ? QString() : DecodePathAlias(path);
    if (path.size() <= 1)
        return nullptr;
    const QString root = path.left(mail ? 2 : 4);
    QString rest = path.mid(root.size());
    C_RJDataTreeItem* row = mail ? FindItemByKey(root) : RowOfLocalEntry(root, rest);
    if (!row)
        return nullptr;
    // A folder entry ends in '/', so its last part is empty; a file entry ends in its name.
    // "0|4|a/b.txt" gives "a" and "b.txt": the loop walks or creates "a", and the code after it
    // handles the file.
    const QStringList parts = SplitEscaped(rest, QLatin1Char('/'));

    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QString& part = parts[i];
        // An empty name would make a row no disk or client has.
        if (part.isEmpty())
            return nullptr;
        C_RJDataTreeItem* next = nullptr;
        for (int c = 0; c < row->childCount() && !next; ++c) {
            C_RJDataTreeItem* child = row->Child(c);
            if (!child->IsPlaceholder() && child->text(0) == part)
                next = child;
        }
        if (!next) {
            auto* created = new C_RJBackTreeItem;
            // Set must come before AddChild, which reads the folder flag and icon index to give
            // the row its picture and placeholder.
            created->Set(part, true, mail ? kIconMailFolder : kIconFolder, C_RJTreeItem4State::kContainer);
            row->AddChild(created);
            // A mail folder's folders come with its client's list, never
            // from a listing of its own.
            if (mail)
                created->SetListed();
            next = created;
        }
        row = next;
    }

    const QString& last = parts.last();
    if (last.isEmpty()) {
        if (!noState) {
            if (exclusion) {
                row->SetState(0);
                UpdateParentState(row, 0);
            } else {
                // The row and everything under it are selected first, then the ancestors are
                // brought into line with them.
                row->SetState(1);
                SetChildrenState(row, 1);
                UpdateParentState(row, 1);
            }
        }
        // Mail rows have no disk path here (decoded is empty), so the test is for local folders
        // only.
        if (!mail && !DirExists(decoded))
            row->SetGreyed();
        return row;
    }

    const int wanted = exclusion ? 0 : 1;
    // A row that is already listed takes the new state, so no second row of the same name appears.
    // File entries return null even when applied.
    for (int c = 0; c < row->childCount(); ++c) {
        C_RJDataTreeItem* child = row->Child(c);
        if (!child->IsPlaceholder() && child->text(0) == last) {
            child->SetState(wanted);
            UpdateParentState(child, wanted);
            return nullptr;
        }
    }
    auto* file = new C_RJBackTreeItem;
    if (FileExists(decoded)) {
        const QFileInfo info(decoded);
        file->Set(last, false, FileIcon(decoded), wanted);
        file->size = info.size();
        file->date = info.lastModified();
        file->setText(1, FormatByteSize(file->size, labels));
        file->setText(2, FormatDateTimeShort(file->date));
    } else {
        // A file that is gone still gets a row with its state, so the next save writes its entry
        // again.
        file->Set(last, false, kIconMissing, wanted);
        file->SetGreyed();
    }
    row->AddChild(file);
    return nullptr;
}
