/*
 * Returns the first matching cookie's value; lines with fewer than seven fields are skipped.
 */
#include "net/NetCookies.h"

QByteArray SessionFromCookieList(const QList<QByteArray>& lines)
{
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 7 && fields[5] == "PHPSESSID") {
            QByteArray value = fields.last();
            // A line ending would otherwise stay in the value.
            while (value.endsWith('\n') || value.endsWith('\r'))
                value.chop(1);
            return value;
        }
    }
    return {};
}
