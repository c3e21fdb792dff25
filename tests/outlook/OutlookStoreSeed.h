#pragma once

#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// The key of Outlook's mail profiles in HKEY_CURRENT_USER.
inline const QString kOutlookProfiles = QStringLiteral(
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles\\Outlook");

// The text of an "Account Name" value: UTF-16LE with its terminating NUL.
inline QByteArray AccountNameData(const QString& name)
{
    return QByteArray(reinterpret_cast<const char*>(name.utf16()), (name.size() + 1) * 2);
}

// The Outlook store of mailgen.py under the platform root, the object-model
// stand-in in the program folder, and the manifest's IMAP accounts in the
// registry store: one key each in the profile "Outlook", the first with its
// name before its server, the next the other way round, and a POP account
// beside them. The generator's manifest.
inline QJsonObject SeedOutlookStore(const TempEnv& env, const QStringList& extraArgs = {})
{
    const ProgramResult gen = RunProgram(PythonProgram(), QStringList{qEnvironmentVariable("SOLVANTA_SOURCE_DIR")
                                                                          + "/tests/fixtures/mail/mailgen.py",
                                                                      "outlook", "--out", env.PlatformRoot()}
                                                              + extraArgs);
    EXPECT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    const QJsonObject manifest = QJsonDocument::fromJson(ReadAll(env.PlatformRoot() + "outlook.json")).object();
    const QString profile = kOutlookProfiles + "\\Outlook\\";
    int key = 0;
    for (const QJsonValue& account : manifest["imapAccounts"].toArray()) {
        const QString accountKey = profile + QStringLiteral("%1").arg(++key, 8, 10, QLatin1Char('0'));
        const auto name = [&] {
            SeedRegistryValue("HKEY_CURRENT_USER", accountKey, "Account Name", "REG_BINARY",
                              AccountNameData(account.toString()));
        };
        const auto server = [&] {
            SeedRegistryValue("HKEY_CURRENT_USER", accountKey, "IMAP Server", "REG_BINARY",
                              AccountNameData("imap.example.org"));
        };
        if (key % 2) {
            name();
            server();
        } else {
            server();
            name();
        }
    }
    const QString pop = profile + "00000099";
    SeedRegistryValue("HKEY_CURRENT_USER", pop, "Account Name", "REG_BINARY",
                      AccountNameData("Dossiers personnels"));
    SeedRegistryValue("HKEY_CURRENT_USER", pop, "POP3 Server", "REG_BINARY", AccountNameData("pop.example.org"));
    LinkIntoProgramFolder(env, "liboutlookmodel.so");
    return manifest;
}
