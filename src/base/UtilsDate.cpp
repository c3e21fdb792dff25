#include "base/Utils.h"

#include "platform/Clock.h"

#include <QFileInfo>
#include <QTime>

QString CurrentTimeText()
{
    return plat::Now().toString(QStringLiteral("hh:mm:ss"));
}

QString CurrentDateTimeText()
{
    return FormatDateTimeIso(plat::Now());
}

QString FormatDateTimeIso(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FormatDateTimeShort(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd/MM/yy HH:mm"));
}

QDateTime ParseDateTimeIso(const QString& text)
{
    // Qt's format parser converts to UTC several times per text, each
    // conversion reading the zone file: listings of many dates read the plain
    // form by hand and leave the rest (and the hours a clock change skips) to it.
    static const char kPattern[] = "dddd-dd-dd dd:dd:dd";
    constexpr qsizetype kLength = sizeof(kPattern) - 1;
    const auto fallback = [&text] { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")); };
    if (text.size() != kLength)
        return fallback();
    for (qsizetype k = 0; k < kLength; ++k) {
        const char16_t c = text[k].unicode();
        if (kPattern[k] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(kPattern[k]))
            return fallback();
    }
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int k = from; k < from + length; ++k)
            value = value * 10 + (text[k].unicode() - u'0');
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    const QDateTime when(date, time);
    if (!when.isValid() || when.date() != date || when.time() != time)
        return fallback();
    return when;
}

C_RJStopwatch::C_RJStopwatch()
    : m_startMs(plat::MonotonicMs())
{
}

qint64 C_RJStopwatch::ElapsedMs() const
{
    return plat::MonotonicMs() - m_startMs;
}

C_RJStopwatch StartStopwatch()
{
    return C_RJStopwatch();
}

QString SecondsToTimeText(const C_RJStopwatch& watch)
{
    const qint64 dayMs = 24LL * 3600 * 1000;
    const auto ms = static_cast<int>(((watch.ElapsedMs() % dayMs) + dayMs) % dayMs);
    return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("hh:mm:ss"));
}

int GetGmtBias()
{
    return -plat::Now().offsetFromUtc() / 60;
}

bool FileDate(const QString& path, QString& text)
{
    const QFileInfo info(path);
    text = info.exists() ? info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    return text.size() == 19;
}
