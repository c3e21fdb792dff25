#include "Schedule.h"

#include "Files.h"

#include <QByteArray>

#include <algorithm>
#include <optional>
#include <vector>

namespace svc {

namespace {

constexpr int kDays = 7;
// The client starts a scheduled backup at one of its checks (every 50 s)
// within the minute before the time it plans, and it plans the time a minute
// short of the scheduled one (see below): a start covers the scheduled times
// of the two minutes after it.
constexpr qint64 kEarlyStartSecs = 120;

std::string StartFile(const Account& account)
{
    return account.folder + "scheduled_start";
}

std::vector<std::string> SplitEntries(const std::string& text)
{
    std::vector<std::string> entries(1);
    for (char c : text) {
        if (c == ',')
            entries.emplace_back();
        else
            entries.back() += c;
    }
    return entries;
}

// "hhmm" from 0000 to 2359; anything else plans no backup that day.
std::optional<QTime> EntryTime(const std::string& entry)
{
    if (entry.size() != 4 || !std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int hours = std::stoi(entry.substr(0, 2));
    const int minutes = std::stoi(entry.substr(2, 2));
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return QTime(hours, minutes);
}

// The time of the last scheduled start, UTC; invalid when none was noted.
QDateTime LastScheduledStart(const Account& account)
{
    std::string text;
    if (!ReadFile(StartFile(account), text))
        return {};
    bool ok = false;
    const qint64 seconds = QByteArray::fromStdString(text).trimmed().toLongLong(&ok);
    return ok ? QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC) : QDateTime();
}

} // namespace

QDateTime ClientClock(const QDateTime& utc, int gmtBias)
{
    const QDateTime at = utc.toUTC();
    const QTime time = at.time();
    return QDateTime(at.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC)
        .addSecs(-qint64(gmtBias) * 60);
}

std::string CronConfig(const Account& account, const std::string& schedule, const QDateTime& utcNow, int gmtBias)
{
    const std::vector<std::string> entries = SplitEntries(schedule);
    if (entries.size() != kDays)
        return {};
    const QDateTime now = ClientClock(utcNow, gmtBias);
    QDateTime after = now;
    const QDateTime started = LastScheduledStart(account);
    if (started.isValid())
        after = std::max(after, ClientClock(started, gmtBias).addSecs(kEarlyStartSecs));
    // Today's time when it is still ahead, else the next day's; a week on at most.
    for (int k = 0; k <= kDays; ++k) {
        const QDate day = after.date().addDays(k);
        const std::optional<QTime> time = EntryTime(entries[size_t(day.dayOfWeek() - 1)]);
        if (!time)
            continue;
        const QDateTime at(day, *time, Qt::UTC);
        if (at <= after)
            continue;
        // The whole minutes short of the time: the client plans the backup
        // that many minutes from its now and shows the planned time plus one
        // minute, which is then the scheduled minute.
        return std::to_string((now.secsTo(at) - 1) / 60);
    }
    return {};
}

bool NoteScheduledStart(const Account& account, const QDateTime& utcNow)
{
    return WriteFileAtomic(StartFile(account), std::to_string(utcNow.toSecsSinceEpoch()) + "\n");
}

} // namespace svc
