#include "net/VaultReply.h"

#include "base/Utils.h"

#include <QStringList>

namespace {

// The decimal number at the start of the text ("12abc" is 12), as a C reader
// of numbers would take it; 0 when none starts there or it overflows.
qint64 LeadingNumber(const QString& text)
{
    qsizetype end = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    while (end < text.size() && text.at(end) >= QLatin1Char('0') && text.at(end) <= QLatin1Char('9'))
        ++end;
    return StringToInt64(text.left(end));
}

} // namespace

int ReadVaultLogin(const QString& reply, bool& accepted)
{
    if (reply.isEmpty())
        return 0;
    accepted = reply.at(0) == QLatin1Char('1');
    return reply.at(0) == QLatin1Char('0') || accepted ? 0 : 1;
}

qint64 ReadVaultSize(const QString& reply)
{
    return LeadingNumber(reply.mid(reply.indexOf(QLatin1Char('=')) + 1));
}

int ReadVaultSpace(const QString& reply, qint64& used, qint64& maximum)
{
    if (reply.isEmpty())
        return 0;
    if (reply.startsWith(QLatin1String("ERROR")))
        return 1;
    const QStringList items = reply.split(QLatin1Char('|'));
    if (items.size() < 2)
        return 1;
    maximum = LeadingNumber(items[0].mid(int(sizeof "SPACE_MAX=") - 1));
    used = LeadingNumber(items[1].mid(int(sizeof "SPACE_USED=") - 1));
    return 0;
}

bool ReadVaultLink(const QString& reply, QString& link, QString& key)
{
    const QStringList items = SplitEscaped(reply, QLatin1Char('|'));
    if (items.size() < 2)
        return false;
    link = items[0] + items[1];
    key = items[1];
    return true;
}
