#pragma once

#include "ServiceFixture.h"
#include "routes_update.h"
#include "app/AppCenter.h"
#include "base/ConfigFile.h"
#include "net/UpdateChecker.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>

// An updater that records its callbacks ("begin 1", "end 0", "install failed")
// and may refuse.
class RecordingUpgrade : public C_RJUpgrade {
public:
    ~RecordingUpgrade() override { SetAutoUpdate(false, 0); }

    void UpdateBegin(bool& proceed) override;
    void UpdateEnd(bool updated, bool& flag) override;
    void InstallFailed() override;

    QStringList Calls() const;
    QDateTime FirstBeginTime() const;

    std::atomic<bool> refuse{false};

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
    QDateTime m_firstBegin;
};

// The stand-in, an application centre whose update address is the
// stand-in's, core settings with a login, and the exit requests recorded.
class UpdateFixture : public ServiceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingUpgrade& Upgrade();
    QString Program() const { return env.Home(); }
    QString Installer() const { return env.Home() + QStringLiteral("Installer/"); }
    QString Work() const { return Installer() + QStringLiteral("InstallFiles/"); }
    QString CoreLog() const;
    // Requests the stand-in saw for this path.
    int Requests(const std::string& path);
    void Offer(const std::string& name, const QByteArray& bytes);
    QList<int> ExitRequests() const;

    C_RJConfigFile store;
    std::unique_ptr<C_RJAppCenter> center;

private:
    std::unique_ptr<RecordingUpgrade> m_upgrade;
    mutable QMutex m_exitMutex;
    QList<int> m_exits;
};

// The test fixture file of that name (tests/fixtures/update/).
QString UpdateFixtureFile(const QString& name);
// Waits up to 20 s for the marker a fixture program writes when it starts:
// key=value lines ("cwd", "home", "argc", "arg" repeated).
QMultiMap<QString, QString> WaitForStartMarker(const QString& path);
// "$" and the eight upper-case hex digits of zlib's CRC-32 of the bytes.
QString CrcText(const QByteArray& bytes);
// The permission bits as `stat -c %a` shows them.
QString ModeOf(const QString& path);
