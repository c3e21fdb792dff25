#pragma once

#include <QString>

class I_RJConnectReceive;

enum E_RJConnectType : int {
    CONNECT_TCP = 1,
    CONNECT_TYPE_EMPTY = 3,
};

// What a link end needs to start: its kind and the receiver it delivers to.
class I_RJConnectConfig {
public:
    virtual E_RJConnectType GetType() const = 0;
    virtual I_RJConnectReceive* GetReceiver() const = 0;
    virtual ~I_RJConnectConfig();
};

// The in-process link.
class C_RJConnectConfigEmpty : public I_RJConnectConfig {
public:
    explicit C_RJConnectConfigEmpty(I_RJConnectReceive* receiver) : m_receiver(receiver) {}
    E_RJConnectType GetType() const override { return CONNECT_TYPE_EMPTY; }
    I_RJConnectReceive* GetReceiver() const override { return m_receiver; }

private:
    I_RJConnectReceive* m_receiver;   // not owned
};

// The TCP link: the core listens (server), the GUI connects (client).
class C_RJConnectConfigTCP : public I_RJConnectConfig {
public:
    enum E_Mode : qint32 { MODE_SERVER = 0, MODE_CLIENT = 1 };
    static constexpr quint16 DEFAULT_PORT = 17117;

    C_RJConnectConfigTCP(I_RJConnectReceive* receiver, qint32 mode, const QString& host, quint16 port)
        : m_receiver(receiver), m_mode(mode), m_host(host), m_port(port) {}
    E_RJConnectType GetType() const override { return CONNECT_TCP; }
    I_RJConnectReceive* GetReceiver() const override { return m_receiver; }
    qint32 GetMode() const { return m_mode; }
    QString GetHost() const { return m_host; }
    quint16 GetPort() const { return m_port; }   // 0: any free port

private:
    I_RJConnectReceive* m_receiver;   // not owned
    qint32 m_mode;
    QString m_host;
    quint16 m_port;
};
