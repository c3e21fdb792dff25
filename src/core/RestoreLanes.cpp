/*
 * Lanes fetch queued entries side by side, each with a restore worker of its own, while the caller
 * adds entries and waits for them one by one. Only pointers are queued, so an entry must stay in
 * place until its Wait returns. A lane fills `fetched` and `shown` without the lock and then sets
 * `done` under it, so those fields are to be read only after Wait. Cancel settles the entries
 * still queued; Stop also ends the threads.
 */
#include "core/RestoreLanes.h"

#include "base/Command.h"
#include "core/RestoreProgress.h"
#include "data/Data.h"

// A restore worker whose steps and progress go into the entry it fetches.
class C_RJRestoreLanes::C_Lane : public I_RJCommandReceive {
public:
    C_Lane()
        : m_worker(false)   // items of the old record version are restored on the run's thread
    {
        // The worker calls back through this pointer and the one in the lambda, so a lane must not
        // move; m_lanes holds it by unique_ptr.
        m_worker.SetReceiver(this);
        m_worker.SetStepSink([this](quint32 step) { Record(S_RJPrepareEvent::E_Kind::Step, step); });
    }
    void Fetch(S_RJRestoreEntry& entry, const QString& root, bool replace)
    {
        m_entry = &entry;
        m_compressed = entry.item->IsCompressible();
        // No percentage yet, so a first one of 0 still counts as a change and is recorded.
        m_percent = -1;
        entry.fetched =
            m_worker.Fetch(entry.reference, entry.check, entry.item.get(), root, replace, entry.version, false);
        m_entry = nullptr;
    }
    void Cancel() { m_worker.Cancel(0); }

    // Progress of the download and the tools; only a change of the
    // percentage the GUI would show is kept.
    void CommandReceive(I_RJCommand* command) override
    {
        quint64 done = 0, total = 0;
        if (!command || command->GetCount() != 2 || !command->GetUInt64(0, done) || !command->GetUInt64(1, total))
            return;
        const int percent = RestorePercent(command->GetId(), m_compressed, done, total);
        if (percent == m_percent)
            return;
        m_percent = percent;
        Record(S_RJPrepareEvent::E_Kind::Progress, command->GetId(), done, total);
    }

private:
    void Record(S_RJPrepareEvent::E_Kind kind, quint32 id, quint64 first = 0, quint64 second = 0)
    {
        if (m_entry)
            m_entry->shown.push_back({kind, id, first, second});
    }

    C_RJActionRestore m_worker;
    S_RJRestoreEntry* m_entry = nullptr;
    bool m_compressed = false;
    int m_percent = -1;
};

C_RJRestoreLanes::C_RJRestoreLanes() = default;

C_RJRestoreLanes::~C_RJRestoreLanes()
{
    Stop();
}

void C_RJRestoreLanes::Start(int lanes, const QString& root, bool replace)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_root = root;
    m_replace = replace;
    for (int k = 0; k < lanes; ++k)
        m_lanes.push_back(std::make_unique<C_Lane>());
    for (const auto& lane : m_lanes)
        m_threads.emplace_back([this, l = lane.get()] { Work(*l); });
}

void C_RJRestoreLanes::Add(S_RJRestoreEntry* entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // No lane will take the entry any more; it is marked done so that its Wait returns.
    if (m_cancelled) {
        entry->done = true;
        return;
    }
    m_queue.push_back(entry);
    m_changed.notify_all();
}

void C_RJRestoreLanes::Work(C_Lane& lane)
{
    for (;;) {
        S_RJRestoreEntry* entry;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_cancelled || !m_queue.empty(); });
            if (m_cancelled)
                return;
            entry = m_queue.front();
            m_queue.pop_front();
        }
        // Runs outside the lock, so that the other lanes can fetch at the same time.
        lane.Fetch(*entry, m_root, m_replace);
        std::lock_guard<std::mutex> lock(m_mutex);
        entry->done = true;
        m_changed.notify_all();
    }
}

void C_RJRestoreLanes::Wait(S_RJRestoreEntry& entry)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return entry.done; });
}

void C_RJRestoreLanes::Cancel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cancelled = true;
    // An entry being fetched has already left the queue; its lane marks it done when Fetch
    // returns.
    for (S_RJRestoreEntry* entry : m_queue)
        entry->done = true;
    m_queue.clear();
    for (const auto& lane : m_lanes)
        lane->Cancel();
    m_changed.notify_all();
}

void C_RJRestoreLanes::Stop()
{
    Cancel();
    // A lane needs m_mutex to mark its last entry done, so joining under the lock could wait
    // forever.
    for (std::thread& thread : m_threads)
        thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.clear();
    m_lanes.clear();
}
