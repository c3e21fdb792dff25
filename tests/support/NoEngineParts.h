#pragma once

#include "core/CoreParts.h"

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
