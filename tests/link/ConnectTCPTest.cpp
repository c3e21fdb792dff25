/*
 * Runs the TCP link over real loopback sockets, against a scripted Python peer, a second link or a
 * forked process of another user. Connect returns before the connection exists; the link's own
 * threads finish the work, so the tests wait on the receiver's recorded states and frames before
 * they check anything. In those lists 4 is Initialised, 3 waiting, 0 Connected, 1 Disconnected, 2
 * failed and 5 None. A failed or disconnected link has to go through Disconnect before it can
 * connect again, and through Shut to return to None.
 */
#include "base/Command.h"
#include "link/ConnectConfig.h"
#include "link/ConnectTCP.h"
#include "platform/loopback_socket.h"

#include "PythonPeer.h"
#include "RecordingReceiver.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int SERVER = C_RJConnectConfigTCP::MODE_SERVER;
constexpr int CLIENT = C_RJConnectConfigTCP::MODE_CLIENT;

QByteArray Frame(quint32 id, const QString& text)
{
    C_RJCommand c(id);
    c.AddQString(text);
    return QByteArray(reinterpret_cast<const char*>(c.GetBuffer()), int(c.GetSize()));
}

// The peer's script steps and its output carry bytes as hex, so frames are compared in that form.
QString Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

bool Send(I_RJConnect& link, const QByteArray& frame)
{
    return link.Send(frame.constData(), quint32(frame.size()));
}

// One TCP link end with its receiver; the end goes before the receiver.
struct End {
    RecordingReceiver receiver;
    // Held by pointer so that a test can destroy the link early, while the receiver lives on to
    // show what was reported.
    std::unique_ptr<C_RJConnectTCP> link = std::make_unique<C_RJConnectTCP>();

    // True means only that the attempt has begun: a busy port still gives true here and fails
    // later on the link's thread. The configuration is a local and is gone when this returns, so
    // the link cannot depend on it afterwards.
    bool Start(int mode, quint16 port)
    {
        const C_RJConnectConfigTCP config(&receiver, mode, "127.0.0.1", port);
        return link->Init(&config) && link->Connect();
    }
    // A server on a free port; the port once it listens.
    quint16 StartServer()
    {
        // Port 0 lets the system pick a free one, so tests do not collide on a fixed number.
        EXPECT_TRUE(Start(SERVER, 0));
        QElapsedTimer timer;
        timer.start();
        // GetBoundPort stays 0 until the link's thread has bound its socket, so it is polled every
        // 5 ms for up to 30 seconds. On a timeout the EXPECT below fails and the caller gets 0.
        while (link->GetBoundPort() == 0 && timer.elapsed() < 30000)
            QThread::msleep(5);
        EXPECT_NE(link->GetBoundPort(), 0);
        return link->GetBoundPort();
    }
};

class ConnectTCP : public ::testing::Test {
protected:
    // Declared before the server so that it is destroyed after it and outlives the link's threads.
    RecordingLogger log;
    End server;
};

} // namespace

TEST_F(ConnectTCP, AFrameGoesOutInItsEnvelope)
{
    PythonPeer peer;
    // 21 bytes are the 8-byte envelope head plus the 13-byte frame. The head is aa88bb77 and the
    // frame length in big-endian order, 0000000d for 13. The frame itself is 9 header bytes, a
    // type byte and "ab" with its 0.
    peer.Start({"client", QString::number(server.StartServer()), "readraw:21"});
    ASSERT_TRUE(server.receiver.WaitForState(RJConnectTCPState_Connected));
    const QByteArray frame = Frame(33, "ab");
    ASSERT_EQ(frame.size(), 13);
    EXPECT_TRUE(Send(*server.link, frame));
    EXPECT_EQ(peer.ReadLine(), "raw aa88bb770000000d" + Hex(frame));
    peer.Finish();
}

