#include "GuiFixture.h"

#include "base/Command.h"
#include "gui/Behavior.h"
#include "link/CommandEvent.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"
#include "support/FakeClock.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The core's side of the in-process link: records what the GUI sends.
class CoreSide : public I_RJConnectReceive {
public:
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        C_RJCommand command;
        if (command.Parse(buffer, size))
            received.push_back(QByteArray(reinterpret_cast<const char*>(buffer), int(size)));
    }
    void ConnectionEvent(E_RJConnectState) override {}

    QList<quint32> Ids() const
    {
        QList<quint32> ids;
        for (const QByteArray& frame : received)
            ids << C_RJCommand(frame.constData(), quint32(frame.size())).GetId();
        return ids;
    }

    QList<QByteArray> received;
};

// Counts the command events that reach an object.
class CommandEventCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (dynamic_cast<C_RJCommandEvent*>(event))
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

class BehaviorTest : public GuiTest {
protected:
    void SetUp() override
    {
        StartModules();
        InitGui();
        behavior = gui->GetBehavior();
        ASSERT_NE(behavior, nullptr);
        behavior->installEventFilter(&counter);
        // The entry point's exchange, with a recording core side.
        I_RJConnectConfig* guiConfig = C_RJBackGUI::GetConnectConfig();
        C_RJBackGUI::SetConnectConfig(&coreConfig);
        gui->ModuleRun();
        coreLink.Init(guiConfig);
        coreLink.Connect();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        coreLink.Shut();
        gui->ModuleShut();
    }

    void CoreSends(quint32 id, int boolField = -1)
    {
        C_RJCommand command(id);
        if (boolField >= 0)
            command.AddBool(boolField == 1);
        coreLink.Send(command.GetBuffer(), command.GetSize());
        QCoreApplication::processEvents();
    }

    FakeClock clock;
    CoreSide coreSide;
    C_RJConnectConfigEmpty coreConfig{&coreSide};
    C_RJConnectEmpty coreLink;
    C_RJBehavior* behavior = nullptr;
    CommandEventCounter counter;
};

TEST_F(BehaviorTest, ConnectionSendsTheGuisLabels)
{
    ASSERT_EQ(coreSide.Ids(), QList<quint32>{CMD_TRANSLATE});
    const QByteArray& frame = coreSide.received.first();
    C_RJCommand labels(frame.constData(), quint32(frame.size()));
    QStringList texts;
    for (quint32 i = 0; i < labels.GetCount(); ++i) {
        QString text;
        labels.GetQString(i, text);
        texts << text;
    }
    EXPECT_EQ(texts, (QStringList{"o", "Ko", "Mo", "Go", "Disque local", "Unite amovible", "Lecteur reseau",
                                  "Dossiers Locaux"}));
}

TEST_F(BehaviorTest, FrameThatDoesNotParsePostsNothing)
{
    const int before = counter.count;
    const quint8 junk[] = {'R', 'J', 9, 9, 0};
    behavior->ConnectionReceive(junk, sizeof junk);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.count, before);
    CoreSends(CMD_PING);
    EXPECT_EQ(counter.count, before + 1);
}

TEST_F(BehaviorTest, ReadyAnswerSendsInitAndShowsTheWindow)
{
    coreSide.received.clear();
    CoreSends(CMD_PEER_READY, 1);
    EXPECT_EQ(coreSide.Ids(), QList<quint32>{CMD_INIT});
    EXPECT_TRUE(gui->IsShownAtStart());
    EXPECT_TRUE(gui->isVisible());
}

TEST_F(BehaviorTest, PendingUpdateKeepsTheWindowHidden)
{
    coreSide.received.clear();
    CoreSends(CMD_UPDATE_RESULT, 1);
    EXPECT_TRUE(behavior->IsUpdatePending());
    CoreSends(CMD_PEER_READY, 1);
    EXPECT_EQ(coreSide.Ids(), (QList<quint32>{CMD_UPDATE, CMD_INIT}));
    EXPECT_FALSE(gui->IsShownAtStart());
    EXPECT_FALSE(gui->isVisible());
}

TEST_F(BehaviorTest, NoUpdateShowsAtStartUnlessStoredHidden)
{
    gui->GetGuiStore().Set("hidden_gui", "1");
    CoreSends(CMD_UPDATE_RESULT, 0);
    EXPECT_TRUE(gui->IsShownAtStart());
    EXPECT_FALSE(gui->isVisible());
    gui->GetGuiStore().Set("hidden_gui", "0");
    CoreSends(CMD_UPDATE_RESULT);   // no field reads as false
    EXPECT_TRUE(gui->isVisible());
}

TEST_F(BehaviorTest, CommandBeforeTheModuleIsReadyIsDropped)
{
    gui->ModuleShut();   // no longer ready
    coreSide.received.clear();
    C_RJCommand ready(CMD_PEER_READY);
    ready.AddBool(true);
    behavior->ConnectionReceive(ready.GetBuffer(), ready.GetSize());
    QCoreApplication::processEvents();
    EXPECT_FALSE(gui->IsShownAtStart());
    EXPECT_TRUE(coreSide.received.isEmpty());
}

TEST_F(BehaviorTest, ClosingCoreQuitsTheLoop)
{
    QTimer::singleShot(0, [this] { CoreSends(CMD_CORE_CLOSING); });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(9); });
    EXPECT_EQ(app->exec(), 0);
}

TEST_F(BehaviorTest, PingEveryTenSecondsAndAnswersRecorded)
{
    QTimer* ping = behavior->PingTimer();
    ASSERT_NE(ping, nullptr);
    EXPECT_TRUE(ping->isActive());
    EXPECT_FALSE(ping->isSingleShot());
    EXPECT_EQ(ping->interval(), 10000);
    coreSide.received.clear();
    QMetaObject::invokeMethod(ping, "timeout", Qt::DirectConnection);
    QMetaObject::invokeMethod(ping, "timeout", Qt::DirectConnection);
    EXPECT_EQ(coreSide.Ids(), (QList<quint32>{CMD_PING, CMD_PING}));

    clock.Advance(60000);
    CoreSends(CMD_PING);
    EXPECT_EQ(behavior->LastPingAnswer(), clock.Now());
}

TEST_F(BehaviorTest, ReportRequestSendsTheLog)
{
    coreSide.received.clear();
    auto* event = new C_RJCommandEvent;
    event->SetCommand(new C_RJCommand(CMD_REPORT_REQUEST));
    QCoreApplication::postEvent(behavior, event);
    QCoreApplication::processEvents();
    EXPECT_EQ(coreSide.Ids(), QList<quint32>{CMD_SEND_LOG});
}
