#include "core/PlannedBackup.h"

#include "core/CatchUp.h"

namespace {

// The waiting action starts the backup once its planned time is less than an
// early start ahead.
constexpr qint64 kComeSeconds = -kEarlyStartSeconds;
// The scheduled minute lies up to a minute after the planned time, and the
// update check may have moved the planned time one early start earlier.
constexpr qint64 kMissedSeconds = 60 + kEarlyStartSeconds;

} // namespace

QDateTime C_RJPlannedBackup::Time() const
{
    QMutexLocker lock(&m_mutex);
    return m_time;
}

void C_RJPlannedBackup::Set(const QDateTime& time)
{
    QMutexLocker lock(&m_mutex);
    m_time = time;
    m_served = false;
}

bool C_RJPlannedBackup::Change(const std::function<void(QDateTime& time)>& change)
{
    QMutexLocker lock(&m_mutex);
    if (!m_time.isValid())
        return false;
    change(m_time);
    return true;
}

void C_RJPlannedBackup::Plan(const QDateTime& next, const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    if (IsOwedFor(now, kComeSeconds))
        return;
    m_time = next;
    m_served = false;
}

void C_RJPlannedBackup::BackupStarted(const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    if (IsOwedFor(now, kComeSeconds))
        m_served = true;
}

bool C_RJPlannedBackup::IsOwed(const QDateTime& now) const
{
    QMutexLocker lock(&m_mutex);
    return IsOwedFor(now, kComeSeconds);
}

bool C_RJPlannedBackup::IsMissed(const QDateTime& now) const
{
    QMutexLocker lock(&m_mutex);
    return IsOwedFor(now, kMissedSeconds);
}

bool C_RJPlannedBackup::IsOwedFor(const QDateTime& now, qint64 pastSeconds) const
{
    return !m_served && m_time.isValid() && m_time.secsTo(now) > pastSeconds;
}
