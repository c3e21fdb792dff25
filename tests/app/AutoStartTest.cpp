/*
 * Turns autostart on and off and checks both traces it leaves: the Run value in the registry, read
 * through RunValue, and the desktop entry file.
 */
#include "CentreFixture.h"

#include "app/AutoStart.h"
#include "base/Registry.h"
#include "platform/AutostartEntry.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

QByteArray RunValue(bool* present)
{
    Registry registry;
    RegKey key;
    *present = false;
    if (!registry.OpenKeyRead(Registry::HiveKey("HKEY_CURRENT_USER"), kRun, key))
        return {};
    // `data` is used only when the value is present; otherwise the caller gets an empty array and
    // `present` false.
    std::unique_ptr<char[]> data = registry.ReadValue(key, "Solvanta", *present);
    return *present ? QByteArray(data.get()) : QByteArray();
}

} // namespace

TEST_F(CentreTest, AutoStartWritesAndRemovesBothEntries)
{
    StartCentre();
    AutoStart(true);
    bool present = false;
    // The quotes keep a program path with blanks together as one argument.
    EXPECT_EQ(RunValue(&present), "\"" + env.Home().toLatin1() + "Solvanta\" /delayed");
    EXPECT_TRUE(present);
    const QString entry = plat::AutostartEntryPath();
    ASSERT_TRUE(QFile::exists(entry));
    QProcess validate;
    // Needs the desktop-file-validate tool; if it cannot be started, waitForFinished returns false
    // and the test stops here.
    validate.start("desktop-file-validate", {entry});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_TRUE(CoreLog().contains(" : AutoStart()\r\n"));

    AutoStart(false);
    RunValue(&present);
    EXPECT_FALSE(present);
    EXPECT_FALSE(QFile::exists(entry));
}
