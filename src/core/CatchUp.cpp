#include "core/CatchUp.h"

#include "base/Utils.h"

#include <QDateTime>
#include <QStringList>

namespace {

constexpr int kDaysInWeek = 7;
constexpr qint64 kMaxDaysBack = 7;

// Dates and times are compared as written, in UTC, so that a change of
// daylight saving time moves nothing.
QDateTime Written(const QDateTime& read)
{
    return read.isValid() ? QDateTime(read.date(), read.time(), Qt::UTC) : QDateTime();
}

// "yy" reads as 19yy: the text always meant 20yy.
QDateTime ReadLastBackup(const QString& text)
{
    const QDateTime read = QDateTime::fromString(text, QStringLiteral("dd/MM/yy HH:mm"));
    return Written(read.isValid() ? read.addYears(100) : read);
}

} // namespace

bool CatchUpDue(const QString& lastBackup, const QString& systemDate, const QString& schedule,
                const QString& retry)
{
    const QDateTime last = ReadLastBackup(lastBackup);
    const QDateTime now = Written(QDateTime::fromString(systemDate, QStringLiteral("dd-MM-yyyy HH:mm:ss")));
    const QStringList times = SplitEscaped(schedule, QLatin1Char(','));
    const QStringList retries = SplitEscaped(retry, QLatin1Char(','));
    if (times.size() != kDaysInWeek || retries.size() != kDaysInWeek || !now.isValid())
        return false;
    qint64 days = last.isValid() ? last.date().daysTo(now.date()) : kMaxDaysBack;
    if (days < 0)
        return false;
    days = qMin(days, kMaxDaysBack);

    const QDateTime thisMinute(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC);
    // From today back to the day of the last backup.
    for (qint64 i = 0; i <= days; ++i) {
        const QDate day = now.date().addDays(-i);
        const int d = day.dayOfWeek() - 1;
        const QTime at = QTime::fromString(times[d], QStringLiteral("HHmm"));
        if (!at.isValid() || retries[d] != QLatin1String("1"))
            continue;
        const QDateTime slot(day, at, Qt::UTC);
        const bool served = last.isValid() && last >= slot.addSecs(-kServedWindowSeconds);
        if (slot < thisMinute && !served)
            return true;
    }
    return false;
}
