#pragma once

#include "core/ActionRestore.h"
#include "core/PrepareEvent.h"
#include "data/DataLVFormat.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class I_RJData;

// An entry of the restore list, read ahead of its turn.
struct S_RJRestoreEntry {
    std::unique_ptr<I_RJData> item;   // null: the line is no listing line
    QString name, reference, key;
    S_RJStoredCheck check;
    int version = 0;
    bool inLanes = false;   // fetched by a lane; otherwise restored whole at its turn
    // Written by the lane that fetches it, read once `done` is set.
    S_RJFetched fetched;
    std::vector<S_RJPrepareEvent> shown;   // the fetch's steps and progress
    bool done = false;                     // guarded by the lanes' mutex
};

// Downloads, checks, deciphers and expands the stored items of several
// entries at once, each lane with a restore worker of its own (its own
// connection), in the order the entries are added; a small item is written
// whole beside its place under a temporary name. Putting an item in place is
// left to the run's thread, in list order, so that nothing reaches the
// user's files out of turn or after a cancel. What a fetch would show is
// recorded in its entry.
class C_RJRestoreLanes {
public:
    // Downloads at once, at most: the service's transfers overlap the
    // deciphering and the waits of each request, and deciphering, the
    // largest share of the work, runs on a core per lane.
    static constexpr int kLanes = 8;

    C_RJRestoreLanes();
    ~C_RJRestoreLanes();

    // Starts `lanes` threads restoring under `root` (empty: each item's own place).
    void Start(int lanes, const QString& root, bool replace);
    // The entry stays where it is until Wait has returned and the lanes have stopped.
    void Add(S_RJRestoreEntry* entry);
    // Until the entry's fetch is over (after a cancel it may not have begun).
    void Wait(S_RJRestoreEntry& entry);
    // From any thread: ends the fetches in progress; queued entries never begin.
    void Cancel();
    // Cancels and waits for the threads.
    void Stop();

private:
    class C_Lane;
    void Work(C_Lane& lane);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<S_RJRestoreEntry*> m_queue;
    std::vector<std::unique_ptr<C_Lane>> m_lanes;
    std::vector<std::thread> m_threads;
    QString m_root;
    bool m_replace = false;
    bool m_cancelled = false;
};
