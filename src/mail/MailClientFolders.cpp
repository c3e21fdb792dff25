/*
 * Gives a mail client's folders as paths in two steps. The client's own lister first writes a work
 * list, which is read into memory and removed; each line is then joined to the path already stored
 * for its parent. Paths and the selectable flag both pass down this way, so a parent's line has to
 * come before those of its children.
 */
#include "mail/MailClientFolders.h"

#include "base/Utils.h"
#include "data/RJBackVaultFile.h"
#include "data/RecordNames.h"
#include "data/StringFile.h"
#include "mail/Eudora.h"
#include "mail/MailFolderPaths.h"
#include "mail/MailScan.h"
#include "mail/OutlookAccess.h"
#include "mail/OutlookExpress.h"
#include "mail/Thunderbird.h"

#include <QHash>
#include <QSet>

namespace {

// A template because the lists are read through two classes, StringFile and RJBackVaultFile; only
// GetCount and Get are needed.
template <typename List>
QStringList linesOf(List& list)
{
    QStringList lines;
    for (quint32 i = 0; i < list.GetCount(); ++i)
        lines.append(list.Get(i));
    return lines;
}

} // namespace

QStringList C_RJMailClientFolders::ListLines(const QString& clientCode)
{
    // A fresh work list each time: the tree and a backup may list together.
    const QString list = C_RJMailScan::WorkListPath(QStringLiteral("mailfolders"));
    QStringList lines;
    if (clientCode == QLatin1String("5") || clientCode == QLatin1String("6")) {
        const bool listed = C_RJOutlookExpress().GetFolderList(list);
        StringFile file(list, false, true);
        if (listed)
            lines = linesOf(file);
    } else if (clientCode == QLatin1String("7")) {
        if (OutlookAccess().GetFolderList(list)) {
            RJBackVaultFile file(list, true);
            lines = linesOf(file);
            // Lines from this reader are stripped here, so that a line end does not stay in their
            // last field.
            for (QString& line : lines)
                StripTrailingNewlines(line);
        }
    } else if (clientCode == QLatin1String("8") || clientCode == QLatin1String("9")) {
        const bool listed = clientCode == QLatin1String("8") ? C_RJThunderbird().GetFolderList(list)
                                                             : C_RJEudora().GetFolderList(list);
        StringFile file(list, false, true);
        if (listed)
            lines = linesOf(file);
    }
    // The readers ended with their branches, so none is left on the list when it goes. This also
    // runs after a failed listing.
    RemoveFile(list);
    return lines;
}

// For example, "1|Mail|0" gives "Mail/", "2|a/b|1" gives "Mail/a//b/" and cannot be selected, and
// "3|x|2" gives "Mail/a//b/x/", which cannot be selected either because its parent cannot.
QList<C_RJMailClientFolders::Folder> C_RJMailClientFolders::Folders(const QString& clientCode,
                                                                    const QStringList& lines)
{
    const bool thunderbird = clientCode == QLatin1String("8");
    QList<Folder> folders;
    QHash<qint64, QString> paths;
    QSet<qint64> unselectable;
    for (const QString& line : lines) {
        const QStringList fields = SplitEscaped(line, QLatin1Char('|'));
        Folder folder;
        folder.id = StringToInt64(fields.value(0));
        // A Thunderbird line without its parent field names no folder.
        if (!thunderbird || fields.size() > 2) {
            const QString name = fields.value(1);
            if (HasLineBreak(name)) {
                folder.breaksLine = true;
                // Still appended, so that the result keeps one folder for each line; the path
                // stays empty.
                folders.append(folder);
                continue;
            }
            const qint64 parentId = StringToInt64(fields.value(2));
            const auto parent = paths.constFind(parentId);
            // The new path is complete before insert changes the hash, so the parent iterator is
            // still valid when it is read.
            paths.insert(folder.id, (parent != paths.constEnd() ? *parent : QString())
                                        + C_RJMailFolderPaths::PathName(name) + QLatin1Char('/'));
            if (!C_RJMailFolderPaths::IsNameable(name) || unselectable.contains(parentId))
                unselectable.insert(folder.id);
        }
        folder.path = paths.value(folder.id);
        folder.selectable = !unselectable.contains(folder.id);
        folders.append(folder);
    }
    return folders;
}
