#pragma once

#include "base/DisplayLabels.h"

#include <QDateTime>

#include <functional>

class C_RJConfigFile;

// What the engine (scheduler, actions, core settings) asks of the core module
// above it. The core module registers itself when it is created and clears
// the registration when it goes; callers do nothing without one.
class I_RJCoreState {
public:
    virtual ~I_RJCoreState() = default;

    virtual C_RJConfigFile& GetConfig() = 0;
    // True when the GUI runs in this process (in-process link).
    virtual bool IsInProcess() const = 0;
    // True when the settings hold the account and its keys and the user's and
    // the service's certificate files all exist; otherwise the program is
    // provisioned as at its first start.
    virtual bool IsUserInstalled() const = 0;
    // Runs the update check now on the caller's thread.
    virtual void CheckUpdateNow() = 0;

    // Invalid when no backup is planned.
    virtual QDateTime NextBackupTime() const = 0;
    // Reads and changes a planned next-backup time in one step; false, without
    // calling `change`, when none is planned. `change` must not call out of the core.
    virtual bool ChangeNextBackup(const std::function<void(QDateTime& next)>& change) = 0;
    // Sets the next-backup time from "cron_config" (minutes from now), unless
    // the planned one has come and is still owed (C_RJPlannedBackup).
    virtual void ComputeNextBackup() = 0;
    // A backup has started now: a planned time that has come is served.
    virtual void BackupStarted() = 0;
    // True when a planned time has come and no backup has started for it;
    // missed: and its scheduled minute has passed.
    virtual bool IsBackupOwed() const = 0;
    virtual bool IsBackupMissed() const = 0;

    virtual C_RJDisplayLabels GetDisplayLabels() const = 0;
    virtual void SetDisplayLabels(const C_RJDisplayLabels& labels) = 0;

    // Hands a downloaded update to the installer; quits the program once the
    // installer runs, otherwise keeps running and logs.
    virtual void RunUpdateInstaller(bool withGui) = 0;
};

// The registered core module (not owned); null while none exists.
I_RJCoreState* GetCoreState();
void SetCoreState(I_RJCoreState* state);

// The next-backup time from the settings; nothing without the core module.
void ComputeNextBackup();
