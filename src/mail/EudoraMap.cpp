/*
 * Turns the comma-separated lines of one folder's map file into entries and appends new lines in
 * the same form. Both directions take the path from PathIn, and text passes through Escaped before
 * it is written, so that a comma inside a name is not taken for a separator.
 */
#include "mail/EudoraMap.h"

#include "base/Utils.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString Escaped(QString field)
{
    return field.replace(QLatin1Char(','), QLatin1String(",,"));
}

}  // namespace

QString C_RJEudoraMap::PathIn(const QString& folder)
{
    return folder + QStringLiteral("descmap.pce");
}

QList<S_RJEudoraMapEntry> C_RJEudoraMap::Read(const QString& folder)
{
    QList<S_RJEudoraMapEntry> entries;
    QFile file(PathIn(folder));
    // A missing map and one that cannot be opened both give an empty list, so callers see no
    // difference from an empty folder.
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        QString line = QString::fromLatin1(file.readLine());
        StripTrailingNewlines(line);
        const QStringList fields = SplitEscaped(line, QLatin1Char(','));
        if (fields.size() < 2)
            continue;
        // the file is a name inside this folder: anything else could name
        // the folder itself or lead out of it (and list forever)
        const QString& file = fields[1];
        if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..") ||
            file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')))
            continue;
        S_RJEudoraMapEntry entry;
        entry.display = fields[0];
        entry.file = file;
        entry.folder = line.contains(QLatin1String(",F,"));
        entry.mailbox = line.contains(QLatin1String(",M,")) || line.contains(QLatin1String(",S,"));
        entries.append(entry);
    }
    return entries;
}

bool C_RJEudoraMap::Append(const QString& folder, const QString& display, const QString& file, const char* kind)
{
    QFile map(PathIn(folder));
    if (!map.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // `kind` is not escaped because its comma separates two fields: "Work, old", "Work.mbx" and
    // "M,N" give "Work,, old,Work.mbx,M,N", which holds the ",M," that Read looks for.
    const QByteArray line = (Escaped(display) + QLatin1Char(',') + Escaped(file) + QLatin1Char(',') +
                             QLatin1String(kind) + QStringLiteral("\r\n")).toLatin1();
    return map.write(line) == line.size() && map.flush();
}
