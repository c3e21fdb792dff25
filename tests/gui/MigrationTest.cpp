// The first start of this version for a user takes over what the previous
// version left: its data folder, its registry settings and its logon entry.
#include "GuiFixture.h"

#include "base/IAppCenter.h"
#include "base/Registry.h"
#include "gui/Behavior.h"
#include "gui/GuiPassword.h"
#include "platform/AutostartEntry.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const char kHive[] = "HKEY_CURRENT_USER";
const char kOldKey[] = "SOFTWARE\\Rojanvel\\rjback\\";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Every case starts with all of these logon values in place, and a migration must remove them all,
// even when nothing else of the previous version is left.
const char* const kOldRunValues[] = {"Rjback", "Quelta Backup", "Quorvalis", "Quorvalis Backup", "Varkome"};
const QByteArray kClearPassword = "s3cr&t pass";

// One row of the test. The flags say what is seeded, and the test body works out from them what
// must be found afterwards.
struct MigrationCase {
    const char* name;
    bool oldKey;          // the old registry key with its four values, started at logon
    bool oldFolder;       // old data files, two folders deep
    bool library;         // libRJDCrypt.so in the program folder
    bool unreadable;      // one old file that cannot be read
    bool storePresent;    // the user already has a GUI store: nothing to take over
    bool dataInsideOld;   // the pinned data folder lies inside the old one
};

// GoogleTest finds this by the argument's type and prints the case name in its messages in place
// of the raw bytes of the struct.
void PrintTo(const MigrationCase& c, std::ostream* os)
{
    *os << c.name;
}

const MigrationCase kCases[] = {
    {"Everything", true, true, true, false, false, false},
    {"NothingOld", false, false, true, false, false, false},
    {"LibraryMissing", true, true, false, false, false, false},
    {"OneFileUnreadable", true, true, true, true, false, false},
    {"StorePresent", true, true, true, false, true, false},
    {"DataFolderInsideTheOldOne", false, true, true, false, false, true},
};

// Gives no value when the key or the entry is missing, so a missing entry can be told from an
// empty one.
std::optional<QByteArray> RegistryValue(const QString& key, const QString& name)
{
    Registry registry;
    RegKey opened;
    if (!registry.OpenKeyRead(Registry::HiveKey(kHive), key, opened))
        return std::nullopt;
    bool found = false;
    const std::unique_ptr<char[]> data = registry.ReadValue(opened, name, found);
    registry.CloseKey(opened);
    // The data is taken as a zero-terminated string, and only when the value was found.
    return found ? std::optional<QByteArray>(QByteArray(data.get())) : std::nullopt;
}

} // namespace

// The configuration controller applies the stored start choice at every
// start; without it the logon entries are the migration's alone.
C_RJPageController* NoConfigController(E_RJPageController which, C_RJBehavior* behavior)
{
    // The other pages keep their ordinary controllers.
    return which == CONTROLLER_CONFIG ? nullptr : NewPageController(which, behavior);
}

class MigrationTest : public GuiTest, public ::testing::WithParamInterface<MigrationCase> {
protected:
    // The factory must be in place before InitGui(). The hook is static, so TearDown() removes it
    // again for the tests that follow.
    void SetUp() override { C_RJBehavior::SetControllerFactoryForTests(&NoConfigController); }
    void TearDown() override { C_RJBehavior::SetControllerFactoryForTests(nullptr); }
    QString OldFolder() const { return env.UserHome() + ".local/share/Rojanvel/Rjback/"; }

