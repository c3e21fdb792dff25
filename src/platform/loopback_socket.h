#pragma once

#include <QString>

#include <cstddef>
#include <sys/types.h>

// Thin TCP socket calls for the link between two processes of this user on
// the loopback address. Sockets are plain descriptors (-1 for none), opened
// close-on-exec; failures leave errno set.
namespace plat {

// Socket library set-up and clean-up: nothing to do here, both succeed.
bool SocketsStart();
bool SocketsCleanup();

int TcpSocket();
// Binds 127.0.0.1:port (0 for an ephemeral port) with SO_REUSEADDR.
bool BindLoopback(int fd, quint16 port);
bool Listen(int fd, int backlog);
quint16 LocalPort(int fd);
int Accept(int fd);                 // the new socket, or -1
// Starts connecting to a dotted IPv4 address without blocking: 1 connected,
// 0 in progress (wait with PollWrite, then ConnectResult), -1 failed.
int StartConnect(int fd, const QString& host, quint16 port);
bool ConnectResult(int fd);         // after PollWrite: connected, socket blocking again
// Waits up to timeoutMs: 1 ready, 0 timed out (or interrupted), -1 error or
// hung-up socket with nothing to read.
int PollRead(int fd, int timeoutMs);
int PollWrite(int fd, int timeoutMs);
// Sends every byte (without SIGPIPE); false on a real error.
bool SendAll(int fd, const void* data, std::size_t size);
// Bytes read, 0 at end of stream, -1 on error.
long Recv(int fd, void* buffer, std::size_t size);
void Shutdown(int fd);              // ends both directions; wakes blocked calls
void Close(int fd);

// The owner of the socket at the other end of a loopback connection, from the
// kernel's socket table (/proc/net/tcp). False when it cannot be found.
bool PeerUid(int fd, uid_t& uid);
uid_t EffectiveUid();

} // namespace plat
