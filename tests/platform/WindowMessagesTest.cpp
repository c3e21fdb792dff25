/*
 * Exercises the messages that one process posts to another over a Unix socket named after a window
 * title. A listener in the test process hands codes to the fixture's handler, which collects them
 * in received, while the senders are forked children, the test itself or a bare socket. Nothing
 * arrives unless the event loop runs, so the tests post first, then wait in RunUntil(), and only
 * then look at received.
 */
#include "platform/WindowMessages.h"

#include "LogCapture.h"
#include "platform/Folders.h"
#include "support/TempEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using plat::WindowMessages;

namespace {

const QString kTitle = QStringLiteral("Solvanta");

class WindowMessagesTest : public TempEnvTest {
protected:
    WindowMessagesTest()
        : app(argc, argv)
    {
    }

    // Runs the event loop until the condition holds or the time is up.
    template <typename F>
    bool RunUntil(F done, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more, as the last round of events may have met the condition just when the
        // time ran out. The condition therefore has to bear repeated calls.
        return done();
    }

    // Runs f in a forked copy of the test and turns its result into the exit status, 0 for true.
    // _exit() skips the destructors and exit handlers the child has inherited, which would
    // otherwise act on the parent's test environment a second time.
    template <typename F>
    static pid_t Child(F f)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
            ::_exit(f() ? 0 : 1);
        return pid;
    }

    // Blocks until the child ends, and the event loop stands still meanwhile, so it is called
    // after RunUntil(). A child killed by a signal counts as failed, just like a nonzero status.
    static bool Reap(pid_t pid)
    {
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // QCoreApplication takes argc by reference and keeps using argv, so these three members must
    // stay declared before app: they are built earlier and destroyed later.
    int argc = 1;
    char arg0[8] = "test";
    char* argv[2] = {arg0, nullptr};
    QCoreApplication app;
    QList<int> received;
    WindowMessages::Handler handler = [this](int code) { received << code; };
};

} // namespace

TEST_F(WindowMessagesTest, AChildsMessagesArriveInOrder)
{
    WindowMessages listener;
    ASSERT_TRUE(listener.Listen(kTitle, handler));
    const QString socket = plat::RuntimeFolder() + QStringLiteral("window-Solvanta.sock");
    EXPECT_TRUE(QFile::exists(socket));

    const pid_t child = Child([] {
        return WindowMessages::Post(kTitle, WindowMessages::kShowWindow)
            && WindowMessages::Post(kTitle, WindowMessages::kQuit);
    });
    EXPECT_TRUE(RunUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(Reap(child));
    // Written as numbers, so a change to kShowWindow or kQuit fails here.
    EXPECT_EQ(received, (QList<int>{3025, 3026}));
}

TEST_F(WindowMessagesTest, OtherCodesAndOtherTitlesAreIgnored)
{
    LogCapture log;
    WindowMessages listener;
    ASSERT_TRUE(listener.Listen(kTitle, handler));
    // Post() reports delivery only: it succeeds for 42 too, and the listener is the one to drop
    // the code and log it. The 3025 sent afterwards ends the wait and must be the sole code
    // received.
    EXPECT_TRUE(WindowMessages::Post(kTitle, 42));
    EXPECT_FALSE(WindowMessages::Post(QStringLiteral("Solvanta - Restore"), 3025)) << "the title must match exactly";
    EXPECT_TRUE(WindowMessages::Post(kTitle, 3025));
    EXPECT_TRUE(RunUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<int>{3025});
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("2 WindowMessages::ReadCode() > Ignored window message 42")));
}

