/*
 * Worker threads claim item indexes in rising order, prepare the items and put the results into
 * m_ready, where Take collects them by index. m_mutex guards the counters and m_ready, and
 * m_changed wakes whoever waits on them. m_pending rises by a reservation, settles at the prepared
 * size and falls with Release, which lets further items start. The order of calls is Start, Take
 * for 0, 1, 2 and so on, then Stop.
 */
#include "core/PreparePool.h"

#include "app/SystemInfo.h"
#include "base/Log.h"
#include "data/Data.h"

#include <QThread>

C_RJPreparePool::~C_RJPreparePool()
{
    Stop();
}

int C_RJPreparePool::WorkerCount(int cap)
{
    // Never below 1, whatever the system reports; with 8 cores a cap of 3 gives 3 and a cap of 0
    // gives 8.
    const int ideal = qMax(1, QThread::idealThreadCount());
    return cap > 0 ? qMin(ideal, cap) : ideal;
}

void C_RJPreparePool::Start(int workers, quint32 count, SourceAt source, const QString& backupFolder,
                            const QString& key1, const QString& key2)
{
    // Called before the lock is taken, as Stop locks m_mutex itself, and joins the threads of an
    // earlier run.
    Stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_source = std::move(source);
    m_folder = backupFolder;
    m_count = count;
    m_next = m_wanted = 0;
    m_pending = 0;
    m_cancelled = false;
    m_ready.clear();
    for (int k = 0; k < qMax(1, workers); ++k) {
        m_preparers.push_back(std::make_unique<C_RJItemPreparer>());
        m_preparers.back()->SetKeys(key1, key2);
    }
    for (const auto& preparer : m_preparers)
        m_threads.emplace_back([this, p = preparer.get()] { Work(*p); });
}

bool C_RJPreparePool::CanStart() const
{
    // With item 10 wanted, items up to 4105 may start while less than 64 MiB is pending.
    if (m_cancelled || m_next >= m_count)
        return false;
    // The item the sender waits for always starts, so the run moves on
    // whatever is held.
    return m_next == m_wanted || (m_next < m_wanted + kAheadItems && m_pending < kAheadBytes);
}

bool C_RJPreparePool::Reserve(qint64 size)
{
    // Two copies, since a file and the one made from it lie on the disk together: a 3 MB item
    // reserves 6 MB.
    const quint64 room = 2 * quint64(qMax<qint64>(0, size));
    std::lock_guard<std::mutex> lock(m_mutex);
    const quint64 free = quint64(GetDiskFreeBytes(m_folder));
    if (free <= room + quint64(m_pending))
        return false;
    m_pending += qint64(room);
    return true;
}

void C_RJPreparePool::Work(C_RJItemPreparer& preparer)
{
    for (;;) {
        quint32 i;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_cancelled || m_next >= m_count || CanStart(); });
            if (m_cancelled || m_next >= m_count)
                return;
            i = m_next++;
        }
        std::unique_ptr<I_RJData> item;
        {
            std::lock_guard<std::mutex> lock(m_sourceMutex);
            item = m_source(i);
        }
        S_RJPreparedItem result;
        bool finished = true;
        // A null item still gets its entry, with `exists` false, or Take would wait for it
        // forever.
        if (item) {
            result.exists = true;
            result.name = item->GetName();
            result.size = item->GetSize();
            result.changed = item->IsChanged();
            result.alone = result.size >= C_RJItemPreparer::kAloneSize;
            if (!Reserve(result.size)) {
                result.diskFull = true;
                result.key = item->Describe(nullptr);
                LogText(1, QStringLiteral("-Error-C_RJActionBackup::backup_execute() > Espace disque insuffisant pour ") +
                               result.name);
            } else {
                std::unique_lock<std::mutex> mail(m_mailMutex, std::defer_lock);
                if (item->GetType() != kDataFile)
                    mail.lock();
                // Prepare overwrites result.size, and the reservation must be given back with the
                // size it was made for.
                const qint64 reserved = result.size;
                finished = preparer.Prepare(*item, i, m_folder, result);
                std::lock_guard<std::mutex> lock(m_mutex);
                // A 3 MB item prepared to 2 MB changes the sum by 2 - 6 = -4, which leaves its 2
                // MB pending until Release.
                m_pending += result.preparedSize - 2 * qMax<qint64>(0, reserved);
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!finished)
            return;   // cancelled: its files are gone
        m_ready.emplace(i, std::move(result));
        m_changed.notify_all();
    }
}

bool C_RJPreparePool::Take(quint32 i, S_RJPreparedItem& out)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Lets this item start even when the limits are reached.
    m_wanted = i;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_cancelled || m_ready.count(i) > 0; });
    if (m_cancelled)
        return false;
    const auto it = m_ready.find(i);
    out = std::move(it->second);
    m_ready.erase(it);
    m_wanted = i + 1;
    m_changed.notify_all();
    return true;
}

void C_RJPreparePool::Release(qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending -= bytes;
    m_changed.notify_all();
}

void C_RJPreparePool::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    for (const auto& preparer : m_preparers)
        preparer->Cancel();
    m_changed.notify_all();
}

void C_RJPreparePool::Stop()
{
    Cancel();
    // Joined without the lock, which the threads need to finish.
    for (std::thread& thread : m_threads)
        thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.clear();
    m_preparers.clear();
    m_ready.clear();
}
