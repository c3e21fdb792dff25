/*
 * Reads a folder list once into two maps keyed by folder id and answers from them later. Each line
 * builds on its parent's entry, so parents have to come first in the list.
 */
#include "mail/MailFolderPaths.h"

#include "base/Utils.h"
#include "data/StringFile.h"

C_RJMailFolderPaths::C_RJMailFolderPaths(StringFile& list)
{
    for (quint32 i = 0; i < list.GetCount(); ++i) {
        QString line = list.Get(i);
        StripTrailingNewlines(line);
        const QStringList fields = SplitEscaped(line, QLatin1Char('|'));
        if (fields.size() < 3)
            continue;
        const qint64 id = StringToInt64(fields[0]);
        const qint64 parent = StringToInt64(fields[2]);
        m_plain.insert(id, m_plain.value(parent) + fields[1] + QLatin1Char('/'));
        // A parent not in the map counts as nameable with an empty path, which makes the folder a
        // top one.
        m_nameable.insert(id, m_nameable.value(parent, true) && IsNameable(fields[1]));
    }
}

bool C_RJMailFolderPaths::HasUnnameable(QString path) const
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    for (auto it = m_plain.constBegin(); it != m_plain.constEnd(); ++it) {
        // Two folders can read the same: one named "a/b", and "b" below "a". The search therefore
        // goes on past a nameable match.
        if (it.value() == path && !m_nameable.value(it.key()))
            return true;
    }
    return false;
}
