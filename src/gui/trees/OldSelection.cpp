/*
 * Turns the bytes of a four-field selection file into three-field entries: the whole text is
 * decoded once, then each line is checked and rebuilt alone, so a malformed line costs no other.
 */
#include "gui/trees/OldSelection.h"

#include "tarlib/TarNames.h"

#include <QStringDecoder>

QString C_RJOldSelection::Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE)(bytes.mid(2));
    return QString::fromStdString(Cp1252ToUtf8(bytes.toStdString()));
}

QStringList C_RJOldSelection::Convert(const QByteArray& bytes)
{
    QStringList entries;
    const QString text = Decode(bytes);
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QStringList parts = line.split(QLatin1Char('|'));
        // The empty piece after a final line feed has one field and is dropped here too.
        if (parts.size() != 4)
            continue;
        QString entry = parts[0] + QLatin1Char('|') + parts[1] + QLatin1Char('|') + parts[2];
        // "0|0|C:/Docs|1" becomes "0|0|C:/Docs/", while kind "0" leaves "0|0|C:/a.txt" without a
        // slash.
        if (parts[3] != QLatin1String("0") && !parts[2].isEmpty())
            entry += QLatin1Char('/');
        // A carriage return inside a name would break the line when written.
        if (!entry.contains(QLatin1Char('\r')))
            entries.append(entry);
    }
    return entries;
}