TEST_F(WindowMessagesTest, APeerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a child of another uid needs root";
    LogCapture log;
    WindowMessages listener;
    ASSERT_TRUE(listener.Listen(kTitle, handler));
    // Open the way to the socket for uid 65534.
    const QString socket = WindowMessages::SocketPath(kTitle);
    // Mode 0711 lets other users pass through each folder without listing it, and connecting needs
    // write permission on the socket file. Without both the child would fail on file permissions
    // and never reach the listener's check of the uid.
    for (const QString& folder : {env.Root(), env.Root() + QStringLiteral("runtime/"), plat::RuntimeFolder()})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(socket).constData(), 0777), 0);

    const pid_t child = Child([&] {
        // The group has to change first, because after setuid() the child no longer has the right
        // to do it.
        return ::setgid(65534) == 0 && ::setuid(65534) == 0 && WindowMessages::PostTo(socket, 3026);
    });
    // The refusal is logged as the connection is dropped: nothing of it can arrive later.
    RunUntil([&] { return !log.Lines().isEmpty(); }, 3000);
    Reap(child);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("2 WindowMessages::Accept() > Refused a connection of uid 65534")));

    // The refusal must not stop the listener: the next connection, from its own user, is still
    // served.
    EXPECT_TRUE(WindowMessages::PostTo(socket, 3025));
    EXPECT_TRUE(RunUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<int>{3025});
}

TEST_F(WindowMessagesTest, PostWithNobodyListeningFailsFast)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(WindowMessages::Post(kTitle, 3025));

    // A socket file left behind by a dead instance refuses connections...
    const QByteArray stale = QFile::encodeName(WindowMessages::SocketPath(kTitle));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed, and strncpy() fills one byte less than the array, so the path always ends in a NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ::strncpy(address.sun_path, stale.constData(), sizeof address.sun_path - 1);
    // bind() creates the socket file and close() leaves it on disk; without a listen() nobody can
    // connect to it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_FALSE(WindowMessages::Post(kTitle, 3025));
    EXPECT_LT(timer.elapsed(), 1000);

    // ...and the next listener replaces it.
    WindowMessages listener;
    ASSERT_TRUE(listener.Listen(kTitle, handler));
    EXPECT_TRUE(WindowMessages::Post(kTitle, 3026));
    EXPECT_TRUE(RunUntil([&] { return !received.isEmpty(); }));
}

TEST_F(WindowMessagesTest, ASilentPeerIsDroppedAfterASecond)
{
    WindowMessages listener;
    ASSERT_TRUE(listener.Listen(kTitle, handler));
    const QByteArray path = QFile::encodeName(WindowMessages::SocketPath(kTitle));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, "\0\0", 2, 0), 2);
    char byte;
    bool closed = false;
    // recv() returns -1 while the connection is open and idle, and 0 once the listener has closed
    // it. End of stream is reported again on each later call, so the last check in RunUntil()
    // agrees.
    EXPECT_TRUE(RunUntil([&] { return closed = ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }, 3000));
    EXPECT_TRUE(closed);
    ::close(fd);
    EXPECT_TRUE(received.isEmpty());
}

TEST_F(WindowMessagesTest, ARuntimeFolderTooDeepForASocketAddressIsLogged)
{
    // 108 bytes of sun_path hold 107 and the final NUL.
    const QString deep = env.Root() + QString(120, QLatin1Char('r'));
    ASSERT_TRUE(QDir().mkpath(deep));
    // A runtime folder is meant for its owner alone, so the mode leaves the length of the path as
    // the one thing to object to.
    ASSERT_EQ(::chmod(QFile::encodeName(deep).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));
    // SocketPath() still returns the long path; the limit is applied in Listen().
    const QString socket = WindowMessages::SocketPath(kTitle);
    ASSERT_FALSE(socket.isEmpty());

    LogCapture log;
    WindowMessages listener;
    EXPECT_FALSE(listener.Listen(kTitle, handler));
    EXPECT_EQ(log.Lines(),
              QStringList(QStringLiteral("1 -Error-WindowMessages::Listen() > Cannot listen on ") + socket
                          + QStringLiteral(": the path is longer than a socket address holds (107 bytes)")));
    EXPECT_FALSE(QFile::exists(socket));
}
