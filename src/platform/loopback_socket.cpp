/*
 * Wraps the system's IPv4 stream sockets for a link within one machine. A server calls TcpSocket,
 * BindLoopback, Listen and Accept in that order; a client calls TcpSocket and StartConnect, and
 * when that returns 0, PollWrite and ConnectResult. Both then use SendAll and Recv on a blocking
 * socket, with PollRead to limit a wait. PeerUid tells which user owns the other end. No state is
 * kept between calls: the caller holds the descriptor and closes it.
 */
#include "platform/loopback_socket.h"

#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

bool SocketsStart() { return true; }
bool SocketsCleanup() { return true; }

int TcpSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool BindLoopback(int fd, quint16 port)
{
    const int on = 1;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Listen(int fd, int backlog)
{
    return ::listen(fd, backlog) == 0;
}

// Needed after binding port 0, to learn which port the kernel chose. 0 means failure or a socket
// not yet bound.
quint16 LocalPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

int Accept(int fd)
{
    // Close-on-exec is not inherited from the listening socket, so it is asked for again.
    return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
}

static bool SetBlocking(int fd, bool blocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        return false;
    // Changes only O_NONBLOCK and writes the other status flags back as they were.
    return ::fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

int StartConnect(int fd, const QString& host, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // inet_pton does not set errno for malformed text, so it is set here. Host names such as
    // "localhost" are not resolved and fail too.
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1) {
        errno = EINVAL;
        return -1;
    }
    if (!SetBlocking(fd, false))
        return -1;
    // An immediate connection skips ConnectResult, so blocking mode is restored here.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return SetBlocking(fd, true) ? 1 : -1;
    return errno == EINPROGRESS ? 0 : -1;
}

bool ConnectResult(int fd)
{
    // A failed background connect is reported only through SO_ERROR. It is copied to errno so that
    // callers find the reason in the usual place.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    if (error != 0) {
        errno = error;
        return false;
    }
    return SetBlocking(fd, true);
}

static int Poll(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    const int n = ::poll(&entry, 1, timeoutMs);
    // An interrupted wait returns 0 before the time is up, so a caller with a deadline has to
    // check its own clock.
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    if (n == 0)
        return 0;
    // Readiness is tested before errors: a peer that sent data and hung up gives POLLIN with
    // POLLHUP, and that data can still be read.
    if (entry.revents & events)
        return 1;
    return -1;   // POLLERR, POLLHUP or POLLNVAL without readiness
}

int PollRead(int fd, int timeoutMs) { return Poll(fd, POLLIN, timeoutMs); }
int PollWrite(int fd, int timeoutMs) { return Poll(fd, POLLOUT, timeoutMs); }

bool SendAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // send may take only part: if 6 of 10 bytes go, the loop continues with the last 4.
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

long Recv(int fd, void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, size, 0);
        // Only an interruption is retried; end of stream (0) and real errors go to the caller.
        if (n >= 0 || errno != EINTR)
            return long(n);
    }
}

void Shutdown(int fd)
{
    // The descriptor stays open and still needs Close.
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void Close(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// The table shows an address as the 32-bit value in host order and the port
// in network order, both in upper-case hex: 127.0.0.1:17117 is 0100007F:42DD.
static QByteArray TableAddress(const sockaddr_in& address)
{
    return QByteArray::number(quint32(address.sin_addr.s_addr), 16).rightJustified(8, '0').toUpper() + ':'
         + QByteArray::number(ntohs(address.sin_port), 16).rightJustified(4, '0').toUpper();
}

bool PeerUid(int fd, uid_t& uid)
{
    sockaddr_in ours{}, theirs{};
    socklen_t length = sizeof ours;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &length) != 0 || ours.sin_family != AF_INET)
        return false;
    length = sizeof theirs;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &length) != 0 || theirs.sin_family != AF_INET)
        return false;
    // The table lists each end of the connection from its own side, so the peer's row has our
    // remote address as local and ours as remote.
    const QByteArray peerLocal = TableAddress(theirs);
    const QByteArray peerRemote = TableAddress(ours);

    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    table.readLine();   // column titles
    // Columns: sl local_address rem_address st queues timer retransmits uid ...
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        // The size check comes first because the uid is read from columns[7].
        if (columns.size() < 8 || columns[1] != peerLocal || columns[2] != peerRemote)
            continue;
        bool ok = false;
        const uint value = columns[7].toUInt(&ok);
        if (!ok)
            return false;
        // Written only on success; on every false return the caller's variable is unchanged.
        uid = uid_t(value);
        return true;
    }
    return false;
}

uid_t EffectiveUid()
{
    return ::geteuid();
}

} // namespace plat
