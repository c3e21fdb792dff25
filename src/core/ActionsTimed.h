#pragma once

#include "core/NetAction.h"

#include <QDateTime>

// CMD_INIT: greets the service, reloads the GUI's settings, asks for the
// problem report when the service wants it, and starts one catch-up backup
// when a scheduled one was missed. A greeting without an answer starts the
// retry loop (CMD_INIT_RETRY), which does the rest once the service answers.
class C_RJActionInit : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionInit; }

protected:
    int Action() override;
    // True when the service answered INIT, a refusal of the account included.
    bool Greet();
    // The serial becomes the login and the GUI reloads the settings.
    void Reload();
    // What follows an answer: the problem report and, when `catchUp`, the
    // catch-up check.
    void Answered(bool catchUp);
};

// CMD_INIT_RETRY: greets the service again after 10, 20, 30 ... seconds (at
// most 10 minutes apart), at once when the network comes back or a backup is
// asked, until it answers; then does what the greeting does and asks for the
// settings again. A backup asked meanwhile waits for one try, then goes.
class C_RJActionInitRetry : public C_RJActionInit {
public:
    I_RJAction* Clone() override { return new C_RJActionInitRetry; }

protected:
    int Action() override;

private:
    // True while a run talks to the service itself (it keeps its action number).
    static bool RunGoing();
};

// CMD_AUTO_WAIT: waits for the next scheduled backup and starts it; nears of a
// backup run the program update check first. When the clock jumps, the
// service's plan is asked again and a time it says was missed is caught up.
class C_RJActionAutoWait : public C_RJNetAction {
public:
    C_RJActionAutoWait();
    I_RJAction* Clone() override { return new C_RJActionAutoWait; }

protected:
    int Action() override;

private:
    // The service's settings and the next time planned from them.
    void AskPlan();
    // The wall clock jumped by `jumpMs` against the time that passed.
    void ClockMoved(qint64 jumpMs);
    // True when it started the backup.
    bool Check();
};

// CMD_CHECK_OK and CMD_CHECK_OK_RETRY: waits until the service answers
// again, trying after 10, 20, 30 ... seconds; then restarts the waiting work,
// or retries the backup when the GUI asked for it (CMD_CHECK_OK_RETRY).
class C_RJActionCheckOK : public C_RJNetAction {
public:
    I_RJAction* Clone() override { return new C_RJActionCheckOK; }

protected:
    int Action() override;
};

// CMD_NET_STATE: watches the network and tells the GUI when it goes and comes
// back; a return reloads the home page.
class C_RJActionNetCheck : public C_RJAction {
public:
    I_RJAction* Clone() override { return new C_RJActionNetCheck; }

protected:
    int Action() override;

private:
    void Poll();

    qint32 m_interval = 10;
    bool m_online = true;
};
