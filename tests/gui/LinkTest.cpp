// The GUI as the TCP client of a core on this computer: every link state is
// handled on the GUI thread, a lost core is connected again after a delay, a
// core that is not there is not tried again.
#include "GuiFixture.h"

#include "base/Command.h"
#include "gui/Behavior.h"
#include "link/ConnectConfig.h"
#include "link/ConnectTCP.h"
#include "platform/loopback_socket.h"
#include "support/PumpUntil.h"
#include "support/RecordingSink.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kReconnectMs = 300;

// The core's end: a TCP server on a free port that records what arrives.
class CoreServer : public I_RJConnectReceive {
public:
    ~CoreServer() override
    {
        if (link.GetState() != RJConnectTCPState_None) {
            link.Disconnect();
            link.Shut();
        }
    }
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        QMutexLocker lock(&m_mutex);
        m_ids << C_RJCommand(buffer, size).GetId();
    }
    void ConnectionEvent(E_RJConnectState) override {}

    // Listens on the port (0: any free one); the port it listens on.
    quint16 Listen(quint16 port)
    {
        const C_RJConnectConfigTCP config(this, C_RJConnectConfigTCP::MODE_SERVER, "127.0.0.1", port);
        EXPECT_TRUE(link.Init(&config) && link.Connect());
        EXPECT_TRUE(PumpUntil([&] { return link.GetBoundPort() != 0; }));
        return link.GetBoundPort();
    }
    // Drops the GUI, then listens again on the same port.
    void Restart()
    {
        const quint16 port = link.GetBoundPort();
        link.Disconnect();
        link.Shut();
        Listen(port);
    }
    int Count(quint32 id) const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_ids.count(id));
    }

    C_RJConnectTCP link;

private:
    mutable QMutex m_mutex;
    QList<quint32> m_ids;
};

// A port nothing listens on.
quint16 FreePort()
{
    const int socket = plat::TcpSocket();
    EXPECT_TRUE(plat::BindLoopback(socket, 0));
    const quint16 port = plat::LocalPort(socket);
    plat::Close(socket);
    return port;
}

} // namespace

class LinkTest : public GuiTest {
protected:
    ~LinkTest() override { C_RJBackGUI::SetTcpPortForTests(0); }

    // The GUI module as a separate process's GUI would start: any launch code
    // but the in-process one.
    void StartGui(quint16 port)
    {
        C_RJBackGUI::SetTcpPortForTests(port);
        StartModules();
        log = std::make_unique<RecordingLogger>(2);
        C_RJLaunchEvent launch(0);
        ASSERT_TRUE(gui->ModuleInit(&launch));
        C_RJBehavior* behavior = gui->GetBehavior();
        behavior->SetTimingsForTests(C_RJBehavior::PING_INTERVAL_MS, C_RJBehavior::TICK_INTERVAL_MS, kReconnectMs);
        behavior->SetStateHookForTests([this](E_RJConnectState state) {
            states << int(state);
            onGuiThread = onGuiThread && QThread::currentThread() == app->thread();
        });
        gui->ModuleRun();
    }

    std::unique_ptr<RecordingLogger> log;
    QList<int> states;
    bool onGuiThread = true;
};

TEST_F(LinkTest, ALostCoreIsConnectedAgainAndGetsTheLabelsAgain)
{
    CoreServer core;
    StartGui(core.Listen(0));
    ASSERT_TRUE(PumpUntil([&] { return core.Count(CMD_TRANSLATE) == 1; }));

    core.Restart();
    ASSERT_TRUE(PumpUntil([&] { return core.Count(CMD_TRANSLATE) == 2; }));
    EXPECT_TRUE(states.contains(RJConnectEvent_Disconnected));
    EXPECT_EQ(states.count(RJConnectTCPState_Connected), 2);
    EXPECT_TRUE(log->Has("C_RJBehavior::ConnectionEvent() > Core Disconnected"));
    EXPECT_TRUE(onGuiThread);
    gui->ModuleShut();
}

TEST_F(LinkTest, ACoreThatIsNotThereIsNotTriedAgain)
{
    StartGui(FreePort());
    ASSERT_TRUE(PumpUntil([&] { return states.contains(RJConnectEvent_ConnectionFailed); }));
    // Well past the reconnect delay: no second attempt.
    PumpUntil([] { return false; }, 3 * kReconnectMs);
    EXPECT_EQ(states.count(RJConnectTCPState_WaitingForConnection), 1);
    EXPECT_EQ(gui->GetLink()->GetState(), RJConnectTCPState_Initialised);
    EXPECT_TRUE(log->Has("C_RJBehavior::ConnectionEvent() > Core Not Connected"));
    EXPECT_TRUE(onGuiThread);
    gui->ModuleShut();
}
