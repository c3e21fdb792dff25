#pragma once

// A real core module in process, with a recording GUI at the other end of the
// link. Commands go in as frames, exactly as the GUI or an action sends them.

#include "TestActions.h"
#include "app/Module.h"
#include "app_core/Core.h"
#include "base/ConfigFile.h"
#include "core/ActionUpdate.h"
#include "core/CoreParts.h"
#include "core/SchedulerImpl.h"
#include "link/ConnectConfig.h"
#include "link/RecordingReceiver.h"
#include "platform/Clock.h"
#include "support/TempEnv.h"
#include "support/Unshared.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>

// The production update action without its periodic check: a check every
// three hours would run flat out in virtual time. Tests run checks themselves.
class UpdateWithoutPeriod : public I_RJUpdateAction {
public:
    void InitChecker() override { m_action.InitChecker(); }
    void SetAutoUpdate(bool, int) override {}
    void CheckNow() override { m_action.CheckNow(); }

private:
    C_RJActionUpdate m_action;
};

// The production parts, with test prototypes where the harness asks for them
// and a recording installer. Without `withStart` the scheduler has no start-up
// requests and the core no update checker.
class HarnessParts : public C_RJCoreParts {
public:
    HarnessParts(ActionBoard& board, std::function<bool(quint32)> blocking, bool withStart)
        : m_board(board), m_blocking(std::move(blocking)), m_withStart(withStart) {}
    I_RJUpdateAction* NewUpdateAction() override { return m_withStart ? new UpdateWithoutPeriod : nullptr; }
    I_RJScheduler* Scheduler() override
    {
        return m_withStart ? C_RJCoreParts::Scheduler() : C_RJScheduler::Instance();
    }
    I_RJAction* NewPrototype(quint32 id) override
    {
        return m_blocking(id) ? new BlockingAction(m_board) : C_RJCoreParts::NewPrototype(id);
    }
    bool InstallUpdate(const QString& guiExe, const QString& guiName) override
    {
        installs << (QStringList() << guiExe << guiName);
        return false;
    }
    QList<QStringList> installs;

private:
    ActionBoard& m_board;
    std::function<bool(quint32)> m_blocking;
    bool m_withStart;
};

// The GUI end: every frame, with the clock's monotonic time when it arrived.
class GuiRecorder : public RecordingReceiver {
public:
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        {
            QMutexLocker lock(&m_timesMutex);
            m_times << plat::MonotonicMs();
        }
        RecordingReceiver::ConnectionReceive(buffer, size);
    }
    QList<qint64> Times() const
    {
        QMutexLocker lock(&m_timesMutex);
        return Unshared(m_times);
    }

private:
    mutable QMutex m_timesMutex;
    QList<qint64> m_times;
};

// One frame as the GUI builds it.
struct Frame {
    Frame(quint32 i, const QString& t = QString(), int code = -1) : id(i), text(t), answerCode(code) {}

    quint32 id;
    QString text;      // a text field when not null
    int answerCode;    // the answer flag with this code when 0 or more

    C_RJCommand Build() const
    {
        C_RJCommand c(id);
        if (!text.isNull())
            c.AddQString(text);
        if (answerCode >= 0)
            c.SetAnswer(quint8(answerCode));
        return c;
    }
};

class CoreHarness {
public:
    // Every id for which `blocking` is true gets a blocking test prototype.
    // Without `env` the harness has temporary folders of its own.
    explicit CoreHarness(std::function<bool(quint32)> blocking = [](quint32) { return true; },
                         TempEnv* env = nullptr, bool withStart = false)
        : m_ownEnv(env ? nullptr : std::make_unique<TempEnv>()), m_env(env ? env : m_ownEnv.get())
    {
        board.Release(CMD_PING);   // pings end at once: they mark what was handled
        auto parts = std::make_unique<HarnessParts>(board, std::move(blocking), withStart);
        m_parts = parts.get();
        core = std::make_unique<C_RJCore>(&app, std::move(parts));
        C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
        core->ModuleInit(&launch);
        scheduler = C_RJScheduler::Instance();
    }
    ~CoreHarness()
    {
        if (core && !m_shut)
            Shut();
        board.ReleaseAll();   // nothing may outlive the test
        core.reset();
    }

    // Runs the core with the recording GUI at the other end.
    void Run()
    {
        C_RJCore::SetConnectConfig(&m_guiConfig);
        core->ModuleRun();
    }
    bool Shut()
    {
        m_shut = true;
        return core->ModuleShut();
    }

    void Deliver(const C_RJCommand& command) { GetScheduler()->ConnectionReceive(command.GetBuffer(), command.GetSize()); }
    void Deliver(const Frame& frame) { Deliver(frame.Build()); }
    // Delivers a ping and waits until the core has handled it and it has
    // ended: everything delivered before has been handled too.
    bool Settle()
    {
        const std::vector<quint32> before = board.StartedIds();
        const auto pings = std::count(before.begin(), before.end(), CMD_PING);
        Deliver(C_RJCommand(CMD_PING));
        return PumpUntil([&] {
            const std::vector<quint32> ids = board.StartedIds();
            return std::count(ids.begin(), ids.end(), CMD_PING) > pings && !scheduler->IsRunning(CMD_PING);
        });
    }
    // The command ids started so far, pings left out.
    std::vector<quint32> Started() const
    {
        std::vector<quint32> ids = board.StartedIds();
        ids.erase(std::remove(ids.begin(), ids.end(), CMD_PING), ids.end());
        return ids;
    }
    bool WaitStarted(const std::vector<quint32>& ids) { return PumpUntil([&] { return Started() == ids; }); }

    // Frames the GUI received, parsed.
    QList<C_RJCommand> GuiFrames() const
    {
        QList<C_RJCommand> frames;
        for (const QByteArray& f : gui.Frames())
            frames.append(C_RJCommand(f.constData(), quint32(f.size())));
        return frames;
    }
    std::vector<quint32> GuiIds() const
    {
        std::vector<quint32> ids;
        for (const C_RJCommand& c : GuiFrames())
            ids.push_back(c.GetId());
        return ids;
    }
    QString CoreLog() const { return QString::fromUtf8(ReadAll(m_env->Home() + QStringLiteral("Log/Core.log"))); }
    TempEnv& Env() { return *m_env; }
    C_RJConfigFile& Config() { return core->GetConfig(); }
    HarnessParts& Parts() { return *m_parts; }

private:
    std::unique_ptr<TempEnv> m_ownEnv;
    TempEnv* m_env;

public:
    int argc = 1;
    char arg0[8] = "test";
    char* argv[1] = {arg0};
    QCoreApplication app{argc, argv};
    ActionBoard board;
    GuiRecorder gui;
    std::unique_ptr<C_RJCore> core;
    C_RJScheduler* scheduler = nullptr;

private:
    C_RJConnectConfigEmpty m_guiConfig{&gui};
    HarnessParts* m_parts = nullptr;
    bool m_shut = false;
};
