#pragma once

#include "base/CommandReceive.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <memory>

class I_RJCommand;
class I_RJDispatch;

// One piece of the core's work, run on a thread of its own. The dispatcher
// keeps one prototype per command id and starts a clone for each command.
class I_RJAction : public QThread, public I_RJCommandReceive {
public:
    // Keeps both (neither owned) and starts the thread; returns 0.
    virtual quint32 Start(I_RJCommand* command, I_RJDispatch* dispatch) = 0;
    virtual quint32 GetId() const = 0;
    virtual void Cancel(qint32 code) = 0;
    // A new, unstarted action of the same class (owned by the caller).
    virtual I_RJAction* Clone() = 0;
    virtual void ResetCancel() = 0;

protected:
    // The work; runs on the action's thread.
    virtual int Action() = 0;
};

// The base of every action: a process-wide unique id, a cancel flag with its
// code, and the replies that go to the GUI through the scheduler.
class C_RJAction : public I_RJAction {
public:
    C_RJAction();
    ~C_RJAction() override;
    C_RJAction(const C_RJAction&) = delete;
    C_RJAction& operator=(const C_RJAction&) = delete;

    quint32 Start(I_RJCommand* command, I_RJDispatch* dispatch) override;
    quint32 GetId() const override { return m_id; }
    void Cancel(qint32 code) override;
    void ResetCancel() override;
    bool IsCancelled() const;
    qint32 GetCancelCode() const;
    // A null command asks for the current state again; actions without a
    // state to show ignore it.
    void CommandReceive(I_RJCommand* command) override;

    // The command that started the action (kept by the scheduler); null for
    // an action that was not dispatched.
    I_RJCommand* GetStartCommand() const { return m_startCommand; }

protected:
    void run() override;

    // Replies to the GUI; nothing is sent once shutdown has begun.
    void SendAnswer(quint32 id);
    void SendAnswerUInt32(quint32 id, quint32 value);
    void SendAnswerBool(quint32 id, bool value);
    void SendAnswerString(quint32 id, const char* text);
    void SendAnswerQString(quint32 id, const QString& text);
    // Hands a command to the scheduler as if the GUI had sent it; the caller
    // keeps it.
    void SendToCore(I_RJCommand* command);
    // False when the core settings lack the keys of the file cipher, after
    // logging it and telling the GUI (kStatusNoAccount, or
    // kStatusServiceUnreachable before the service first answered, then
    // CMD_RUNNING `endedCode`): a backup or restore without them would fail
    // every file. Before that first answer `refusedCommand`, when not 0, is
    // answered false first, as a request the service could not take.
    bool HasCipherKeys(quint32 endedCode, quint32 refusedCommand = 0);
    // Sleeps in one-second steps of the clock; false when cancelled before
    // or after a step.
    bool WaitSeconds(quint32 seconds);

private:
    // Runs on the main thread once the thread has finished.
    void ended();
    void SendReply();

    I_RJCommand* m_startCommand = nullptr;
    qint32 m_cancelCode = 0;
    std::unique_ptr<I_RJCommand> m_reply;
    quint32 m_id;
    bool m_cancelled = false;
    I_RJDispatch* m_dispatch = nullptr;
    mutable QMutex m_mutex;   // guards the cancel flag and code
};
