#pragma once

#include "core/ItemPreparer.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class I_RJData;

// Prepares the items of a run on several threads ahead of the thread that
// sends them, which takes item after item in order. At most kAheadItems
// items and kAheadBytes bytes wait prepared and not yet sent; the free-space
// check of each item counts those bytes and the room of the items still being
// prepared. Mail items are prepared one at a time: their mail clients' stores
// are not shared between threads.
class C_RJPreparePool {
public:
    using Source = std::function<std::unique_ptr<I_RJData>()>;
    using SourceAt = std::function<std::unique_ptr<I_RJData>(quint32)>;

    // Sixteen packages' worth of small items: the threads prepare the
    // packages to come while the sender packs and uploads one, and go on past
    // a large item that takes long to compress instead of stopping behind it.
    // The bytes bound the disk (items sent alone) and the memory (items of a
    // package, which wait there).
    static constexpr quint32 kAheadItems = 4096;
    static constexpr qint64 kAheadBytes = 64 << 20;

    ~C_RJPreparePool();

    // Starts `workers` threads over items 0 to count - 1 of `source` (called
    // under a lock), prepared into `backupFolder`.
    void Start(int workers, quint32 count, SourceAt source, const QString& backupFolder, const QString& key1,
               const QString& key2);
    // Waits for item i, the next one in order; false when the pool was cancelled.
    bool Take(quint32 i, S_RJPreparedItem& out);
    // Bytes taken out have left the disk (sent, or gone with their package).
    void Release(qint64 bytes);
    // From any thread: stops every preparation at its next check.
    void Cancel();
    // Cancels and waits for the threads (the run's thread).
    void Stop();

    // The threads a run uses: one per core, at most `cap` when it is above 0.
    static int WorkerCount(int cap);

private:
    void Work(C_RJItemPreparer& preparer);
    bool CanStart() const;   // under m_mutex
    // Reserves room for preparing an item of `size` bytes; false when the disk lacks it.
    bool Reserve(qint64 size);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::mutex m_sourceMutex;
    std::mutex m_mailMutex;
    std::vector<std::unique_ptr<C_RJItemPreparer>> m_preparers;
    std::vector<std::thread> m_threads;
    std::map<quint32, S_RJPreparedItem> m_ready;
    SourceAt m_source;
    QString m_folder;
    quint32 m_count = 0;
    quint32 m_next = 0;       // the next item a thread starts
    quint32 m_wanted = 0;     // the item the sending thread waits for or takes next
    qint64 m_pending = 0;     // bytes prepared and not yet sent, and room held by preparations
    bool m_cancelled = false;
};
