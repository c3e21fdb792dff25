#pragma once

#include "core/Action.h"
#include "core/CoreParts.h"

#include <atomic>
#include <memory>

// The core's side of the program update: owns the update checker, decides
// whether an update may start now (no backup, restore or deletion running)
// and tells the GUI how it went. Created by the core module, never
// dispatched; its checker runs on its own thread or on the caller's.
class C_RJActionUpdate : public C_RJAction, public I_RJUpdateAction {
public:
    C_RJActionUpdate();
    // A checker whose thread does not stop is left alive: the process is ending.
    ~C_RJActionUpdate() override;

    I_RJAction* Clone() override { return new C_RJActionUpdate; }

    void InitChecker() override;
    void SetAutoUpdate(bool on, int minutes) override;
    void CheckNow() override;

    // The checker's callbacks.
    void UpdateBegin(bool& proceed);
    void UpdateEnd(bool updated, bool& flag);
    // The installer program rolled the last update back: told as a failed update.
    void InstallFailed();

protected:
    int Action() override;

private:
    class Checker;

    std::unique_ptr<Checker> m_checker;
    std::atomic<bool> m_allowed{false};     // set when an update was let through
};