// TCP keeps no message borders, so the link has to rebuild frames from whatever pieces arrive. A
// cut after 6 bytes falls inside the 8-byte head, one after 1000 inside a frame of 3011 bytes. The
// two bad heads differ from a good one in the last magic byte and in the length, 0x01000001, which
// is 16 MiB plus 1. In both, the frame sent 300 ms later must not arrive, since the stream cannot
// be trusted after a bad head.
TEST_F(ConnectTCP, IncomingEnvelopesAreReassembled)
{
    const QString f1 = Hex(Frame(1, "20"));
    const QString f2 = Hex(Frame(19, "1,proxy,8080,user,secret"));
    const QString bigger = Hex(Frame(16, QString(3000, 'n')));
    struct Case {
        const char* name;
        QStringList steps;
        QStringList frames;
        const char* errorLine;   // "" for none
    } cases[] = {
        {"two envelopes in one write", {"glue:" + f1 + "," + f2}, {f1, f2}, ""},
        {"split inside the envelope head, 50 ms apart", {"split:" + f2 + ":6:50"}, {f2}, ""},
        {"split inside the frame, 50 ms apart", {"split:" + bigger + ":1000:50", "send:" + f1}, {bigger, f1}, ""},
        {"one byte at a time", {"bytes:" + f1 + ":1", "send:" + f2}, {f1, f2}, ""},
        {"bad magic ends the connection", {"send:" + f1, "raw:aa88bb780000000d" + f2.left(26), "sleep:300", "send:" + f2},
         {f1}, "-Error-C_RJConnect::ThreadReceive > receive a packet not an Rojanvel Connect packet"},
        {"length over the cap ends the connection", {"send:" + f1, "raw:aa88bb7701000001" + f2, "sleep:300", "send:" + f2},
         {f1}, "-Error-C_RJConnect::ThreadReceive > frame too large"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Logger and link are new for each case, so states and errors start empty. The logger
        // comes first in order to outlive the link.
        RecordingLogger caseLog;
        End end;
        PythonPeer peer;
        peer.Start(QStringList{"client", QString::number(end.StartServer())} + k.steps);
        // Whatever happens, the peer's end closes the connection.
        ASSERT_TRUE(end.receiver.WaitForState(RJConnectEvent_Disconnected));
        peer.Finish();
        QStringList frames;
        for (const QByteArray& f : end.receiver.Frames())
            frames << Hex(f);
        EXPECT_EQ(frames, k.frames);
        // A protocol error ends in 1 just like an ordinary close by the peer; only the log tells
        // them apart.
        EXPECT_EQ(end.receiver.States(), (QList<int>{4, 3, 0, 1}));
        // Keeps the error lines only, because the thread also logs an ordinary line when it ends,
        // which is checked separately below.
        QStringList errors;
        for (const QString& line : caseLog.Lines())
            if (line.startsWith("-Error-"))
                errors << line;
        EXPECT_EQ(errors, *k.errorLine ? QStringList{k.errorLine} : QStringList());
        EXPECT_TRUE(caseLog.Has("C_RJConnect::ThreadReceive > disconnected"));
    }
}

TEST_F(ConnectTCP, AQuietPeerStaysConnected)
{
    const QString f1 = Hex(Frame(33, "")), f2 = Hex(Frame(33, "again"));
    PythonPeer peer;
    // The 3 second pause must not be taken for a lost peer. The final sleep holds the connection
    // open while the states are read, since a close would add a 1.
    peer.Start({"client", QString::number(server.StartServer()), "send:" + f1, "sleep:3000", "send:" + f2, "sleep:1500"});
    ASSERT_TRUE(server.receiver.WaitForFrames(2, 30000));
    EXPECT_EQ(server.receiver.States(), (QList<int>{4, 3, 0}));
    EXPECT_EQ(Hex(server.receiver.Frames()[1]), f2);
    peer.Finish();
}

TEST_F(ConnectTCP, TwoEndsExchangeFramesBothWays)
{
    End client;
    const quint16 port = server.StartServer();
    ASSERT_TRUE(client.Start(CLIENT, port));
    ASSERT_TRUE(server.receiver.WaitForState(RJConnectTCPState_Connected));
    ASSERT_TRUE(client.receiver.WaitForState(RJConnectTCPState_Connected));
    EXPECT_EQ(server.receiver.States(), (QList<int>{4, 3, 0}));
    EXPECT_EQ(client.receiver.States(), (QList<int>{4, 3, 0}));
    // 3 and 0 come from the link's own threads.
    for (End* end : {&server, &client}) {
        // StateThreads runs parallel to States: entry 0 is the 4 that Init reports on the calling
        // thread.
        EXPECT_EQ(end->receiver.StateThreads()[0], QThread::currentThread());
        EXPECT_NE(end->receiver.StateThreads()[1], QThread::currentThread());
        EXPECT_NE(end->receiver.StateThreads()[2], QThread::currentThread());
    }

    // The large frame is 100011 bytes and is sent right after a small one, so order and wholeness
    // are checked together.
    const QByteArray up = Frame(7, ""), down = Frame(31, "ready"), large = Frame(9, QString(100000, 'z'));
    EXPECT_TRUE(Send(*client.link, up));
    EXPECT_TRUE(Send(*client.link, large));
    EXPECT_TRUE(Send(*server.link, down));
    ASSERT_TRUE(server.receiver.WaitForFrames(2));
    ASSERT_TRUE(client.receiver.WaitForFrames(1));
    EXPECT_EQ(server.receiver.Frames(), (QList<QByteArray>{up, large}));
    EXPECT_EQ(client.receiver.Frames(), QList<QByteArray>{down});

    // The client leaves: the server hears Disconnected, the client Initialised.
    EXPECT_TRUE(client.link->Disconnect());
    ASSERT_TRUE(server.receiver.WaitForState(RJConnectEvent_Disconnected));
    // Checked without waiting: Disconnect has reported Initialised by the time it returns, and the
    // side that leaves gets no 1.
    EXPECT_EQ(client.receiver.States(), (QList<int>{4, 3, 0, 4}));
    EXPECT_FALSE(Send(*client.link, up));
}

TEST_F(ConnectTCP, ListensOnLoopbackOnly)
{
    const quint16 port = server.StartServer();
    QFile table("/proc/net/tcp");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    int listening = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() > 3 && columns[1].endsWith(':' + local.mid(9)) && columns[3] == "0A") {
            EXPECT_EQ(columns[1], local);
            ++listening;
        }
    }
    EXPECT_EQ(listening, 1);
}