    // Must run before the modules start and the GUI's start carries out the migration.
    void Seed(const MigrationCase& c)
    {
        for (const char* name : kOldRunValues)
            SeedRegistryValue(kHive, kRunKey, name, "REG_SZ", "\"C:\\old\\rjback.exe\"");
        // A value that belongs to another program and must be left alone.
        SeedRegistryValue(kHive, kRunKey, "Other", "REG_SZ", "other");
        if (c.oldKey) {
            // Hidden and Details are seeded with the opposite of what a fresh store holds, 1
            // against 0 and 0 against 1, so a migrated value cannot be mistaken for a default.
            SeedRegistryValue(kHive, kOldKey, "Hidden", "REG_SZ", "1");
            SeedRegistryValue(kHive, kOldKey, "Details", "REG_SZ", "0");
            SeedRegistryValue(kHive, kOldKey, "Startup", "REG_SZ", "-1");
            // The old password is stored enciphered, and taking it over needs the library copied
            // further down.
            SeedRegistryValue(kHive, kOldKey, "password", "REG_SZ", OldCipher(kClearPassword));
        }
        if (c.oldFolder) {
            WriteAll(OldFolder() + "a.txt", "A");
            WriteAll(OldFolder() + "sub/b.txt", "B");
            WriteAll(OldFolder() + "sub/deeper/c.txt", "C");
        }
        if (c.unreadable) {
            WriteAll(OldFolder() + "sub/locked.txt", "L");
            // Empty permissions take away all access, so the copy of this one file fails while its
            // neighbours can still be moved.
            QFile::setPermissions(OldFolder() + "sub/locked.txt", QFileDevice::Permissions());
        }
        if (c.library)
            ASSERT_TRUE(QFile::copy(SOLVANTA_RJDCRYPT_LIB, env.Home() + "libRJDCrypt.so"));
        // Puts the new data folder below the old one. Moving the old folder's files would then
        // mean moving a folder into itself, so the files must stay where they are.
        if (c.dataInsideOld) {
            C_RJConfigFile folders(env.Home() + "bdat.lhc");
            folders.Set("UP", OldFolder() + "Solvanta/");
            ASSERT_TRUE(folders.Save(true));
        }
    }
};

TEST_P(MigrationTest, FirstStartTakesOverThePreviousVersion)
{
    const MigrationCase& c = GetParam();
    Seed(c);
    StartModules();
    // The recorder is set up before InitGui(), so that it catches what the migration logs.
    RecordingLogger log(2);
    const QString data = GetAppCenter()->GetUserDataPath();
    // The path of the store is known only once the modules run, and the store must exist before
    // InitGui() looks for it.
    if (c.storePresent) {
        C_RJConfigFile store(data + "config.cfg");
        store.Set("tree_view_hidden", "0");
        ASSERT_TRUE(store.Save(true));
    }
    {
        ScopedFileModesBind modes;
        InitGui();
    }
    // What must happen follows from the flags. For "LibraryMissing", migrated and moved are true
    // but password is false; for "DataFolderInsideTheOldOne", only migrated is true; for
    // "StorePresent", all three are false.
    const bool migrated = !c.storePresent;
    const bool moved = migrated && c.oldFolder && !c.dataInsideOld;
    const bool password = migrated && c.oldKey && c.library;

    // The data folder's files.
    for (const char* file : {"a.txt", "sub/b.txt", "sub/deeper/c.txt"}) {
        SCOPED_TRACE(file);
        // A seeded file must be in exactly one of the two folders. Without old files it must be in
        // neither.
        EXPECT_EQ(QFile::exists(data + file), moved);
        EXPECT_EQ(QFile::exists(OldFolder() + file), c.oldFolder && !moved);
    }
    if (moved)
        EXPECT_EQ(ReadAll(data + "sub/deeper/c.txt"), "C");
    // A file that could not be copied is kept, and the old folder with it. The old folder goes
    // only after everything in it has been moved.
    if (c.unreadable) {
        EXPECT_TRUE(QFile::exists(OldFolder() + "sub/locked.txt")) << "a file that was not copied stays";
        EXPECT_FALSE(QFile::exists(data + "sub/locked.txt"));
    } else if (moved) {
        EXPECT_FALSE(QDir(OldFolder()).exists());
    }
    EXPECT_EQ(log.Has("lie one inside the other"), c.dataInsideOld);

    // The GUI store.
    const C_RJConfigFile& store = gui->GetGuiStore();
    const bool viewKeys = migrated && c.oldKey;
    // In the "StorePresent" case the old key holds 1 and the user's store 0, so a migration that
    // ran by mistake would show here.
    EXPECT_EQ(store.Get("tree_view_hidden"), viewKeys ? "1" : "0");
    EXPECT_EQ(store.Get("tree_view_file"), viewKeys ? "0" : "1");
    // The store holds a hash and not the password, so it is checked against the clear text. When
    // no password was migrated, the entry must be empty and the check must fail.
    EXPECT_EQ(C_RJGuiPassword::Check(store.Get("password"), kClearPassword), password);
    if (!password)
        EXPECT_EQ(store.Get("password"), "");
    // A missing library costs only the password: the other settings are still taken over, and the
    // log says why the password was not.
    EXPECT_EQ(log.Has("password not migrated: libRJDCrypt.so or its export cryptstring is missing"),
              migrated && c.oldKey && !c.library);
    EXPECT_FALSE(log.Has(kClearPassword)) << "the clear password is never logged";

    // The logon entries.
    for (const char* name : kOldRunValues)
        EXPECT_EQ(RegistryValue(kRunKey, name).has_value(), !migrated) << name;
    EXPECT_EQ(RegistryValue(kRunKey, "Other"), QByteArray("other"));
    // The new logon entry follows the old Startup value, not the old Run values, so a user with
    // Run values but no old key gets none.
    const bool logon = migrated && c.oldKey;
    // The path is stored in quotes, so a folder name with a space still counts as one program
    // path.
    EXPECT_EQ(RegistryValue(kRunKey, "Solvanta"),
              logon ? std::optional<QByteArray>("\"" + env.Home().toUtf8() + "Solvanta\"") : std::nullopt);
    // The autostart file and the registry value must agree: both are there or neither is.
    EXPECT_EQ(QFile::exists(plat::AutostartEntryPath()), logon);
    if (logon)
        EXPECT_TRUE(ReadAll(plat::AutostartEntryPath()).endsWith("\nExec=\"" + env.Home().toUtf8() + "Solvanta\"\n"));
}

