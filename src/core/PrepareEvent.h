#pragma once

#include <QtGlobal>

// What the GUI is shown while an item is prepared on another thread: kept
// with the item so that the run shows it when the item's turn comes, in item
// order.
struct S_RJPrepareEvent {
    enum class E_Kind { Step, Upload, Progress };
    E_Kind kind;
    quint32 id;       // the step, or the progress command's id
    quint64 first;    // progress: done; upload: compressed
    quint64 second;   // progress: total; upload: alone
};
