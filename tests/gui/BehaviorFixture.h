#pragma once

#include "GuiFixture.h"

#include "FakeMessageBox.h"
#include "base/Command.h"
#include "gui/Behavior.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"
#include "support/FakeClock.h"
#include "support/RecordingSink.h"

#include <QList>
#include <QMutex>

#include <memory>

// The core's side of the in-process link: records what the GUI sends, from
// any thread.
class CoreSide : public I_RJConnectReceive {
public:
    void ConnectionReceive(const quint8* buffer, quint32 size) override;
    void ConnectionEvent(E_RJConnectState) override {}

    QList<QByteArray> Frames() const;
    QList<quint32> Ids() const;
    void Clear();

private:
    mutable QMutex m_mutex;
    QList<QByteArray> m_frames;
};

// The GUI module started and run against a recording core side, as the entry
// point runs it in one process, with a fake message box and every log line
// down to level 4 recorded.
class BehaviorTest : public GuiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The core sends a command; the GUI's events then run once.
    void CoreSends(const C_RJCommand& command);
    void CoreSends(quint32 id, int boolField = -1);
    // The ids ProcessCommand started on, in order, from its level-4 lines.
    QList<quint32> Handled() const;

    FakeClock clock;
    std::unique_ptr<RecordingLogger> log;
    CoreSide coreSide;
    C_RJConnectConfigEmpty coreConfig{&coreSide};
    C_RJConnectEmpty coreLink;
    FakeMessageBox box;
    C_RJBehavior* behavior = nullptr;
};
