/*
 * Starts the GUI module against a recording receiver standing in for the core, and gives tests
 * both directions of the link. Frames the GUI sends land in a mutex-guarded list that readers copy
 * out, while commands from the core go through coreLink.Send followed by one pass of the event
 * loop. What the GUI has handled is read back from its log lines. SetUp installs the recording
 * config before either end connects, and TearDown shuts the link before the module.
 */
#include "BehaviorFixture.h"

#include "support/PumpUntil.h"
#include "support/Unshared.h"

#include <QRegularExpression>

void CoreSide::ConnectionReceive(const quint8* buffer, quint32 size)
{
    C_RJCommand command;
    // Input that does not parse is left out of the record, so frame counts cover well-formed
    // commands only.
    if (!command.Parse(buffer, size))
        return;
    QMutexLocker lock(&m_mutex);
    m_frames << QByteArray(reinterpret_cast<const char*>(buffer), int(size));
}

QList<QByteArray> CoreSide::Frames() const
{
    QMutexLocker lock(&m_mutex);
    return Unshared(m_frames);
}

QList<quint32> CoreSide::Ids() const
{
    QList<quint32> ids;
    // Frames() takes the lock itself; holding the non-recursive mutex here as well would deadlock.
    for (const QByteArray& frame : Frames())
        ids << C_RJCommand(frame.constData(), quint32(frame.size())).GetId();
    return ids;
}

void CoreSide::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_frames.clear();
}

void BehaviorTest::SetUp()
{
    StartModules();
    log = std::make_unique<RecordingLogger>(4);
    InitGui();
    behavior = gui->GetBehavior();
    ASSERT_NE(behavior, nullptr);
    behavior->SetMessageBox(&box);
    // The entry point's exchange and run order, with a recording core side:
    // the core's end connects first.
    I_RJConnectConfig* guiConfig = C_RJBackGUI::GetConnectConfig();
    C_RJBackGUI::SetConnectConfig(&coreConfig);
    coreLink.Init(guiConfig);
    coreLink.Connect();
    gui->ModuleRun();
    // The connection's handler sends the labels and posts the settings reload.
    ASSERT_TRUE(PumpUntil([this] { return Handled().contains(CMD_GET_CONFIG); }));
}

void BehaviorTest::TearDown()
{
    coreLink.Shut();
    gui->ModuleShut();
}

void BehaviorTest::CoreSends(const C_RJCommand& command)
{
    coreLink.Send(command.GetBuffer(), command.GetSize());
    QCoreApplication::processEvents();
}

void BehaviorTest::CoreSends(quint32 id, int boolField)
{
    C_RJCommand command(id);
    // The default -1 adds no field, 0 adds false and 1 adds true.
    if (boolField >= 0)
        command.AddBool(boolField == 1);
    CoreSends(command);
}

QList<quint32> BehaviorTest::Handled() const
{
    static const QRegularExpression start(QStringLiteral("^C_RJBehavior::ProcessCommand\\(\\) > cmdID = (\\d+) Start$"));
    QList<quint32> ids;
    for (const QString& line : log->Lines()) {
        const QRegularExpressionMatch match = start.match(line);
        if (match.hasMatch())
            ids << match.captured(1).toUInt();
    }
    return ids;
}
