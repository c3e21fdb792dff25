#pragma once

#include "link/ConnectSocket.h"

#include <QString>

class C_RJConnectConfigTCP;

// The TCP link end: the server listens on 127.0.0.1 and accepts one peer, the
// client connects to it. Both ends keep a peer only when it belongs to the
// same user.
class C_RJConnectTCP : public C_RJConnectSocket {
public:
    C_RJConnectTCP();
    ~C_RJConnectTCP() override;

    bool Init(const I_RJConnectConfig* config) override;
    bool Shut() override;
    // The port the server actually listens on (0 before it is bound).
    quint16 GetBoundPort() const { return m_boundPort; }

protected:
    int OpenConnection() override;

private:
    int OpenServer();
    int OpenClient();
    // Logs and refuses a peer of another user.
    bool PeerAllowed(int socket) const;

    QString m_host;
    quint16 m_port = 0;
    std::atomic<quint16> m_boundPort{0};
};
