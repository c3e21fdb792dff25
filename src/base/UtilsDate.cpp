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
