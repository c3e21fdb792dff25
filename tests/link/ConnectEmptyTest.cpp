/*
 * Drives the in-process link, which hands a sent frame straight to the receiver named in its
 * configuration. A link goes through Init, Connect, Send, Disconnect and Shut, and the tests check
 * what each step returns, logs and reports to the receiver. In the recorded state lists 4 stands
 * for Initialised and 0 for Connected. The last test sends from two threads at once and checks
 * that deliveries neither overlap nor mix.
 */
#include "base/Command.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"

#include "RecordingReceiver.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

namespace {

QByteArray Frame(quint32 id, const QString& text)
{
    C_RJCommand c(id);
    c.AddQString(text);
    return QByteArray(reinterpret_cast<const char*>(c.GetBuffer()), int(c.GetSize()));
}

// Members are destroyed in reverse order, so the link goes first, while the configuration and the
// receiver it was given still exist.
struct Linked {
    RecordingReceiver receiver;
    C_RJConnectConfigEmpty config{&receiver};
    C_RJConnectEmpty link;
};

} // namespace

TEST(ConnectEmpty, SendsOnlyWhenConnectedAndDeliversTheExactBytes)
{
    RecordingLogger log;
    Linked l;
    const QByteArray frame = Frame(CMD_PING, "x");
    EXPECT_FALSE(l.link.Send(frame.constData(), quint32(frame.size())));   // not configured
    ASSERT_TRUE(l.link.Init(&l.config));
    EXPECT_FALSE(l.link.Send(frame.constData(), quint32(frame.size())));   // not connected
    EXPECT_TRUE(l.receiver.Frames().isEmpty());
    EXPECT_TRUE(log.Lines().isEmpty());

    ASSERT_TRUE(l.link.Connect());
    EXPECT_EQ(l.link.GetState(), RJConnectTCPState_Connected);
    EXPECT_TRUE(l.link.Send(frame.constData(), quint32(frame.size())));
    // Read without waiting: the frame has to be delivered by the time Send returns.
    EXPECT_EQ(l.receiver.Frames(), QList<QByteArray>{frame});

    // Bad arguments log one line each, unlike the sends refused above for the link's state, which
    // log nothing.
    EXPECT_FALSE(l.link.Send(frame.constData(), 0));
    EXPECT_FALSE(l.link.Send(nullptr, 5));
    EXPECT_EQ(log.Lines(), QStringList(2, "-Error-C_RJConnectEmpty::Send > par_buffer == NULL || par_size == 0"));
    EXPECT_EQ(l.receiver.Frames().size(), 1);
}