TEST_F(ConnectTCP, RefusedCalls)
{
    // The log lines are compared word for word, double spaces included, so a change to a message
    // in the link has to be repeated here.
    const QString stateError = "-Error-C_RJConnectSocket::Connect > m_state != RJConnectTCPState_Initialised";
    const QString shutError = "-Error-C_RJConnect::Init > m_state != RJConnectEvent_Initialised";
    const QString disconnectError = "-Error-C_RJConnectSocket::Shut > m_state != RJConnectTCPState_Connected && m_state !=  "
                                    "RJConnectEvent_Disconnected  && m_state !=  RJConnectEvent_ConnectionFailed && "
                                    "m_state != RJConnectTCPState_WaitingForConnection";
    RecordingReceiver receiver;
    const C_RJConnectConfigEmpty empty(&receiver);
    const C_RJConnectConfigTCP badMode(&receiver, 7, "127.0.0.1", 0);
    C_RJConnectTCP link;

    // Each of these four calls on a fresh link is refused and logs one line, in this order. They
    // leave the state at None, so the Init that follows still works.
    EXPECT_FALSE(link.Connect());
    EXPECT_FALSE(link.Init(nullptr));
    EXPECT_FALSE(link.Init(&empty));
    EXPECT_FALSE(link.Disconnect());
    EXPECT_EQ(log.Lines(), (QStringList{stateError, "-Error-C_RJConnectTCP::Init > par_config == NULL",
                                        "-Error-C_RJConnectTCP::Init > par_config->GetType() != CONNECT_TCP",
                                        disconnectError}));
    // Init takes the unknown mode 7, and only Connect rejects it. The link stays Initialised,
    // which is why Disconnect is refused and Shut succeeds.
    ASSERT_TRUE(link.Init(&badMode));
    EXPECT_FALSE(link.Init(&badMode));
    EXPECT_FALSE(link.Connect());
    const QByteArray frame = Frame(33, "");
    EXPECT_FALSE(Send(link, frame));   // not connected: no log
    EXPECT_FALSE(link.Disconnect());
    EXPECT_TRUE(link.Shut());
    // Skips the four lines already checked above.
    EXPECT_EQ(log.Lines().mid(4), (QStringList{"-Error-C_RJConnectTCP::Init > m_state != RJConnectTCPState_None",
                                               "-Error-C_RJConnectSocket::Connect > mode error", disconnectError}));
    EXPECT_EQ(receiver.States(), (QList<int>{4, 5}));

    // Connected: a second Connect and Shut are refused, Disconnect then Shut work.
    PythonPeer peer;
    // The long sleep keeps the peer connected while the refused calls are made.
    peer.Start({"client", QString::number(server.StartServer()), "sleep:4000"});
    ASSERT_TRUE(server.receiver.WaitForState(RJConnectTCPState_Connected));
    // Marks where the log stands, so that only lines from the next three calls are compared.
    const int before = log.Lines().size();
    EXPECT_FALSE(server.link->Connect());
    EXPECT_FALSE(server.link->Shut());
    EXPECT_FALSE(server.link->Send(frame.constData(), 0));
    EXPECT_EQ(log.Lines().mid(before), (QStringList{stateError, shutError,
                                                    "-Error-C_RJConnectSocket::Send > par_buffer == NULL || par_size == 0"}));
    EXPECT_TRUE(server.link->Disconnect());
    EXPECT_TRUE(server.link->Shut());
    EXPECT_EQ(server.receiver.States(), (QList<int>{4, 3, 0, 4, 5}));
    peer.Finish();
}

