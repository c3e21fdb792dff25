#pragma once

#include <QString>

// True when a scheduled backup with retry on was missed between the last
// backup ("dd/MM/yy HH:mm", a 20yy year) and now (the service's
// "dd-MM-yyyy HH:mm:ss"), looking back at most 7 days before today.
// schedule: seven "HHmm" or "n" entries for Monday to Sunday; retry: seven
// "1" or "0". An unreadable last backup counts as 7 days ago; an unreadable
// now, or lists without seven entries, never call for a catch-up.
bool CatchUpDue(const QString& lastBackup, const QString& systemDate, const QString& schedule,
                const QString& retry);
