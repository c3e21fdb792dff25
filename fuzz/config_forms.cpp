// The configuration forms' reading of the service's values: numversions,
// cron_schedule, cron_shutdown, cron_retry, rapport and tmp_path, one a line.
// Nothing crashes; the planning lists have seven entries or none; what the
// grid writes back reads again as seven entries per list.
#include "gui/pages/ConfigValues.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

QString Value(const QStringList& lines, int index)
{
    return index < lines.size() ? lines.at(index) : QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(QLatin1Char('\n'));

    if (const std::optional<int> count = ReadVersionCount(Value(lines, 0)))
        Check(*count >= 1 && *count <= 10);

    const auto schedule = ReadSchedule(Value(lines, 1));
    const auto shutdown = ReadDayFlags(Value(lines, 2));
    const auto retry = ReadDayFlags(Value(lines, 3));
    if (schedule) {
        for (const S_RJPlanningDay& day : *schedule)
            Check(!day.time || (day.on && day.time->isValid()));
    }

    // The grid as Refresh leaves it, then what GetSettings writes of it.
    std::array<bool, kPlanningDays> days{};
    std::array<QTime, kPlanningDays> times{};
    times.fill(QTime(0, 0));
    for (std::size_t d = 0; schedule && d < days.size(); ++d) {
        days[d] = (*schedule)[d].on;
        if ((*schedule)[d].time)
            times[d] = *(*schedule)[d].time;
    }
    const QString written = PlanningSettingsText(days, times, shutdown.value_or(std::array<bool, kPlanningDays>{}),
                                                 retry.value_or(std::array<bool, kPlanningDays>{}));
    const QStringList parts = written.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    Check(parts.size() == 3);
    const auto reread = ReadSchedule(parts.at(0).section(QLatin1Char('='), 1));
    Check(reread.has_value());
    for (std::size_t d = 0; d < days.size(); ++d) {
        Check((*reread)[d].on == days[d]);
        Check(!days[d] || (*reread)[d].time == times[d]);
    }
    const auto rereadShutdown = ReadDayFlags(parts.at(1).section(QLatin1Char('='), 1));
    const auto rereadRetry = ReadDayFlags(parts.at(2).section(QLatin1Char('='), 1));
    Check(rereadShutdown.has_value() && rereadRetry.has_value());
    if (shutdown)
        Check(*rereadShutdown == *shutdown);
    if (retry)
        Check(*rereadRetry == *retry);

    (void)ReadReports(Value(lines, 4));

    const QString stored = Value(lines, 5);
    const QString shown = TempFolderShown(stored);
    Check(stored.startsWith(shown));
    Check(shown == stored || stored == shown + QStringLiteral("Tmp/"));
    return 0;
}
