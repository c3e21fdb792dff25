#pragma once

#include <QString>
#include <QtGlobal>

// The waiting action starts the scheduled backup once its planned time is
// less than this ahead, and moves that time as much earlier when it starts
// it and before the update check half an hour ahead.
constexpr qint64 kEarlyStartSeconds = 60;

// A backup that ended this long before a scheduled time, or later, served
// that time. The planned time lies up to a minute short of the scheduled one
// (the service counts whole minutes to it); the update check moves it one
// early start earlier, and the start comes up to one early start before it.
constexpr qint64 kServedWindowSeconds = 60 + 2 * kEarlyStartSeconds;

// True when a scheduled backup with retry on was missed between the last
// backup ("dd/MM/yy HH:mm", a 20yy year) and now (the service's
// "dd-MM-yyyy HH:mm:ss"), looking back at most 7 days before today. A time
// of the current minute is not missed yet.
// schedule: seven "HHmm" or "n" entries for Monday to Sunday, where an entry
// that is not a time plans nothing; retry: seven "1" or "0". An unreadable
// last backup counts as 7 days ago; an unreadable now, or lists without seven
// entries, never call for a catch-up.
bool CatchUpDue(const QString& lastBackup, const QString& systemDate, const QString& schedule,
                const QString& retry);