TEST_F(ConnectTCP, AWaitingServerStopsPromptly)
{
    server.StartServer();
    QElapsedTimer timer;
    timer.start();
    // Shut does not stop a waiting server by itself; Disconnect has to come first.
    EXPECT_FALSE(server.link->Shut());   // still waiting: refused at once
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(server.link->Disconnect());
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(server.receiver.States(), (QList<int>{4, 3, 4}));   // a stop is no failure

    // Connect again, then destroy the end while it waits.
    ASSERT_TRUE(server.link->Connect());
    // The fourth state is the second 3 of 4, 3, 4, 3, so the link is waiting again when it is
    // destroyed. Its destructor then has to stop the thread within the time limit.
    ASSERT_TRUE(server.receiver.WaitForStates(4));
    timer.restart();
    server.link.reset();
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(log.Has("Connection failed"));
}

TEST_F(ConnectTCP, ConnectFailures)
{
    // A port that another socket listens on.
    const int other = plat::TcpSocket();
    ASSERT_TRUE(plat::BindLoopback(other, 0) && plat::Listen(other, 1));
    const quint16 busy = plat::LocalPort(other);
    // The bind happens on the link's thread, so Start succeeds and the failure arrives as state 2.
    ASSERT_TRUE(server.Start(SERVER, busy));
    ASSERT_TRUE(server.receiver.WaitForState(RJConnectEvent_ConnectionFailed));
    EXPECT_EQ(server.receiver.States(), (QList<int>{4, 3, 2}));
    EXPECT_EQ(log.Lines(), (QStringList{QString("-Error-C_RJConnectTCP::ThreadConnect > Server Bind error n=%1").arg(EADDRINUSE),
                                        "-Error-C_RJConnectSocket::ThreadConnect > Connection failed"}));
    // Closing the socket frees the port, and the client below uses the same number as one where
    // nobody listens.
    plat::Close(other);

    // Nobody listens: the client fails. It can then start over.
    End client;
    ASSERT_TRUE(client.Start(CLIENT, busy));
    ASSERT_TRUE(client.receiver.WaitForState(RJConnectEvent_ConnectionFailed));
    EXPECT_EQ(client.receiver.States(), (QList<int>{4, 3, 2}));
    // Disconnect is accepted after a failure and leads back to Initialised, the state Connect
    // needs.
    EXPECT_TRUE(client.link->Disconnect());
    EXPECT_TRUE(client.link->Connect());
    // Waits by count, because a 2 from the first attempt is already in the list.
    ASSERT_TRUE(client.receiver.WaitForStates(6));
    EXPECT_EQ(client.receiver.States(), (QList<int>{4, 3, 2, 4, 3, 2}));
}

