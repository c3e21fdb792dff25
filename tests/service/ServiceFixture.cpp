#include "ServiceFixture.h"

#include "net/Net.h"

#include <QFile>

std::string ServiceFixture::CertsDir()
{
    return SOLVANTA_TEST_CERTS_DIR;
}

std::string ServiceFixture::CertPass()
{
    return SOLVANTA_TEST_CERT_PASS;
}

namespace {

// Every stand-in of a test serves the fixture's news pages.
svc::Options TestOptions(const QString& dir)
{
    svc::Options options;
    options.dir = dir.toStdString();
    options.certsDir = SOLVANTA_TEST_CERTS_DIR;
    options.newsDir = (qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/news").toStdString();
    return options;
}

} // namespace

std::string ServiceFixture::ServiceDir() const
{
    return m_service->options().dir;
}

void ServiceFixture::SetUp()
{
    const QString home = env.Home();
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"ca.pem", "cacert.pem"},
                                   {"service_pub.pem", "service_pub.pem"},
                                   {"service_priv.pem", "service_priv.pem"}}) {
        // QFile::copy refuses to overwrite, so a file of that name must be gone first.
        QFile::remove(home + to);
        ASSERT_TRUE(QFile::copy(QString::fromStdString(Cert(from)), home + to)) << from;
    }
    ASSERT_TRUE(C_RJNet::GlobalInit());
    UseServicePair();
    m_service = std::make_unique<svc::ServiceStandIn>(TestOptions(env.Path("service")));
    ASSERT_TRUE(m_service->Start());
}

void ServiceFixture::UseServicePair()
{
    const QString home = env.Home();
    C_RJNet::SetCaInfo(home + "cacert.pem");
    C_RJNet::SetSslCert(home + "service_pub.pem");
    C_RJNet::SetSslKey(home + "service_priv.pem");
    C_RJNet::SetSslKeyPassword(QString::fromStdString(CertPass()));
}

void ServiceFixture::TearDown()
{
    // m_service is still null when an assertion in SetUp failed before creating it.
    if (m_service)
        m_service->Stop();
}

std::unique_ptr<svc::ServiceStandIn> ServiceFixture::StartExtra(
    const std::function<void(svc::Options&)>& adjust)
{
    // The counter goes up before use, so the folders are service-extra1, service-extra2 and so on,
    // apart from the main one.
    svc::Options options = TestOptions(env.Path("service-extra" + QString::number(++m_extra)));
    adjust(options);
    auto extra = std::make_unique<svc::ServiceStandIn>(options);
    if (!extra->Start())
        return nullptr;
    return extra;
}

ProgramResult ServiceFixture::CurlWithPair(const std::string& pair, const std::string& path,
                                           const QStringList& extra) const
{
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    // -sS hides the progress meter but keeps errors on stderr; --max-time ends a hung transfer
    // after 60 seconds.
    const QStringList args{"-sS", "--max-time", "60", "--cacert", q(Cert("ca.pem")), "--cert",
                           q(Cert(pair + "_pub.pem")), "--key", q(Cert(pair + "_priv.pem")), "--pass", q(CertPass())};
    return RunProgram("curl", args + extra + QStringList{q(Url(path))});
}
