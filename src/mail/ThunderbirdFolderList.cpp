/*
 * Writes and searches the lines of a folder list: ListCarriesName screens the names,
 * JoinListFields joins the fields, and FindInFolderList turns the parent ids back into full paths.
 */
#include "mail/ThunderbirdFolderList.h"

#include "base/Utils.h"
#include "data/StringFile.h"

#include <QHash>

QString JoinListFields(const QStringList& fields)
{
    QStringList escaped;
    escaped.reserve(fields.size());
    for (QString field : fields)
        escaped.append(field.replace(QLatin1Char('|'), QStringLiteral("||")));
    return escaped.join(QLatin1Char('|'));
}

bool ListCarriesName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('|')) && !name.contains(QLatin1Char('\n'))
           && !name.contains(QLatin1Char('\r'));
}

bool FindInFolderList(StringFile& list, const QString& folderPath, QString& mailbox)
{
    QHash<qint64, QString> paths;   // folder path by line id
    for (quint32 i = 0; i < list.GetCount(); ++i) {
        const QStringList fields = SplitEscaped(list.Get(i), QLatin1Char('|'));
        if (fields.size() < 4)
            continue;
        // A parent's line has to come before its children's. Id 0 has no entry and gives an empty
        // path, so "1|Mail|0|/m" becomes "Mail/" and a later "2|Inbox|1|/m/Inbox" becomes
        // "Mail/Inbox/".
        const QString parent = paths.value(StringToInt64(fields[2]));
        const QString path = parent + fields[1] + QLatin1Char('/');
        if (path == folderPath) {
            mailbox = fields[3];
            return true;
        }
        paths.insert(StringToInt64(fields[0]), path);
    }
    return false;
}
