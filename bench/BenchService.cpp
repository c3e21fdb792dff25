#include "BenchService.h"

#include "Accounts.h"
#include "net/Net.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

QString CertsDir()
{
    return QStringLiteral(SOLVANTA_TEST_CERTS_DIR "/");
}

} // namespace

BenchService::BenchService(const std::map<std::string, std::string>& accountValues) : m_values(accountValues) {}

BenchService::~BenchService()
{
    if (m_service)
        m_service->Stop();
}

QString BenchService::CertPass()
{
    return QStringLiteral(SOLVANTA_TEST_CERT_PASS);
}

bool BenchService::Start()
{
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "bench: no temporary folder\n");
        return false;
    }
    const QString dir = Dir();
    // The environment belongs to the whole process, so modules created later and child programs
    // see these folders too.
    qputenv("SOLVANTA_HOME", Home().toUtf8());
    qputenv("SOLVANTA_PLATFORM_ROOT", (dir + "platform").toUtf8());
    qputenv("HOME", (dir + "home").toUtf8());
    qputenv("XDG_DATA_HOME", (dir + "data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (dir + "config").toUtf8());
    qputenv("XDG_CACHE_HOME", (dir + "cache").toUtf8());
    for (const char* folder : {"program", "platform", "home", "data", "config", "cache"})
        QDir().mkpath(dir + folder);
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"ca.pem", "cacert.pem"},
                                   {"service_pub.pem", "service_pub.pem"},
                                   {"service_priv.pem", "service_priv.pem"}}) {
        // The CA changes its name on the way, the pair keeps its own. QFile::copy() does not
        // overwrite, so a second Start() on the same object ends here with false.
        if (!QFile::copy(CertsDir() + from, Home() + to)) {
            std::fprintf(stderr, "bench: cannot copy the certificate %s\n", from);
            return false;
        }
    }

    svc::Options options;
    options.dir = (dir + "service").toStdString();
    options.certsDir = CertsDir().toStdString();
    svc::Account account;
    account.serial = "TEST0001";
    account.values = m_values;
    if (!svc::WriteAccount(options.dir, account)) {
        std::fprintf(stderr, "bench: cannot write the account\n");
        return false;
    }
    m_service = std::make_unique<svc::ServiceStandIn>(options);
    if (!m_service->Start()) {
        std::fprintf(stderr, "bench: the stand-in did not start\n");
        return false;
    }
    C_RJNet::GlobalInit();
    UseServicePair();
    return true;
}

void BenchService::UseServicePair() const
{
    // These are static settings shared by the whole process, so a benchmark that has changed them
    // can call this again to return to the service pair.
    C_RJNet::SetCaInfo(Home() + "cacert.pem");
    C_RJNet::SetSslCert(Home() + "service_pub.pem");
    C_RJNet::SetSslKey(Home() + "service_priv.pem");
    C_RJNet::SetSslKeyPassword(CertPass());
}

bool BenchService::WriteSettings(const std::map<std::string, std::string>& settings) const
{
    const auto account = svc::ReadAccount(m_service->options().dir, "TEST0001");
    return account && svc::WriteSettings(*account, settings);
}

QString BenchService::Url(const QString& path) const
{
    // The path is appended as it stands, so it brings its own leading slash, as in /cgi/stats.cgi.
    return QString::fromStdString(m_service->BaseUrl()) + path;
}

QString BenchService::AccountFolder() const
{
    return QString::fromStdString(m_service->options().dir) + "/accounts/TEST0001/";
}

QStringList BenchService::CurlTls() const
{
    // Callers append their own arguments and the address to this list. With -sS curl hides its
    // progress but still reports errors.
    return {"-sS", "--cacert", Home() + "cacert.pem", "--cert", Home() + "service_pub.pem",
            "--key", Home() + "service_priv.pem", "--pass", CertPass()};
}