namespace {

// Runs body in a child process under the uid 65534; body returns its exit code.
template <typename Body>
pid_t ForkAsNobody(Body body)
{
    const pid_t pid = ::fork();
    // The alarm ends a child that hangs after 20 seconds. Leaving through _exit skips the exit
    // handlers and static destructors copied from the test process. Code 90 means the change of
    // user failed; the bodies below use 91 to 95 for their own steps and 0 for success.
    if (pid == 0) {
        ::alarm(20);
        // The raw call: the child has one thread, and only system calls are safe here.
        if (::syscall(SYS_setuid, 65534) != 0)
            ::_exit(90);
        ::_exit(body());
    }
    return pid;
}

// Waits until the child ends. A child killed by a signal, such as its alarm, gives -1, which
// matches none of the codes in use.
int ExitCode(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Port and address go in network byte order. Port 0 asks bind for a free port.
sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

TEST_F(ConnectTCP, APeerOfAnotherUserIsRefused)
{
    // Only root may switch to another uid, so the test is skipped for other users.
    if (::geteuid() != 0)
        GTEST_SKIP() << "running a peer as another user needs root";
    const QString refused = "-Error-C_RJConnectTCP::ThreadConnect > peer refused (uid 65534)";

    // Server side: the stranger is closed, the server goes on waiting.
    const quint16 port = server.StartServer();
    const pid_t stranger = ForkAsNobody([port] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = Loopback(port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return 91;
        char c;
        // A result of 0 is an orderly close and -1 a reset or other error; both count as being
        // turned away. A byte received would mean the server had let the stranger in.
        return ::read(fd, &c, 1) <= 0 ? 0 : 92;   // the server closes us
    });
    EXPECT_EQ(ExitCode(stranger), 0);
    EXPECT_EQ(log.Lines(), QStringList{refused});
    // No 2 and no 1 appear: refusing a stranger neither fails the attempt nor ends the wait, so
    // the next peer can use the same port.
    EXPECT_EQ(server.receiver.States(), (QList<int>{4, 3}));
    PythonPeer peer;
    peer.Start({"client", QString::number(port), "send:" + Hex(Frame(33, ""))});
    ASSERT_TRUE(server.receiver.WaitForFrames(1));
    EXPECT_EQ(server.receiver.States().mid(0, 3), (QList<int>{4, 3, 0}));
    peer.Finish();

    // Client side: a server of another user makes the connection fail.
    int pipeEnds[2];
    // The child picks its port only after the fork, so it sends the number back through this pipe.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t strangeServer = ForkAsNobody([&pipeEnds] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 93;
        const quint16 bound = ntohs(address.sin_port);
        if (::write(pipeEnds[1], &bound, sizeof bound) != sizeof bound)
            return 94;
        const int peerFd = ::accept(fd, nullptr, nullptr);
        char c;
        // The client does get through to accept, since the uid is checked on an existing
        // connection. It must then close without having sent a byte.
        return peerFd >= 0 && ::read(peerFd, &c, 1) <= 0 ? 0 : 95;
    });
    ::close(pipeEnds[1]);
    quint16 strangePort = 0;
    // The parent has closed its own write end by now, so a child that dies early gives end of file
    // and a failed ASSERT here, not an endless read.
    ASSERT_EQ(::read(pipeEnds[0], &strangePort, sizeof strangePort), ssize_t(sizeof strangePort));
    ::close(pipeEnds[0]);
    End client;
    const int before = log.Lines().size();
    ASSERT_TRUE(client.Start(CLIENT, strangePort));
    ASSERT_TRUE(client.receiver.WaitForState(RJConnectEvent_ConnectionFailed));
    EXPECT_EQ(client.receiver.States(), (QList<int>{4, 3, 2}));
    EXPECT_EQ(log.Lines().mid(before), (QStringList{refused, "-Error-C_RJConnectSocket::ThreadConnect > Connection failed"}));
    // Also collects the child, and confirms that it saw the client close the connection.
    EXPECT_EQ(ExitCode(strangeServer), 0);
}
