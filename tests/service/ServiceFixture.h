#pragma once

#include "ServiceStandIn.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <functional>
#include <memory>
#include <string>

// A stand-in of the service in the test's own folders, on a free loopback port.
// The program folder gets the test CA as "cacert.pem" and the service pair
// ("service_pub.pem", "service_priv.pem"), and C_RJNet's TLS settings point at them.
class ServiceFixture : public TempEnvTest {
protected:
    void SetUp() override;
    void TearDown() override;

    svc::ServiceStandIn& service() { return *m_service; }
    // Points C_RJNet's TLS settings at the program folder's CA and service pair.
    void UseServicePair();
    std::string Url(const std::string& path) const { return m_service->BaseUrl() + path; }
    std::string ServiceDir() const;   // the stand-in's storage folder

    // Another stand-in on a free port in its own folder, options changed by `adjust`.
    std::unique_ptr<svc::ServiceStandIn> StartExtra(const std::function<void(svc::Options&)>& adjust);

    static std::string CertsDir();    // the build's test certificates
    static std::string CertPass();    // pass phrase of their client keys
    static std::string Cert(const std::string& name) { return CertsDir() + "/" + name; }
    // curl against the stand-in with a client pair of the test certificates
    // ("service" or "user_<serial>"), the test CA and the extra arguments.
    ProgramResult CurlWithPair(const std::string& pair, const std::string& path, const QStringList& extra) const;

private:
    std::unique_ptr<svc::ServiceStandIn> m_service;
    int m_extra = 0;
};
