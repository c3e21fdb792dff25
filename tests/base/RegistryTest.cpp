/*
 * Exercises Registry, which keeps Windows-style keys and values in hive files under the test's
 * platform root. A RegKey is filled by CreateKey, OpenKey or OpenKeyRead, passed to the value and
 * enumeration calls, and emptied by CloseKey; GetLastResult then tells how the last call ended.
 * The tests cover persistence between processes, key and value handling, failed writes with their
 * log lines, and a damaged hive.
 */
#include "base/Registry.h"

#include "support/PlatformSeeds.h"
#include "support/RecordingSink.h"
#include "support/TempEnv.h"

#include <QFile>

#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kHkcu = QStringLiteral("HKEY_CURRENT_USER");
const QString kRun = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

class RegistryWrapper : public TempEnvTest {};

} // namespace

TEST_F(RegistryWrapper, ValuesWrittenByOneProcessAreReadByANewOne)
{
    // The child has its own memory, so what it writes can reach the parent through the stored hive
    // alone. It leaves by _exit, which skips the exit handlers inherited from the test program,
    // and reports success in its status.
    const pid_t child = ::fork();
    if (child == 0) {
        Registry registry;
        RegKey key;
        // The chain stops at the first failing call, so status 0 means that key, both values and
        // close succeeded.
        const bool ok = registry.CreateKey(kHkcu, kRun, key)
            && registry.WriteValue(key, QStringLiteral("Solvanta"), QStringLiteral("REG_SZ"),
                                   "\"/opt/Solvanta/Solvanta\" /delayed")
            && registry.WriteValue(key, QStringLiteral("Odd"), QStringLiteral("reg_sz"), "x")
            && registry.CloseKey(key);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // Waiting first makes sure the values are stored before the parent opens the key.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Registry registry;
    RegKey key;
    // The lowered path and the upper-case value name below must still match: case is ignored for
    // keys and values.
    ASSERT_TRUE(registry.OpenKeyRead(Registry::HiveKey(kHkcu), kRun.toLower(), key));
    bool ok = false;
    std::unique_ptr<char[]> data = registry.ReadValue(key, QStringLiteral("SOLVANTA"), ok);
    ASSERT_TRUE(ok);
    EXPECT_STREQ(data.get(), "\"/opt/Solvanta/Solvanta\" /delayed");
    // The size leaves out the terminating zero that makes the data usable as a C string.
    EXPECT_EQ(registry.GetLastValueSize(), qint64(std::strlen(data.get())));
    EXPECT_EQ(registry.GetLastResult(), 0);
    // Type names are compared whole and case-sensitive: an unknown one is REG_NONE.
    EXPECT_EQ(plat::RegistryStore().ReadValue(kHkcu, kRun, QStringLiteral("Odd"))->type, QStringLiteral("REG_NONE"));

    data = registry.ReadValue(key, QStringLiteral("Missing"), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(data, nullptr);
    // 2 is the result for a missing key or value, here and in the tests below.
    EXPECT_EQ(registry.GetLastResult(), 2);
}

TEST_F(RegistryWrapper, KeysOpenEnumerateAndDelete)
{
    Registry registry;
    RegKey key;
    EXPECT_FALSE(registry.OpenKey(kHkcu, QStringLiteral("Software\\App"), key));
    EXPECT_EQ(registry.GetLastResult(), 2);
    EXPECT_FALSE(key.IsOpen());
    // The empty path means the hive itself, so the hive's name is the one thing that can fail
    // here.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("HKEY_current_user"), QString(), key)) << "hive names are exact";
    EXPECT_FALSE(Registry::HiveKey(QStringLiteral("HKEY_NOWHERE")).IsOpen());

    for (const char* path : {"Software\\App\\One", "Software\\App\\Two", "Software\\App\\Two\\Deep"})
        ASSERT_TRUE(registry.CreateKey(kHkcu, QString::fromLatin1(path), key));
    // Creation accepts 256 characters; the name is missing only from the enumeration below.
    ASSERT_TRUE(registry.CreateKey(kHkcu, QStringLiteral("Software\\App\\") + QString(256, QLatin1Char('k')), key));
    // key still stands for the long-named key just created, so it is pointed at the parent before
    // listing.
    ASSERT_TRUE(registry.OpenKey(kHkcu, QStringLiteral("software\\app"), key));
    EXPECT_EQ(registry.EnumSubKeys(key), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}))
        << "a name past 255 characters is left out";

    RegKey child;
    // An empty sub-path opens the same key a second time, hence the same two children.
    ASSERT_TRUE(registry.OpenKeyRead(key, QString(), child));
    EXPECT_EQ(registry.EnumSubKeys(child).size(), 2);
    ASSERT_TRUE(registry.OpenKeyRead(key, QStringLiteral("TWO"), child));
    EXPECT_EQ(registry.EnumSubKeys(child), QStringList{QStringLiteral("Deep")});
    EXPECT_FALSE(registry.WriteValue(child, QStringLiteral("v"), QStringLiteral("REG_SZ"), "1"))
        << "a key opened for reading takes no values";
    // 5 is the result for refused access, also expected when the hive can't be written.
    EXPECT_EQ(registry.GetLastResult(), 5);

    // Two still holds Deep, and a key with subkeys isn't deleted; they have to go from the deepest
    // up.
    EXPECT_FALSE(registry.DeleteKey(kHkcu, QStringLiteral("Software\\App\\Two")));
    EXPECT_TRUE(registry.DeleteKey(kHkcu, QStringLiteral("Software\\App\\Two\\Deep")));
    EXPECT_TRUE(registry.DeleteKey(kHkcu, QStringLiteral("Software\\App\\Two")));
    EXPECT_FALSE(registry.OpenKey(kHkcu, QStringLiteral("Software\\App\\Two"), child));

    ASSERT_TRUE(registry.WriteValue(key, QStringLiteral("Name"), QStringLiteral("REG_SZ"), "v"));
    EXPECT_TRUE(registry.DeleteValue(kHkcu, QStringLiteral("SOFTWARE\\APP"), QStringLiteral("name")));
    // The value went with the call above, so repeating the deletion finds nothing.
    EXPECT_FALSE(registry.DeleteValue(kHkcu, QStringLiteral("Software\\App"), QStringLiteral("Name")));
    EXPECT_EQ(registry.GetLastResult(), 2);

    EXPECT_TRUE(registry.CloseKey(key));
    EXPECT_FALSE(key.IsOpen());
    // Starts as true to show that ReadValue overwrites it when the key is closed.
    bool ok = true;
    EXPECT_EQ(registry.ReadValue(key, QStringLiteral("Name"), ok), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(registry.CloseKey(key));
}

TEST_F(RegistryWrapper, FailuresAreLoggedInFrenchOnlyWhenAsked)
{
    RecordingLogger log;
    SeedRegistryValue(kHkcu, kRun, QStringLiteral("Solvanta"), QStringLiteral("REG_SZ"), "old");
    Registry registry;
    RegKey key;
    // Opened while the folder is still writable, so the failures below come from the writes and
    // not from the handle.
    ASSERT_TRUE(registry.OpenKey(kHkcu, kRun, key));
    const QByteArray folder = QFile::encodeName(env.PlatformRoot() + QStringLiteral("registry"));
    ::unlink((folder + "/HKEY_CURRENT_USER.lock").constData());
    // Without write permission on the folder no file can be created in it. The lock file was
    // removed beforehand because an existing one could still be opened.
    ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
    {
        ScopedFileModesBind modes;
        EXPECT_FALSE(registry.WriteValue(key, QStringLiteral("Solvanta"), QStringLiteral("REG_SZ"), "new"));
        EXPECT_TRUE(log.Lines().isEmpty()) << "the report flag is off";
        // The first write failed without a line; the same write now has to log one.
        registry.SetReportErrors(true);
        EXPECT_FALSE(registry.WriteValue(key, QStringLiteral("Solvanta"), QStringLiteral("REG_SZ"), "new"));
        EXPECT_EQ(registry.GetLastResult(), 5);
        RegKey created;
        EXPECT_FALSE(registry.CreateKey(kHkcu, QStringLiteral("Software\\New"), created));
        EXPECT_FALSE(registry.DeleteKey(kHkcu, kRun));
    }
    ::chmod(folder.constData(), 0700);
    // This key was never opened, so closing it fails although the folder is writable again.
    RegKey closed;
    EXPECT_FALSE(registry.CloseKey(closed));

    const auto entries = log.Entries();
    // Four lines for five failures: write, create, delete and close, in call order, without the
    // write made before reporting was on.
    ASSERT_EQ(entries.size(), 4u);
    for (const auto& e : entries)
        EXPECT_EQ(e.first, 1);
    EXPECT_EQ(entries[0].second, QStringLiteral("-Error-Registre: La nouvelle valeur n'a pas pu être écrite!"));
    EXPECT_EQ(entries[1].second,
              QStringLiteral("-Error-Registre: Une erreur s'est produite! La clé n'a pas pu être créé!"));
    EXPECT_EQ(entries[2].second, QStringLiteral("-Error-Registre: La clé n'a pas pu être supprimé! Veuillez "
                                                "verifier la base et le chemin indiqué!"));
    EXPECT_EQ(entries[3].second, QStringLiteral("-Error-Registre: La clé n'a pas pu être fermé!"));

    // The refused writes left the stored value as it was, and the key opened at the start still
    // reads it.
    bool ok = false;
    EXPECT_STREQ(registry.ReadValue(key, QStringLiteral("Solvanta"), ok).get(), "old");
}

TEST_F(RegistryWrapper, CorruptHiveIsLoggedThroughTheProcessLogger)
{
    RecordingLogger log;
    SeedRegistryHiveText(kHkcu, "garbage\n");
    Registry registry;
    RegKey key;
    // Reporting was never switched on for this Registry, yet a line appears: an unreadable hive is
    // logged by the store itself.
    EXPECT_FALSE(registry.OpenKey(kHkcu, QStringLiteral("Software"), key));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].first, 1);
    EXPECT_TRUE(log.Entries()[0].second.startsWith(QStringLiteral("-Error-RegistryStore::Load() > ")));
    // The damaged text is kept beside the hive under a .bad name.
    EXPECT_TRUE(QFile::exists(env.PlatformRoot() + QStringLiteral("registry/HKEY_CURRENT_USER.reg.bad")));
}
