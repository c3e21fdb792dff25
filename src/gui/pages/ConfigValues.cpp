/*
 * Turns the text of stored settings into typed values for the configuration forms, and builds
 * settings text from form states. The list readers split at commas and answer a wrong number of
 * entries with nullopt, so a form can tell unusable text from a real value. The functions keep no
 * state between calls and can run in any order.
 */
#include "gui/pages/ConfigValues.h"

#include "base/Utils.h"

#include <QStringList>

namespace {

const QString kTmpSuffix = QStringLiteral("Tmp/");

// The fixed count lets both callers index entries 0 to 6 without further checks.
std::optional<QStringList> SevenEntries(const QString& value)
{
    QStringList entries = SplitEscaped(value, QLatin1Char(','));
    if (entries.size() != kPlanningDays)
        return std::nullopt;
    return entries;
}

} // namespace

std::optional<int> ReadVersionCount(const QString& value)
{
    if (!IsInteger(value))
        return std::nullopt;
    const qint64 count = StringToInt64(value);
    // The range is tested on the 64-bit number, so the cast to int cannot lose digits.
    if (count < 1 || count > 10)
        return std::nullopt;
    return int(count);
}

std::optional<std::array<bool, kPlanningDays>> ReadDayFlags(const QString& value)
{
    const std::optional<QStringList> entries = SevenEntries(value);
    if (!entries)
        return std::nullopt;
    std::array<bool, kPlanningDays> flags{};
    for (int d = 0; d < kPlanningDays; ++d)
        flags[std::size_t(d)] = entries->at(d) == QLatin1String("1");
    return flags;
}

std::optional<std::array<S_RJPlanningDay, kPlanningDays>> ReadSchedule(const QString& value)
{
    const std::optional<QStringList> entries = SevenEntries(value);
    if (!entries)
        return std::nullopt;
    std::array<S_RJPlanningDay, kPlanningDays> days{};
    for (int d = 0; d < kPlanningDays; ++d) {
        const QString& entry = entries->at(d);
        S_RJPlanningDay& day = days[std::size_t(d)];
        // Only "n" switches a day off. "2130" gives a backup day at 21:30, while "2560" or an
        // empty entry gives a backup day with no time, because QTime rejects it.
        day.on = entry != QLatin1String("n");
        if (!day.on)
            continue;
        const QTime time = QTime::fromString(entry, QStringLiteral("hhmm"));
        if (time.isValid())
            day.time = time;
    }
    return days;
}

QString PlanningSettingsText(const std::array<bool, kPlanningDays>& days,
                             const std::array<QTime, kPlanningDays>& times,
                             const std::array<bool, kPlanningDays>& shutdown,
                             const std::array<bool, kPlanningDays>& retry)
{
    QString schedule = QStringLiteral("&cron_schedule=");
    QString shutdownText = QStringLiteral("&cron_shutdown=");
    QString retryText = QStringLiteral("&cron_retry=");
    for (int d = 0; d < kPlanningDays; ++d) {
        const std::size_t i = std::size_t(d);
        schedule += days[i] ? times[i].toString(QStringLiteral("hhmm")) : QStringLiteral("n");
        retryText += BoolToString(retry[i]);
        shutdownText += BoolToString(shutdown[i]);
        // No comma follows the last day, so Monday alone at 21:30 gives
        // "&cron_schedule=2130,n,n,n,n,n,n", which is seven entries again.
        if (d < kPlanningDays - 1) {
            schedule += QLatin1Char(',');
            retryText += QLatin1Char(',');
            shutdownText += QLatin1Char(',');
        }
    }
    return schedule + shutdownText + retryText;
}

std::optional<S_RJReportFlags> ReadReports(const QString& value)
{
    const QStringList entries = SplitEscaped(value, QLatin1Char(','));
    // Entries 0 and 3 must be present but are not read.
    if (entries.size() != 4)
        return std::nullopt;
    return S_RJReportFlags{StringToBool(entries.at(1)), StringToBool(entries.at(2))};
}

QString TempFolderShown(const QString& value)
{
    // The size test keeps a bare "Tmp/" whole, since cutting it would leave an empty path;
    // "/data/Tmp/" becomes "/data/".
    if (value.size() >= kTmpSuffix.size() + 1 && value.endsWith(kTmpSuffix))
        return value.left(value.size() - kTmpSuffix.size());
    return value;
}

QString ProxySettingsText(bool use, const QString& host, const QString& port, const QString& user,
                          const QString& password)
{
    const QString separator = QStringLiteral(" ,");
    return BoolToString(use) + QLatin1Char(',') + host + separator + port + separator + user + separator + password;
}
