#pragma once

#include "core/Scheduler.h"

#include <QMutex>
#include <QObject>

#include <map>
#include <memory>
#include <vector>

class C_RJCommand;
class C_RJStartWorker;
class I_RJStartNet;

// The core's scheduler: turns every frame into a command on the main thread,
// applies the run rules (blockers, stops, follow-ups), handles the proxy,
// temporary-folder and install commands itself and hands the rest to the
// dispatcher. One per process.
class C_RJScheduler : public QObject, public I_RJScheduler {
public:
    // Creates the scheduler on first use; null once shutdown has begun.
    static C_RJScheduler* Instance();
    ~C_RJScheduler() override;

    // The run tables; an id gets its (empty) entry the first time it is named.
    void AddBlockers(quint32 id, const std::vector<quint32>& blockers);
    void AddStops(quint32 id, const std::vector<quint32>& stops);
    void AddStop(quint32 id, quint32 stop);
    void AddFollowUp(quint32 id, quint32 followUp);
    // The requests of the start and of the greeting; taken before Start.
    void SetStartNet(std::unique_ptr<I_RJStartNet> net);

    void ConnectionReceive(const quint8* buffer, quint32 size) override;
    void ConnectionEvent(E_RJConnectState state) override;
    bool SendCommand(I_RJCommand* command) override;
    void ActionFinished(quint32 actionId) override;
    bool Init(I_RJConnect* link, I_RJDispatch* dispatch) override;
    void Start() override;
    bool Shut() override;
    bool IsRunning(quint32 id) override;

    // Main thread: applies the run rules to the command and starts its work.
    void ExecCommand(std::unique_ptr<C_RJCommand> command);

    // Longest wait of Shut for the running actions, in clock time.
    static constexpr int SHUT_DEADLINE_MS = 15000;

protected:
    bool event(QEvent* event) override;

private:
    struct S_Rules {
        std::vector<quint32> blockers;
        std::vector<quint32> stops;
        std::vector<quint32> followUps;
    };
    struct S_Running {
        quint32 actionId;
        std::unique_ptr<C_RJCommand> command;
    };

    C_RJScheduler();
    void ExecNew(quint32 id);
    void ApplyProxyText(const C_RJCommand& command);
    void ApplyTmpPath(const C_RJCommand& command);
    // Tells the GUI whether a new temporary folder was stored.
    void AnswerTmpPath(bool saved);
    void RunInstallerWithGui();
    bool IsBlocked(quint32 id);
    void StopFor(quint32 id);
    // The first running action started by an equal command; 0 when none.
    quint32 FindEqual(const C_RJCommand& command);
    quint32 FirstRunning(quint32 id);
    void RecordAction(quint32 actionId, std::unique_ptr<C_RJCommand> command);
    quint32 RemoveAction(quint32 actionId);
    void ServeOwedBackup(quint32 endedId);
    void StartFollowUps(quint32 id);
    void SendGreeting();
    void TellSettingsReset();
    void SendTo(I_RJCommand* command);
    std::vector<std::pair<quint32, qint32>> RunningCodes();

    QMutex m_mutex;                // senders and ended actions; never held while calling back into senders
    I_RJConnect* m_link = nullptr;
    I_RJDispatch* m_dispatch = nullptr;
    QMutex m_runningMutex;         // leaf lock: only around reads and changes of m_running
    std::vector<S_Running> m_running;
    std::map<quint32, S_Rules> m_rules;
    std::unique_ptr<C_RJStartWorker> m_worker;
    bool m_settingsResetTold = false; // main thread only
};
