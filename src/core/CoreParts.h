#pragma once

#include <QString>
#include <QtGlobal>

class I_RJAction;
class I_RJDispatch;
class I_RJScheduler;

// The periodic program update check.
class I_RJUpdateAction {
public:
    virtual ~I_RJUpdateAction() = default;
    virtual void InitChecker() = 0;
    virtual void SetAutoUpdate(bool on, int minutes) = 0;
    // Clears the update-allowed flag and runs the check at once, on the
    // caller's thread.
    virtual void CheckNow() = 0;
};

// The engine objects that the core module builds and owns. Each answers null
// (or false) for what the program does not have: the core then leaves that
// object out.
class I_RJCoreParts {
public:
    virtual ~I_RJCoreParts() = default;
    virtual I_RJUpdateAction* NewUpdateAction() = 0;               // owned by the caller
    virtual I_RJScheduler* Scheduler() = 0;                        // the singleton; the core deletes it
    virtual I_RJDispatch* NewDispatch() = 0;                       // owned by the caller
    virtual void FillRunTables(I_RJScheduler* scheduler) = 0;
    virtual I_RJAction* NewPrototype(quint32 commandId) = 0;       // handed to the dispatcher
    // Hands the downloaded update to the installer; true only once the
    // installer program has started.
    virtual bool InstallUpdate(const QString& guiExe, const QString& guiName) = 0;
};

// The production parts.
class C_RJCoreParts : public I_RJCoreParts {
public:
    I_RJUpdateAction* NewUpdateAction() override;
    I_RJScheduler* Scheduler() override;
    I_RJDispatch* NewDispatch() override;
    void FillRunTables(I_RJScheduler* scheduler) override;
    I_RJAction* NewPrototype(quint32 commandId) override;
    bool InstallUpdate(const QString& guiExe, const QString& guiName) override;
};
