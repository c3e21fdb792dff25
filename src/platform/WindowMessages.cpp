/*
 * Carries a four-byte code from one process to another over a local socket named after a window
 * title. On the receiving side Listen sets up the server, Accept checks each peer's user and
 * ReadCode decodes the bytes and calls the handler, all driven by the event loop. The sending side
 * needs no object or event loop: PostTo uses plain non-blocking socket calls with bounded waits.
 * One connection carries one message, and the receiver closes it after reading.
 */
#include "platform/WindowMessages.h"

#include "platform/Folders.h"
#include "platform/LogHook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr int kReadTimeoutMs = 1000;

// The length must be strictly smaller than sun_path, which leaves a byte for the terminating zero.
bool fitsSocketAddress(const QByteArray& path)
{
    return !path.isEmpty() && static_cast<size_t>(path.size()) < sizeof(sockaddr_un{}.sun_path);
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int rc;
    do
        rc = ::poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    // An error or hang-up without the wanted event counts as not ready.
    return rc == 1 && (p.revents & events);
}

} // namespace

WindowMessages::WindowMessages(QObject* parent)
    : QObject(parent)
{
}

WindowMessages::~WindowMessages() = default;

QString WindowMessages::SocketPath(const QString& title)
{
    const QString folder = RuntimeFolder();
    // Stops here, since a path built on an empty folder would be relative to the working folder.
    if (folder.isEmpty())
        return {};
    return folder + QStringLiteral("window-") + EncodeFileNamePart(title) + QStringLiteral(".sock");
}

bool WindowMessages::Listen(const QString& title, Handler handler)
{
    const QString path = SocketPath(title);
    if (path.isEmpty()) {
        if (LogOn(1))
            Log(1, QStringLiteral("-Error-WindowMessages::Listen() > no private runtime folder: a later start "
                                  "cannot show this window"));
        return false;
    }
    if (!fitsSocketAddress(QFile::encodeName(path))) {
        if (LogOn(1))
            Log(1,
                QStringLiteral("-Error-WindowMessages::Listen() > Cannot listen on %1: the path is longer than a "
                               "socket address holds (%2 bytes)")
                    .arg(path)
                    .arg(sizeof(sockaddr_un{}.sun_path) - 1));
        return false;
    }
    // The two checks above leave an earlier server running; from here on it is replaced. It goes
    // before the new one listens because closing a local server also removes its socket file,
    // which may have the same path.
    delete m_server;
    m_server = new QLocalServer(this);
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        if (LogOn(1))
            Log(1, QStringLiteral("-Error-WindowMessages::Listen() > Cannot listen on %1: %2")
                       .arg(path, m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_handler = std::move(handler);
    // Connecting after listen loses nothing, as newConnection is emitted from the event loop,
    // which has not run in between.
    connect(m_server, &QLocalServer::newConnection, this, &WindowMessages::Accept);
    return true;
}

void WindowMessages::Accept()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        ucred peer{};
        socklen_t size = sizeof peer;
        const int fd = static_cast<int>(socket->socketDescriptor());
        // The kernel supplies the peer's user id, so it does not depend on anything the peer
        // sends. A failed query is refused like a foreign user.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            if (LogOn(2))
                Log(2, QStringLiteral("WindowMessages::Accept() > Refused a connection of uid %1")
                           .arg(static_cast<qlonglong>(peer.uid)));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that does not send its code within the time-out is dropped.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // For codes that arrive later or in pieces. The time-out above has the socket as its
        // context, so it lapses when the socket is deleted.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadCode(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A poster writes its code before it connects again, so taking what has
        // already arrived keeps the messages of one poster in order.
        socket->waitForReadyRead(0);
        // If the wait has already delivered the code through readyRead, the socket is aborted by
        // now and this call finds no bytes.
        ReadCode(socket);
    }
}

void WindowMessages::ReadCode(QLocalSocket* socket)
{
    // Partial data stays in the socket's buffer until a later readyRead completes the four bytes.
    if (socket->bytesAvailable() < 4)
        return;
    unsigned char bytes[4];
    socket->read(reinterpret_cast<char*>(bytes), 4);
    // The socket is finished with before the handler runs, so no further signal from it can
    // deliver a second code. Deletion is deferred because this may be running inside one of the
    // socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    // The unsigned casts keep the shift by 24 from overflowing an int. Bytes 00 00 0B D1 give
    // 3025.
    const int code = static_cast<int>((quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16)
                                      | (quint32(bytes[2]) << 8) | quint32(bytes[3]));
    if (code != kShowWindow && code != kQuit) {
        if (LogOn(2))
            Log(2, QStringLiteral("WindowMessages::ReadCode() > Ignored window message %1").arg(code));
        return;
    }
    if (m_handler)
        m_handler(code);
}

bool WindowMessages::Post(const QString& title, int code)
{
    const QString path = SocketPath(title);
    return !path.isEmpty() && PostTo(path, code);
}

bool WindowMessages::PostTo(const QString& socketPath, int code)
{
    const QByteArray path = QFile::encodeName(socketPath);
    if (!fitsSocketAddress(path))
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure was zeroed, so the path is already terminated.
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // A non-blocking connect may not finish at once; writability marks its end.
    if (!connected && (errno == EAGAIN || errno == EINPROGRESS) && waitFor(fd, POLLOUT, kReadTimeoutMs)) {
        // Writability alone does not mean success: SO_ERROR holds the outcome of the attempt.
        int error = 0;
        socklen_t size = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    const unsigned char bytes[4] = {static_cast<unsigned char>(quint32(code) >> 24),
                                    static_cast<unsigned char>(quint32(code) >> 16),
                                    static_cast<unsigned char>(quint32(code) >> 8),
                                    static_cast<unsigned char>(quint32(code))};
    size_t sent = 0;
    QElapsedTimer timer;
    // The sending budget starts after any wait for the connection.
    timer.start();
    while (connected && sent < sizeof bytes) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // process.
        const ssize_t n = ::send(fd, bytes + sent, sizeof bytes - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        const int left = kReadTimeoutMs - static_cast<int>(timer.elapsed());
        if (n < 0 && errno == EINTR)
            continue;
        // Waits only for what remains of the budget: after 300 ms, at most 700.
        if (n < 0 && errno == EAGAIN && left > 0 && waitFor(fd, POLLOUT, left))
            continue;
        break;
    }
    ::close(fd);
    // True means the bytes were handed to the socket, not that the receiver has acted on the code.
    return sent == sizeof bytes;
}

} // namespace plat
