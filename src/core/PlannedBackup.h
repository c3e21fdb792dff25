#pragma once

#include <QDateTime>
#include <QMutex>

#include <functional>

// The next scheduled backup: the time planned for it, and whether a backup
// has started for it. A planned time that has come (the waiting action would
// start its backup by now) is owed until a backup starts: the service's later
// plans do not replace it, so that a time that passed while another action
// held backups back is still served once that action ends. Any thread; the
// mutex is a leaf lock.
class C_RJPlannedBackup {
public:
    // Invalid when no backup is planned.
    QDateTime Time() const;
    // A fresh plan, nothing served yet.
    void Set(const QDateTime& time);
    // Reads and changes the planned time in one step, under the lock; false,
    // without calling `change`, when none is planned.
    bool Change(const std::function<void(QDateTime& time)>& change);
    // The service's next time at `now`; an owed time stays.
    void Plan(const QDateTime& next, const QDateTime& now);
    // A backup started at `now`: a planned time that has come is served.
    void BackupStarted(const QDateTime& now);
    // True when a planned time has come and no backup has started for it.
    bool IsOwed(const QDateTime& now) const;
    // True when it is owed and its scheduled minute has passed for the
    // service too, so that a backup started now cannot be planned again.
    bool IsMissed(const QDateTime& now) const;

private:
    // Under the lock: nothing served the planned time, and `now` lies more
    // than `pastSeconds` after it (a negative number: before it).
    bool IsOwedFor(const QDateTime& now, qint64 pastSeconds) const;

    mutable QMutex m_mutex;
    QDateTime m_time;
    bool m_served = false;
};
