#pragma once

#include <QString>

// The bounds of one restore of chosen items; one runs at a time. While it
// runs, the mail clients' checks of what a folder already holds look at the
// folder as it was before the run, through lists kept as working files of
// the run until it ends.
class C_RJRestoreRun {
public:
    C_RJRestoreRun();
    // Removes the run's working files.
    ~C_RJRestoreRun();
    C_RJRestoreRun(const C_RJRestoreRun&) = delete;
    C_RJRestoreRun& operator=(const C_RJRestoreRun&) = delete;

    // The running restore's number; 0 while none runs.
    static quint64 Current();
    // Notes `path` (and its index, path + ".idx") as a working file of the
    // run `run`, removed when it ends; false, nothing noted, when `run` is not
    // the one running.
    static bool Keep(quint64 run, const QString& path);
};
