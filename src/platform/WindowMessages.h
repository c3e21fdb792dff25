#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace plat {

// Window messages between instances of the same user: the first instance
// listens on <runtime folder>/window-<encoded title>.sock and accepts the codes
// 3025 (show the window) and 3026 (quit) from processes of its own user; a
// second instance posts to it.
class WindowMessages : public QObject {
public:
    static constexpr int kShowWindow = 3025;
    static constexpr int kQuit = 3026;
    using Handler = std::function<void(int code)>;

    explicit WindowMessages(QObject* parent = nullptr);
    ~WindowMessages() override;

    // Listens for the window title on the calling thread's event loop; a stale
    // socket file is removed first. Only the holder of the instance lock listens.
    bool Listen(const QString& title, Handler handler);

    // Sends the code (4 bytes, big-endian); false when nobody listens or the
    // message cannot be delivered within a second.
    static bool Post(const QString& title, int code);
    static bool PostTo(const QString& socketPath, int code);
    // The socket's path for the title; "" without a private runtime folder.
    static QString SocketPath(const QString& title);

private:
    void Accept();
    void ReadCode(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    Handler m_handler;
};

} // namespace plat
