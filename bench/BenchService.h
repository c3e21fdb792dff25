#pragma once

#include "ServiceStandIn.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

// The service stand-in for a benchmark, in a fresh temporary folder that also
// holds the program's folders (SOLVANTA_HOME, the platform root, HOME and the
// XDG folders point into it). Account TEST0001 is the provision account: the
// service pair of the test certificates speaks for it.
class BenchService {
public:
    explicit BenchService(const std::map<std::string, std::string>& accountValues = {{"provision", "1"}});
    ~BenchService();

    // Writes the account, starts the stand-in and puts the test CA and the
    // service pair into the program folder; false (with a word on stderr) on failure.
    bool Start();
    // Points C_RJNet's TLS settings at the program folder's CA and service pair.
    void UseServicePair() const;
    // The settings the stand-in hands out for the account ("{base}" is its address).
    bool WriteSettings(const std::map<std::string, std::string>& settings) const;

    QString Dir() const { return m_dir.path() + QLatin1Char('/'); }   // the temporary folder
    QString Home() const { return Dir() + QStringLiteral("program/"); }   // the program folder
    QString Url(const QString& path) const;
    QString AccountFolder() const;   // the stand-in's folder of TEST0001, ends with '/'
    // curl's arguments for a request with the service pair and the test CA.
    QStringList CurlTls() const;
    svc::ServiceStandIn& Service() { return *m_service; }

    static QString CertPass();

private:
    QTemporaryDir m_dir;
    std::map<std::string, std::string> m_values;
    std::unique_ptr<svc::ServiceStandIn> m_service;
};
