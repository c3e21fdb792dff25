#pragma once

#include "app/AppCenter.h"
#include "support/TempEnv.h"

#include <QString>

#include <memory>

// The application centre as the core module starts it (without the crash
// handler), created, registered and initialised in the environment's program folder.
std::unique_ptr<C_RJAppCenter> StartTestCentre(const QString& crashUrl = QString());
// Gives the user a documents folder, <home>/Documents/, through folders.ini.
QString SeedDocuments(const TempEnv& env);
QString DataFolderOf(const TempEnv& env);     // the default per-user data folder
QString CoreLogOf(const TempEnv& env);        // the log file's text

class CentreTest : public TempEnvTest {
protected:
    void SetUp() override { SeedDocuments(env); }
    void TearDown() override { StopCentre(); }

    void StartCentre(const QString& crashUrl = QString()) { center = StartTestCentre(crashUrl); }
    void StopCentre() { center.reset(); }
    QString Documents() const { return env.UserHome() + QStringLiteral("Documents/"); }
    QString DataFolder() const { return DataFolderOf(env); }
    QString CoreLog() const { return CoreLogOf(env); }

    std::unique_ptr<C_RJAppCenter> center;
};
