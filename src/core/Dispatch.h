#pragma once

#include <QMutex>
#include <QtGlobal>

#include <memory>
#include <vector>

class I_RJAction;
class I_RJCommand;
class I_RJScheduler;

// Starts the work of a command: one registered prototype action per command
// id, cloned and started for each command the scheduler lets through.
class I_RJDispatch {
public:
    virtual bool SetOwner(I_RJScheduler* owner) = 0;
    // Takes the prototype; id 0 is refused.
    virtual void RegisterAction(quint32 id, I_RJAction* prototype) = 0;
    // The started clone's action id; 0 when no action is registered for the id.
    virtual quint32 Dispatch(I_RJCommand* command) = 0;
    virtual void CancelAction(quint32 actionId, qint32 code) = 0;
    virtual void ActionEnded(quint32 actionId) = 0;
    virtual ~I_RJDispatch() = default;
    // Deletes the prototypes; running actions are left alone.
    virtual bool Clear() = 0;
    // Asks a running action to report its state to the GUI again.
    virtual void Refresh(quint32 actionId) = 0;
    // Waits up to realMs (wall time) for the started actions' threads; the
    // ids of those still running then.
    virtual std::vector<quint32> WaitForActions(int realMs) = 0;
};

class C_RJDispatch : public I_RJDispatch {
public:
    C_RJDispatch();
    ~C_RJDispatch() override;
    C_RJDispatch(const C_RJDispatch&) = delete;
    C_RJDispatch& operator=(const C_RJDispatch&) = delete;

    bool SetOwner(I_RJScheduler* owner) override;
    // Called once per id at start, on the main thread: takes no lock.
    void RegisterAction(quint32 id, I_RJAction* prototype) override;
    quint32 Dispatch(I_RJCommand* command) override;
    void CancelAction(quint32 actionId, qint32 code) override;
    void ActionEnded(quint32 actionId) override;
    bool Clear() override;
    void Refresh(quint32 actionId) override;
    std::vector<quint32> WaitForActions(int realMs) override;

private:
    I_RJAction* RunningAction(quint32 actionId) const;

    std::vector<quint32> m_ids;
    std::vector<std::unique_ptr<I_RJAction>> m_prototypes;   // parallel to m_ids
    std::vector<std::unique_ptr<I_RJAction>> m_running;      // started clones, until they end
    I_RJScheduler* m_owner = nullptr;
    QMutex m_mutex;
};
