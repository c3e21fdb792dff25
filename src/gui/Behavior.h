#pragma once

#include "link/Connect.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>

class C_RJBackGUI;
class I_RJCommand;
class QTimer;

// The GUI's end of the command link: frames from the core become command
// events handled on the GUI thread, and every command to the core leaves
// through Send.
class C_RJBehavior : public QObject, public I_RJConnectReceive {
public:
    static constexpr int PING_INTERVAL_MS = 10000;

    explicit C_RJBehavior(C_RJBackGUI* gui);
    ~C_RJBehavior() override;

    bool Init();
    bool Shut();

    // The command stays with the caller.
    bool Send(I_RJCommand* command);
    bool SendId(int id);
    bool SendIdString(int id, const QString& text);
    // CMD_TRANSLATE: the GUI's eight display labels.
    void SendTrad();

    // Any thread: parses and posts, nothing more.
    void ConnectionReceive(const quint8* buffer, quint32 size) override;
    void ConnectionEvent(E_RJConnectState state) override;
    bool event(QEvent* event) override;
    void ProcessCommand(I_RJCommand* command);

    QDateTime LastPingAnswer() const { return m_lastPingAnswer; }
    bool IsUpdatePending() const { return m_updatePending; }
    QTimer* PingTimer() const { return m_pingTimer; }

private:
    void PostCommand(I_RJCommand* command);
    void pingtimer_timeout();

    C_RJBackGUI* m_gui;
    QMutex m_receiveMutex;
    QDateTime m_lastPingAnswer;
    QTimer* m_pingTimer = nullptr;
    bool m_updatePending = false;
};
