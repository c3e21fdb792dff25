/*
 * Sets up what the centre tests share: a started and registered application centre, a documents
 * folder announced through folders.ini, and the places where a test looks for results.
 */
#include "CentreFixture.h"

#include "support/PlatformSeeds.h"

#include <QDir>

std::unique_ptr<C_RJAppCenter> StartTestCentre(const QString& crashUrl)
{
    auto center = std::make_unique<C_RJAppCenter>();
    // Registered by raw pointer before Init; the returned unique_ptr stays the sole owner.
    SetAppCenter(center.get());
    S_RJAppCenterSetup setup;
    setup.options = S_RJAppCenterSetup::kLogger;
    setup.appName = QStringLiteral("Solvanta");
    setup.companyName = QStringLiteral("Solvanta");
    setup.exeName = QStringLiteral("Solvanta");
    setup.version = QStringLiteral("4.0.6.1199");
    setup.crashUrl = crashUrl;
    setup.logUrl = crashUrl;
    // Loopback, so a request to it never leaves the machine.
    setup.updateUrl = QStringLiteral("https://127.0.0.1:1/current_c.cgi");
    setup.releaseId = QStringLiteral("KTPR7HV4_0_0");
    setup.logFileName = QStringLiteral("Core.log");
    center->Init(setup);
    return center;
}

QString SeedDocuments(const TempEnv& env)
{
    const QString documents = env.UserHome() + QStringLiteral("Documents/");
    QDir().mkpath(documents);
    SeedFoldersIni({{QStringLiteral("personal"), documents}});
    return documents;
}

QString DataFolderOf(const TempEnv& env)
{
    // UserHome() ends with a slash, so the parts are simply joined.
    return env.UserHome() + QStringLiteral(".local/share/Solvanta/");
}

QString CoreLogOf(const TempEnv& env)
{
    return QString::fromUtf8(ReadAll(env.Home() + QStringLiteral("Log/Core.log")));
}