// GoogleTest makes the test names from these case names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MigrationTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MigrationCase>& info) { return std::string(info.param.name); });

// The migrated store as outside tools read it: openssl deciphers it, and
// Python's PBKDF2 gives the stored hash from the clear password.
TEST_F(GuiTest, MigratedStoreAndHashCheckWithOutsideTools)
{
    // This test uses GuiTest directly, so the configuration controller runs as usual. That does no
    // harm because no logon entry is checked.
    SeedRegistryValue(kHive, kOldKey, "Hidden", "REG_SZ", "1");
    SeedRegistryValue(kHive, kOldKey, "password", "REG_SZ", OldCipher(kClearPassword));
    ASSERT_TRUE(QFile::copy(SOLVANTA_RJDCRYPT_LIB, env.Home() + "libRJDCrypt.so"));
    StartModules();
    InitGui();

    const QByteArray text = OpensslDecipher(GetAppCenter()->GetUserDataPath() + "config.cfg");
    // The entry may stand on the first line, where no line break comes before it.
    EXPECT_TRUE(text.contains("\ntree_view_hidden=1\n") || text.startsWith("tree_view_hidden=1\n")) << text.constData();
    // Captures the iteration count, the salt and the hash. The salt's 32 hex digits are 16 bytes,
    // and the hash's 64 are the 32 bytes of a SHA-256 result. The start of the pattern keeps a key
    // that merely ends in "password" from matching.
    const QRegularExpressionMatch stored =
        QRegularExpression("(?:^|\\n)password=pbkdf2-sha256\\$([0-9]+)\\$([0-9a-f]{32})\\$([0-9a-f]{64})\\n")
            .match(QString::fromLatin1(text));
    ASSERT_TRUE(stored.hasMatch()) << text.constData();
    EXPECT_FALSE(text.contains(kClearPassword));

    // The script takes the password, the salt and the count in that order, so the second capture
    // is passed before the first.
    const ProgramResult python = RunPython(
        "import hashlib, sys\n"
        "print(hashlib.pbkdf2_hmac('sha256', sys.argv[1].encode(), bytes.fromhex(sys.argv[2]), int(sys.argv[3])).hex())\n",
        {QString::fromUtf8(kClearPassword), stored.captured(2), stored.captured(1)});
    ASSERT_EQ(python.exitCode, 0) << python.err.constData();
    // print() ends its output with a line break, which is trimmed before the comparison.
    EXPECT_EQ(QString::fromLatin1(python.out.trimmed()), stored.captured(3));
}
