#include "data/FilterLine.h"

#include "base/Utils.h"
#include "data/RJFile.h"

FilterLine::FilterLine(const QString& line)
{
    const QStringList parts = SplitEscaped(line, QLatin1Char('|'));
    if (parts.size() < 2 || parts.first().isEmpty())
        return;
    name = parts.first().mid(1);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.size() < 2)
            continue;
        // A state that is not a digit reads as 0, as the group's writers always did.
        const QChar c = part.at(0);
        const int state = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
        QStringList* list = state == 0 ? &others : state == 1 ? &included : state == 2 ? &excluded : nullptr;
        if (!list)
            continue;
        list->append(part.mid(2));
        valid = true;
    }
}

FilterLine::FilterLine(const QString& groupName, const QString& extension)
    : name(groupName), others{extension.toLower()}, valid(true)
{
}

bool IsFilterSelectionEmpty(const QString& path)
{
    if (!QFile::exists(path))
        return true;
    // Read as the trees wrote it: the tag is part of the first line.
    C_RJFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString line;
    while (file.ReadTextLine(line)) {
        if (!FilterLine(line).included.isEmpty())
            return false;
    }
    return true;
}