TEST(ConnectEmpty, ConfigurationErrors)
{
    // A valid configuration of the wrong kind, with a real receiver, so that a report from the
    // refused Init would be recorded.
    RecordingReceiver receiver;
    const C_RJConnectConfigTCP tcp(&receiver, C_RJConnectConfigTCP::MODE_SERVER, "127.0.0.1", 17117);
    struct Case {
        const char* name;
        const I_RJConnectConfig* config;
        const char* line;
    } cases[] = {
        {"null", nullptr, "-Error-C_RJConnectEmpty::Init > par_config == NULL"},
        {"TCP", &tcp, "-Error-C_RJConnectEmpty::Init > par_config->GetType() != CONNECT_TYPE_EMPTY"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RecordingLogger log;
        C_RJConnectEmpty link;
        EXPECT_FALSE(link.Init(k.config));
        EXPECT_EQ(log.Lines(), QStringList{k.line});
        EXPECT_EQ(link.GetState(), RJConnectTCPState_None);
        EXPECT_FALSE(link.Connect());
    }
    EXPECT_TRUE(receiver.States().isEmpty());
}

TEST(ConnectEmpty, ReportsOnlyConnectedAndInitialised)
{
    Linked l;
    ASSERT_TRUE(l.link.Init(&l.config));
    ASSERT_TRUE(l.link.Connect());
    EXPECT_FALSE(l.link.Connect());   // only from Initialised
    ASSERT_TRUE(l.link.Disconnect());
    EXPECT_EQ(l.link.GetState(), RJConnectTCPState_Initialised);
    EXPECT_EQ(l.receiver.States(), (QList<int>{4, 0, 4}));   // no 1 from Disconnect

    ASSERT_TRUE(l.link.Connect());
    ASSERT_TRUE(l.link.Init(&l.config));   // does not need state 5
    EXPECT_EQ(l.receiver.States(), (QList<int>{4, 0, 4, 0, 4}));

    // Shut moves the state to None without a report, so the list still has the five entries from
    // above at the end.
    ASSERT_TRUE(l.link.Shut());
    EXPECT_EQ(l.link.GetState(), RJConnectTCPState_None);
    l.link.SetState(RJConnectTCPState_Connected);
    EXPECT_EQ(l.link.GetState(), RJConnectTCPState_Connected);
    EXPECT_EQ(l.receiver.States().size(), 5);   // stored, not reported
}

TEST(ConnectEmpty, DestructionReportsNothing)
{
    RecordingReceiver receiver;
    C_RJConnectConfigEmpty config(&receiver);
    {
        // The link dies while connected, and the receiver outlives it to show that no third state
        // arrives.
        C_RJConnectEmpty link;
        ASSERT_TRUE(link.Init(&config));
        ASSERT_TRUE(link.Connect());
    }
    EXPECT_EQ(receiver.States(), (QList<int>{4, 0}));
}

namespace {
// Checks that no two deliveries overlap and that each frame arrives whole.
class SerialReceiver : public RecordingReceiver {
public:
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        // fetch_add returns the count before the increment, so anything but 0 means another
        // delivery is still inside. The yield that follows widens the window in which an overlap
        // could happen.
        if (m_inside.fetch_add(1) != 0)
            m_overlaps++;
        QThread::yieldCurrentThread();
        RecordingReceiver::ConnectionReceive(buffer, size);
        m_inside--;
    }
    std::atomic<int> m_inside{0};
    std::atomic<int> m_overlaps{0};
};
}

TEST(ConnectEmpty, SendsFromTwoThreadsArriveWholeAndOneAtATime)
{
    SerialReceiver receiver;
    C_RJConnectConfigEmpty config(&receiver);
    C_RJConnectEmpty link;
    ASSERT_TRUE(link.Init(&config));
    ASSERT_TRUE(link.Connect());
    constexpr int perThread = 500;
    // Number and text both follow from i, so the reader can tell a mixed frame: with id 1, i = 52
    // gives three letters b. The lambda returns nothing, as ASSERT_TRUE requires.
    auto sender = [&link](quint32 id) {
        C_RJCommand c;
        for (int i = 0; i < perThread; ++i) {
            c.Init(id);
            c.AddUInt32(quint32(i));
            c.AddQString(QString(i % 50 + 1, QChar('a' + id)));
            ASSERT_TRUE(link.Send(c.GetBuffer(), c.GetSize()));
        }
    };
    std::thread a(sender, 1), b(sender, 2);
    a.join();
    b.join();
    EXPECT_EQ(receiver.m_overlaps, 0);
    const QList<QByteArray> frames = receiver.Frames();
    ASSERT_EQ(frames.size(), 2 * perThread);
    // Indexed by sender id, so slot 0 stays unused. The ASSERT on the id below keeps the index in
    // range.
    int next[3] = {0, 0, 0};
    for (const QByteArray& bytes : frames) {
        C_RJCommand c(bytes.constData(), quint32(bytes.size()));
        quint32 n = 0;
        QString text;
        ASSERT_TRUE(c.GetId() == 1 || c.GetId() == 2);
        ASSERT_TRUE(c.GetUInt32(0, n));
        ASSERT_TRUE(c.GetQString(1, text));
        EXPECT_EQ(int(n), next[c.GetId()]++);   // in order per sender
        EXPECT_EQ(text, QString(int(n) % 50 + 1, QChar('a' + int(c.GetId()))));
        EXPECT_EQ(c.GetCount(), 2u);
    }
}
