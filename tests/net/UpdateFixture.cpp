#include "UpdateFixture.h"

#include "platform/AppExit.h"
#include "platform/Clock.h"
#include "support/Process.h"
#include "support/Unshared.h"

#include <QFile>
#include <QThread>

#include <zlib.h>

void RecordingUpgrade::UpdateBegin(bool& proceed)
{
    QMutexLocker lock(&m_mutex);
    // Noted before the refusal below, so a refused update still reads "begin 1".
    m_calls << QStringLiteral("begin %1").arg(int(proceed));
    // Kept from the first call alone, and read from the platform clock so that it follows a fake
    // one.
    if (!m_firstBegin.isValid())
        m_firstBegin = plat::Now();
    if (refuse)
        proceed = false;
}

void RecordingUpgrade::UpdateEnd(bool updated, bool& flag)
{
    QMutexLocker lock(&m_mutex);
    m_calls << QStringLiteral("end %1").arg(int(updated));
    EXPECT_FALSE(flag);
}

void RecordingUpgrade::InstallFailed()
{
    QMutexLocker lock(&m_mutex);
    m_calls << QStringLiteral("install failed");
}

QStringList RecordingUpgrade::Calls() const
{
    QMutexLocker lock(&m_mutex);
    return Unshared(m_calls);
}

QDateTime RecordingUpgrade::FirstBeginTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_firstBegin;
}

void UpdateFixture::SetUp()
{
    ServiceFixture::SetUp();
    // A failed ASSERT in the base SetUp leaves just that function, so it has to be asked for here.
    if (HasFatalFailure())
        return;
    center = std::make_unique<C_RJAppCenter>();
    SetAppCenter(center.get());
    S_RJAppCenterSetup setup;
    setup.options = S_RJAppCenterSetup::kLogger;
    setup.appName = setup.companyName = setup.exeName = QStringLiteral("Solvanta");
    setup.version = QStringLiteral("4.0.6.1199");
    setup.updateUrl = QString::fromStdString(Url("/current_c.cgi"));
    setup.releaseId = QStringLiteral("KTPR7HV4_0_0");
    setup.logFileName = QStringLiteral("Core.log");
    center->Init(setup);
    store.SetFileName(Program() + QStringLiteral("config.cfg"));
    for (const char* key : {"url_stats", "url_cgi_gonogo", "email", "clef1", "tmp_path", "proxyhost"})
        store.Set(QLatin1String(key), QString());
    store.Set(QStringLiteral("login"), QStringLiteral("TEST0001"));
    center->SetConfig(&store);
    plat::SetAppExitHandler([this](int code) {
        QMutexLocker lock(&m_exitMutex);
        m_exits << code;
    });
    // Made here, not on first use: a test that calls Upgrade() from two
    // threads at once would otherwise build two, and the second one's
    // assignment would stop the first one's update while it runs.
    m_upgrade = std::make_unique<RecordingUpgrade>();
}

void UpdateFixture::TearDown()
{
    // The updater goes first: its destructor switches the periodic check off, while the centre and
    // the exit handler still exist.
    m_upgrade.reset();
    plat::SetAppExitHandler({});
    center.reset();
    ServiceFixture::TearDown();
}

RecordingUpgrade& UpdateFixture::Upgrade()
{
    return *m_upgrade;
}

QString UpdateFixture::CoreLog() const
{
    return QString::fromUtf8(ReadAll(Program() + QStringLiteral("Log/Core.log")));
}

int UpdateFixture::Requests(const std::string& path)
{
    int count = 0;
    for (const svc::RequestRecord& record : service().log().Requests())
        count += record.path == path ? 1 : 0;
    return count;
}

void UpdateFixture::Offer(const std::string& name, const QByteArray& bytes)
{
    ASSERT_TRUE(service().update().Offer(name, bytes.toStdString()));
}

QList<int> UpdateFixture::ExitRequests() const
{
    QMutexLocker lock(&m_exitMutex);
    return Unshared(m_exits);
}

QString UpdateFixtureFile(const QString& name)
{
    return qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/update/") + name;
}

QMultiMap<QString, QString> WaitForStartMarker(const QString& path)
{
    for (int i = 0; i < 2000 && !QFile::exists(path); ++i)
        QThread::msleep(10);
    QMultiMap<QString, QString> values;
    const QStringList lines = QString::fromUtf8(ReadAll(path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // QMultiMap returns the values of one key newest first. Inserting the lines from last to first
    // therefore gives repeated "arg" lines back in file order. Everything after the first "="
    // belongs to the value, further "=" included.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        values.insert(it->section(QLatin1Char('='), 0, 0), it->section(QLatin1Char('='), 1));
    return values;
}

QString CrcText(const QByteArray& bytes)
{
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                            uInt(bytes.size()));
    // Padded with zeros to eight digits: a CRC of 0xabc becomes "$00000ABC".
    return QStringLiteral("$%1").arg(qulonglong(crc), 8, 16, QLatin1Char('0')).toUpper();
}

QString ModeOf(const QString& path)
{
    return QString::fromLatin1(RunProgram(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path}).out)
        .trimmed();
}
