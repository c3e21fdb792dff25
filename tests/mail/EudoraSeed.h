#pragma once

#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The Eudora data folder of mailgen.py in `base` (ending with '/'), named by
// Eudora's command line in the registry store, with its "Attach/" folder as
// the attachment folder. The generator's manifest.
inline QJsonObject SeedEudora(const QString& base, const QStringList& extraArgs = {})
{
    const ProgramResult gen = RunProgram(PythonProgram(), QStringList{qEnvironmentVariable("SOLVANTA_SOURCE_DIR")
                                                                          + "/tests/fixtures/mail/mailgen.py",
                                                                      "eudora", "--out", base}
                                                              + extraArgs);
    EXPECT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    SeedRegistryValue("HKEY_CURRENT_USER", "Software\\Qualcomm\\Eudora\\CommandLine", "Current", "REG_SZ",
                      ("/opt/eudora/Eudora.exe " + base + " " + base + "eudora.ini").toUtf8());
    SeedRegistryValue("HKEY_CURRENT_USER", "Software\\Qualcomm\\Eudora\\LaunchManager", "Path#1", "REG_SZ",
                      (base + "Attach/").toUtf8());
    return QJsonDocument::fromJson(ReadAll(base + "manifest.json")).object();
}
