#pragma once

#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The Outlook Express store of mailgen.py under the platform root, the
// registry value of the address book pointing at its WAB file, and the store
// component and mail agent in the program folder. The generator's manifest.
inline QJsonObject SeedOEStore(const TempEnv& env, const QStringList& extraArgs = {})
{
    const ProgramResult gen = RunProgram(PythonProgram(), QStringList{qEnvironmentVariable("SOLVANTA_SOURCE_DIR")
                                                                          + "/tests/fixtures/mail/mailgen.py",
                                                                      "oestore", "--out", env.PlatformRoot()}
                                                              + extraArgs);
    EXPECT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    const QJsonObject manifest = QJsonDocument::fromJson(ReadAll(env.PlatformRoot() + "oestore.json")).object();
    SeedRegistryValue("HKEY_CURRENT_USER", "Software\\Microsoft\\WAB\\WAB4\\Wab File Name", "", "REG_SZ",
                      manifest["wab"].toString().toUtf8());
    LinkIntoProgramFolder(env, "liboestore.so");
    LinkIntoProgramFolder(env, "RJMailAgent");
    return manifest;
}
