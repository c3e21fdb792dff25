#include "base/Utils.h"

#include <cstdio>
#include <cstring>

QStringList SplitEscaped(QStringView text, QChar separator)
{
    // Room for the items of a listing line at once, without a pass to count
    // them first; a longer list grows as it goes.
    QStringList items;
    items.reserve(16);
    QString item;                       // holds an item only while it has an escaped separator
    const QChar* d = text.data();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i] != separator)
            continue;
        if (i + 1 < n && d[i + 1] == separator) {
            item.append(d + start, i + 1 - start);
            start = ++i + 1;
            continue;
        }
        if (item.isEmpty()) {
            items.append(QString(d + start, i - start));
        } else {
            item.append(d + start, i - start);
            items.append(item);
            item.clear();
        }
        start = i + 1;
    }
    item.append(d + start, n - start);
    items.append(item);
    return items;
}

QString ReplaceAll(const QString& text, const QString& from, const QString& to)
{
    QString copy = text;
    return copy.replace(from, to, Qt::CaseSensitive);
}

QString TrimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString StripTrailingNewlines(QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char('\n') || text.at(end - 1) == QLatin1Char('\r')))
        --end;
    text.truncate(end);
    return text;
}

QString ChopSuffix(const QString& text, const QString& suffix)
{
    QString result = text;
    if (suffix.isEmpty())
        return result;
    while (result.endsWith(suffix))
        result.chop(suffix.size());
    return result;
}

bool IsInteger(const QString& text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool HoldsLineBreakOrNul(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0));
}

bool IsPlainName(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
                             || u == u'-' || u == u'_' || u == u'.';
        if (!allowed)
            return false;
    }
    return true;
}

bool StringToBool(const QString& text)
{
    return text == QLatin1String("1") || text == QLatin1String("-1");
}

QString BoolToString(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString Int64ToString(qint64 value)
{
    return QString::number(value);
}

qint64 StringToInt64(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

namespace {
std::unique_ptr<char[]> nulTerminated(const QByteArray& bytes)
{
    std::unique_ptr<char[]> copy(new char[static_cast<std::size_t>(bytes.size()) + 1]);
    std::memcpy(copy.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    copy[static_cast<std::size_t>(bytes.size())] = '\0';
    return copy;
}
} // namespace

std::unique_ptr<char[]> NewUtf8String(const QString& text)
{
    return nulTerminated(text.toUtf8());
}

std::unique_ptr<char[]> NewAsciiString(const QString& text)
{
    return nulTerminated(text.toLatin1());   // toLatin1 puts '?' for characters above 255
}

QString FormatByteSize(qint64 count, const C_RJDisplayLabels& labels)
{
    const auto n = static_cast<quint64>(count);
    double value;
    const QString* unit;
    if (n > 1000000000ULL) {
        value = static_cast<double>(n) / 1073741824.0;
        unit = &labels.gigaUnit;
    } else if (n > 1000000ULL) {
        value = static_cast<double>(n) / 1048576.0;
        unit = &labels.megaUnit;
    } else if (n > 1000ULL) {
        value = static_cast<double>(n) / 1024.0;
        unit = &labels.kiloUnit;
    } else {
        return QString::number(n) + QLatin1Char(' ') + labels.byteUnit;
    }
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3g", value);
    return QString::fromLatin1(figure) + QLatin1Char(' ') + *unit;
}

QString FormatByteSizePair(qint64 first, qint64 second, const C_RJDisplayLabels& labels)
{
    return FormatByteSize(first, labels) + QStringLiteral(" / ") + FormatByteSize(second, labels);
}
