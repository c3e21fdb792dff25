#pragma once

#include "Accounts.h"

#include <QDateTime>

#include <string>

namespace svc {

// The client's wall clock at `utc`, to the second: the figures of its local
// time, for a client whose "gmt_bias" (the minutes it adds to its local time
// to get UTC: -60 in UTC+1) is `gmtBias`. The time spec stays UTC, so that no
// time zone of this machine moves the figures.
QDateTime ClientClock(const QDateTime& utc, int gmtBias);

// "cron_config" as the service hands it out: the minutes from now to the next
// time of `schedule` (seven entries, Monday to Sunday, each "hhmm" or "n"), in
// the client's local time; "" when the schedule plans nothing. A time counts
// when it lies after now (a time of the current minute that has come is past)
// and after what the last scheduled backup covered (NoteScheduledStart).
std::string CronConfig(const Account& account, const std::string& schedule, const QDateTime& utcNow, int gmtBias);

// A scheduled backup ("type_backup" "10") started at `utcNow`: the scheduled
// times it was started for are not handed out again.
bool NoteScheduledStart(const Account& account, const QDateTime& utcNow);

} // namespace svc
