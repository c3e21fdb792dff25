#pragma once

#include "core/CoreParts.h"
#include "core/Scheduler.h"

// The core without its engine (no scheduler, dispatcher, update checker or
// registered actions): the caller runs the actions itself.
class NoEngineParts : public I_RJCoreParts {
public:
    I_RJUpdateAction* NewUpdateAction() override { return nullptr; }
    I_RJScheduler* Scheduler() override { return nullptr; }
    I_RJDispatch* NewDispatch() override { return nullptr; }
    void FillRunTables(I_RJScheduler*) override {}
    I_RJAction* NewPrototype(quint32) override { return nullptr; }
    bool InstallUpdate(const QString&, const QString&) override { return false; }
};

// The GUI's end as the actions see it, with nothing behind it: takes every
// command and does nothing. Tests override what they record.
class SchedulerStub : public I_RJScheduler {
public:
    bool SendCommand(I_RJCommand*) override { return true; }
    void ConnectionReceive(const quint8*, quint32) override {}
    void ConnectionEvent(E_RJConnectState) override {}
    void ActionFinished(quint32) override {}
    bool Init(I_RJConnect*, I_RJDispatch*) override { return true; }
    void Start() override {}
    bool Shut() override { return true; }
    bool IsRunning(quint32) override { return false; }
};
