#include "core/CatchUp.h"

#include "base/Utils.h"

#include <QDateTime>
#include <QStringList>

namespace {

constexpr int kDaysInWeek = 7;
constexpr qint64 kMaxDaysBack = 7;

// "yy" reads as 19yy: the text always meant 20yy.
QDateTime ReadLastBackup(const QString& text)
{
    const QDateTime read = QDateTime::fromString(text, QStringLiteral("dd/MM/yy HH:mm"));
    return read.isValid() ? read.addYears(100) : QDateTime();
}

} // namespace

bool CatchUpDue(const QString& lastBackup, const QString& systemDate, const QString& schedule,
                const QString& retry)
{
    const QDateTime last = ReadLastBackup(lastBackup);
    const QDateTime now = QDateTime::fromString(systemDate, QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    const QStringList times = SplitEscaped(schedule, QLatin1Char(','));
    const QStringList retries = SplitEscaped(retry, QLatin1Char(','));
    if (times.size() != kDaysInWeek || retries.size() != kDaysInWeek || !now.isValid())
        return false;
    qint64 days = last.isValid() ? last.date().daysTo(now.date()) : kMaxDaysBack;
    if (days < 0)
        return false;
    days = qMin(days, kMaxDaysBack);

    const QString nowTime = now.toString(QStringLiteral("HHmm"));
    const QString lastTime = last.toString(QStringLiteral("HHmm"));
    int d = now.date().dayOfWeek() - 1;
    // From today back to the day of the last backup; times compare as texts.
    for (qint64 i = 0; i <= days; ++i, d = (d + kDaysInWeek - 1) % kDaysInWeek) {
        const QString& at = times[d];
        if (at == QLatin1String("n") || retries[d] != QLatin1String("1"))
            continue;
        if (i == 0) {
            if (at < nowTime && (days > 0 || at > lastTime))
                return true;
        } else if (i < days || at > lastTime) {
            return true;
        }
    }
    return false;
}
