#pragma once

// The service client against the stand-in, inside a real core module: its
// settings store, folders, log file and action number.

#include "NetTestUtil.h"
#include "app_core/Core.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "core/CoreParts.h"
#include "core/Scheduler.h"
#include "net/BackNet.h"
#include "support/NoEngineParts.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>
#include <vector>

inline QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Keeps what the core sends to the GUI: the id, the first field as a code or a
// text, and a second code.
class RecordingScheduler : public SchedulerStub {
public:
    struct Sent {
        quint32 id = 0;
        quint32 code = 0;
        QString text;
        quint32 code2 = 0;
    };

    bool SendCommand(I_RJCommand* command) override
    {
        Sent s;
        s.id = command->GetId();
        command->GetUInt32(0, s.code);
        command->GetQString(0, s.text);
        command->GetUInt32(1, s.code2);
        QMutexLocker lock(&m_mutex);
        m_sent.push_back(s);
        return true;
    }
    std::vector<Sent> All() const
    {
        QMutexLocker lock(&m_mutex);
        return m_sent;
    }

private:
    mutable QMutex m_mutex;
    std::vector<Sent> m_sent;
};

// Account TEST0001 is the provision account: the service pair speaks for it.
// The program folder is also the per-user data folder (no user-folder file).
class BackNetTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(SV_RJTAR_FILE), env.Home() + "libRJTar.so"));
        svc::Account seed;
        seed.serial = "TEST0001";
        seed.values = {{"provision", "1"}, {"clef1", "clef-one-secret"}, {"clef2", "clef-two-secret"}};
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), seed));
        account = *svc::ReadAccount(ServiceDir(), "TEST0001");
        ASSERT_TRUE(svc::WriteSettings(account, {{"url_stats", "{base}/cgi/stats.cgi"}, {"maxsize", "5000"}}));
        SetScheduler(&scheduler);
        StartCore();
        Store().Set("url_cgi_gonogo", QUrl("/cgi/gonogo.cgi"));
        Store().Set("url_update", QUrl("/echo"));
        Store().Set("url_stats", QUrl("/cgi/stats.cgi"));
        ASSERT_TRUE(Store().Save(true));
        ApplyNetworkSettings(false);
    }
    void TearDown() override
    {
        SetScheduler(nullptr);
        core.reset();
        ServiceFixture::TearDown();
    }

    // The parts the core starts with: by default none of its engine.
    virtual std::unique_ptr<I_RJCoreParts> NewParts() { return std::make_unique<NoEngineParts>(); }

    // One program start: the core loads its settings and sets up the network.
    void StartCore()
    {
        core.reset();
        core = std::make_unique<C_RJCore>(QCoreApplication::instance(), NewParts());
        C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
        core->ModuleInit(&launch);
    }

    C_RJConfigFile& Store() { return core->GetConfig(); }
    QString QUrl(const std::string& path) const { return Q(Url(path)); }
    QString Data() const { return GetAppCenter()->GetUserDataPath(); }
    QString Logs() const { return GetAppCenter()->GetLogsPath(); }
    QString Tmp() const { return GetAppCenter()->GetTmpPath(); }
    QString Folder() const { return Q(account.folder); }   // the account's folder on the service side
    QString CoreLog() const { return QString::fromUtf8(ReadAll(env.Home() + "Log/Core.log")); }
    svc::RequestRecord Last() { return service().log().Requests().back(); }
    std::vector<RecordingScheduler::Sent> Sent() const { return scheduler.All(); }

    RecordingScheduler scheduler;
    std::unique_ptr<C_RJCore> core;
    svc::Account account;
    C_RJBackNet net;
};
