/*
 * Runs program starts in a temporary environment and checks what loading the settings leaves in
 * memory and on disk. A test seeds files or registry values, starts the centre, calls Load, and
 * compares the C_RJConfigFile objects, the path functions and the log with what it expects. The
 * order of keys in written files is read with openssl and sha256sum, so it does not rest on the
 * program's own cipher code. A second start in the same test reuses the folder, which shows what
 * survives from one start to the next.
 */
#include "CentreFixture.h"

#include "app/CoreConfig.h"
#include "app/TmpFolder.h"
#include "base/ConfigFile.h"
#include "base/CoreDefaults.h"
#include "base/Crypt.h"
#include "base/Header.h"
#include "base/PathAliases.h"
#include "base/Shortcuts.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"

#include <solvanta_build_settings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The keys of an enciphered settings file, in file order, deciphered by
// openssl; its text ends with the check line of the lines before it, by
// sha256sum.
QStringList KeysByOpenssl(const QString& path)
{
    // The file's first 8 bytes are not part of the cipher text, so tail begins at byte 9. With
    // -nopad openssl leaves the filling zero bytes in the output, and tr removes them. The second
    // "sh" becomes $0 and the path $1, so a path with spaces stays one argument.
    const ProgramResult shell = RunProgram(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "tail -c +9 \"$1\" | openssl enc -d -des-ede-ecb -K " SOLVANTA_BUFFER_KEY1 SOLVANTA_BUFFER_KEY2
             " -nopad | tr -d '\\000'"),
         QStringLiteral("sh"), path});
    EXPECT_EQ(shell.exitCode, 0) << shell.err.toStdString();
    // The check line carries no line feed, so the text up to and including the last line feed is
    // what the sum covers: for the lines a=1, b=2 and #sha256=... that is the first two. A check
    // line ended by a line feed would land in lines and fail the comparison below.
    const QByteArray lines = shell.out.left(shell.out.lastIndexOf('\n') + 1);
    const ProgramResult sum = RunProgram(QStringLiteral("sha256sum"), {}, lines);
    EXPECT_EQ(shell.out.mid(lines.size()), "#sha256=" + sum.out.left(64)) << path.toStdString();
    QStringList keys;
    for (const QByteArray& line : lines.split('\n')) {
        if (!line.isEmpty())
            keys << QString::fromUtf8(line.left(line.indexOf('=')));
    }
    return keys;
}

QStringList DefaultKeys()
{
    QStringList keys;
    for (std::size_t i = 0; i < kCoreDefaultCount; ++i)
        keys << QString::fromLatin1(kCoreDefaults[i].key);
    return keys;
}

const char kOldKey[] = "SOFTWARE\\Rojanvel\\rjback\\";

class CoreConfigTest : public CentreTest {
protected:
    // New objects each time, so a value found in core after a second start came from that load and
    // not from the earlier one's memory.
    void Load()
    {
        core = std::make_unique<C_RJConfigFile>();
        userFolders = std::make_unique<C_RJConfigFile>();
        LoadCoreConfig(*core, *userFolders);
    }
    // One program start: centre, then the core settings.
    void Start()
    {
        // Assigning a new centre over the old one would create and register the new one first and
        // destroy the old one afterwards; stopping first keeps the two from overlapping.
        StopCentre();
        StartCentre();
        Load();
    }
    QString ConfigPath() const { return env.Home() + "config.cfg"; }
    // Only proxypass goes through OldCipher, so it alone depends on the cipher library when the
    // values are migrated. tempPath is stored as given, with or without a closing backslash, and
    // the tests use that difference.
    void SeedOldSettings(const QByteArray& tempPath)
    {
        const QString hive = QStringLiteral("HKEY_CURRENT_USER");
        const QString key = QString::fromLatin1(kOldKey);
        SeedRegistryValue(hive, key, "proxyhost", "REG_SZ", "proxy.example");
        SeedRegistryValue(hive, key, "proxyport", "REG_SZ", "3128");
        SeedRegistryValue(hive, key, "proxyuser", "REG_SZ", "bob");
        SeedRegistryValue(hive, key, "proxypass", "REG_SZ", OldCipher("s3cr&t"));
        SeedRegistryValue(hive, key, "use_http_proxy", "REG_SZ", "1");
        SeedRegistryValue(hive, key, "TempPath", "REG_SZ", tempPath);
    }

    std::unique_ptr<C_RJConfigFile> core;
    std::unique_ptr<C_RJConfigFile> userFolders;
};

} // namespace

TEST(CoreDefaults, TableHoldsTheKeysInOrderWithLocalOnlyFlags)
{
    ASSERT_EQ(kCoreDefaultCount, 55u);
    EXPECT_STREQ(kCoreDefaults[0].key, "auto_start");
    EXPECT_STREQ(kCoreDefaults[10].key, "certif_pass");
    EXPECT_STREQ(kCoreDefaults[10].value, SOLVANTA_CERTIF_PASS_DEFAULT);
    EXPECT_STREQ(kCoreDefaults[44].value, "1,1,1,1,1,1,1");
    EXPECT_STREQ(kCoreDefaults[53].key, "tmp_path");
    EXPECT_STREQ(kCoreDefaults[54].key, "outlook_index_pass");
    EXPECT_STREQ(kCoreDefaults[54].value, SOLVANTA_OUTLOOK_INDEX_PASS);
    for (const char* local : {"tmp_path", "auto_start", "use_http_proxy", "proxyhost", "proxyport", "proxyuser",
                              "proxypass", "outlook_index_pass"})
        EXPECT_FALSE(IsServiceSettableKey(QString::fromLatin1(local))) << local;
    for (const char* settable : {"serial", "clef1", "url_cgi_gonogo", "cron_schedule", "last-seen"})
        EXPECT_TRUE(IsServiceSettableKey(QString::fromLatin1(settable))) << settable;
}

TEST_F(CoreConfigTest, FirstStartWritesTheDefaultsInOrder)
{
    StartCentre();
    Load();
    EXPECT_EQ(KeysByOpenssl(ConfigPath()), DefaultKeys() << "login" << "url_update");
    EXPECT_EQ(core->Get("tmp_path"), env.Home() + "Tmp/");
    EXPECT_EQ(core->Get("certif_pass"), SOLVANTA_CERTIF_PASS_DEFAULT);
    EXPECT_EQ(core->Get("url_update"), "https://127.0.0.1:1/current_c.cgi");
    EXPECT_EQ(core->Get("login"), "");
    EXPECT_EQ(core->Get("proxypass"), "");
    EXPECT_EQ(GetFrameHeader(), C_RJHeader(2, 0).GetWord());
    // Without "bdat.lhc" the program folder holds the user's data, and the
    // user's folders are unknown.
    EXPECT_EQ(GetUserDataPath(), env.Home());
    EXPECT_EQ(GetMyDocumentsPath(), "");
    EXPECT_EQ(GetDesktopPath(), "");

    const QString uninstall = env.Home() + "uninstall.cfg";
    EXPECT_EQ(KeysByOpenssl(uninstall), QStringList({"ExeName", "USER_PATH", "RunRegistry"}));
    C_RJConfigFile written(uninstall);
    ASSERT_TRUE(written.Load(true));
    EXPECT_EQ(written.Get("ExeName"), "Solvanta");
    EXPECT_EQ(written.Get("RunRegistry"), "Solvanta");
    EXPECT_FALSE(CoreLog().contains(SOLVANTA_CERTIF_PASS_DEFAULT));

    // Never rewritten, even when the folders changed.
    const QByteArray before = ReadAll(uninstall);
    // USER_PATH is one of the keys in uninstall.cfg, so a different user folder would change the
    // file if a start wrote it again. The last check shows that the new UP value did take effect,
    // so the unchanged bytes are not owed to an ignored setting.
    C_RJConfigFile bdat(env.Home() + "bdat.lhc");
    bdat.Set("UP", env.Path("elsewhere/"));
    ASSERT_TRUE(bdat.Save(true));
    Start();
    EXPECT_EQ(ReadAll(uninstall), before);
    EXPECT_EQ(GetUserDataPath(), env.Path("elsewhere/"));
}

TEST_F(CoreConfigTest, LaterStartsKeepValuesRestoreMissingKeysAndForceLogin)
{
    StartCentre();
    Load();
    // A file without some keys, with a key of its own and a stale login.
    C_RJConfigFile edited(ConfigPath());
    // edited is saved without a Load, so these four keys are all the file holds and the next start
    // has to bring back the rest.
    edited.Set("serial", "TEST0001");
    edited.Set("email", "a@b.c");
    edited.Set("login", "someone-else");
    edited.Set("zz_extra", "kept");
    ASSERT_TRUE(edited.Save(true));

    Start();
    EXPECT_EQ(core->Get("login"), "TEST0001");
    EXPECT_EQ(core->Get("email"), "a@b.c");
    EXPECT_EQ(core->Get("zz_extra"), "kept");
    EXPECT_EQ(KeysByOpenssl(ConfigPath()), DefaultKeys() << "login" << "zz_extra" << "url_update")
        << "table keys keep their place; the file's own keys follow in its order";
}

// A file that does not decipher, or whose text was changed anywhere, is kept
// aside as it is: the start goes on with the defaults, never with what the
// damage made. The account and its keys are kept when their lines read as the
// program wrote them (the damage lying elsewhere), and lost with the rest when
// the damage reached them.
TEST_F(CoreConfigTest, UnreadableOrDamagedFileIsKeptAsideAndStartGoesOn)
{
    StartCentre();
    Load();
    C_RJConfigFile saved(ConfigPath());
    ASSERT_TRUE(saved.Load(true));
    saved.Set("serial", "TEST0001");
    saved.Set("clef1", "clef-one");
    saved.Set("clef2", "clef-two");
    saved.Set("use_http_proxy", "1");
    saved.Set("proxyhost", "proxy.exemple.fr");
    ASSERT_TRUE(saved.Save(true));
    const QByteArray good = ReadAll(ConfigPath());
    const QByteArray plain = *DeCryptBuffer(good);
    // 16 bytes inverted from the start of a line of the text.
    const auto damagedAt = [&](const char* line) {
        QByteArray bytes = good;
        // Enciphering block by block keeps positions, so text offset n lies at file offset 8 + n,
        // behind the 8 leading bytes. The search begins at the line feed before the line, and the
        // + 1 steps over it: a match at text offset 100 gives file offset 109. The 16 inverted
        // bytes touch two or three 8-byte blocks, and since ECB blocks do not depend on each
        // other, the text outside them still deciphers as written.
        const qsizetype at = 8 + plain.indexOf(QByteArray("\n") + line) + 1;
        for (qsizetype i = at; i < at + 16; ++i)
            bytes[i] = char(~bytes[i]);
        return bytes;
    };
    // The account counts as a whole: damage over the second key alone is expected to lose serial
    // and clef1 too.
    const struct {
        const char* what;
        QByteArray bytes;
        bool accountKept;
    } cases[] = {
        {"not a settings file", QByteArray("RJ\x06\x02not a settings file at all"), false},
        {"damaged over the account", damagedAt("serial="), false},
        {"damaged over the second key", damagedAt("clef2="), false},
        {"damaged over the proxy", damagedAt("proxyhost="), true},
    };
    for (const auto& c : cases) {
        StopCentre();
        // Clears the settings and any copy the previous case set aside, so the single copy
        // expected below belongs to this case.
        for (const QString& name : QDir(env.Home()).entryList({"config.cfg*"}))
            QFile::remove(env.Home() + name);
        WriteAll(ConfigPath(), c.bytes);
        StartCentre();
        Load();
        const QStringList aside = QDir(env.Home()).entryList({"config.cfg.bad-*"});
        ASSERT_EQ(aside.size(), 1) << c.what;
        EXPECT_TRUE(ReadAll(env.Home() + aside[0]) == c.bytes) << c.what;
        EXPECT_EQ(core->KeptAside(), env.Home() + aside[0]) << c.what << ": the start tells the user";
        EXPECT_EQ(core->Get("cron_getconfig"), "180") << c.what;
        EXPECT_EQ(core->Get("serial"), c.accountKept ? "TEST0001" : "") << c.what;
        EXPECT_EQ(core->Get("login"), c.accountKept ? "TEST0001" : "") << c.what;
        EXPECT_EQ(core->Get("clef1"), c.accountKept ? "clef-one" : "") << c.what;
        EXPECT_EQ(core->Get("clef2"), c.accountKept ? "clef-two" : "") << c.what;
        // The saved "1" and the proxy host are dropped even when the account is kept: the proxy
        // settings of a damaged file are not carried over but start again from the defaults.
        EXPECT_EQ(core->Get("use_http_proxy"), "0") << c.what;
        EXPECT_EQ(core->Get("proxyhost"), "") << c.what;
        EXPECT_EQ(KeysByOpenssl(ConfigPath()), DefaultKeys() + QStringList({"login", "url_update"})) << c.what;
        C_RJConfigFile again(ConfigPath());
        ASSERT_TRUE(again.Load(true)) << c.what;
        EXPECT_EQ(again.Get("clef2"), c.accountKept ? "clef-two" : "") << c.what << ": saved at once";
        EXPECT_TRUE(CoreLog().contains("config.cfg.bad-")) << CoreLog().toStdString();
        EXPECT_EQ(CoreLog().contains("LoadCoreConfig() > account kept from " + env.Home() + aside[0]),
                  c.accountKept)
            << c.what;
    }
}

// Stores as the previous version writes them back: the check line read as a
// setting and saved among the entries with a line feed. Every setting and the
// account are read, nothing is kept aside, and the start's save writes the
// check line again.
TEST_F(CoreConfigTest, AStoreWrittenBackByThePreviousVersionKeepsEverySetting)
{
    StartCentre();
    Load();
    ASSERT_TRUE(QFile::remove(ConfigPath()));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("SOLVANTA_SOURCE_DIR")
                                + "/tests/fixtures/formats/written-back-config.cfg",
                            ConfigPath()));
    // The copy takes over the fixture's permissions; a read-only source would leave a file that
    // its owner cannot open for writing.
    QFile::setPermissions(ConfigPath(), QFile::ReadOwner | QFile::WriteOwner);
    Start();
    EXPECT_TRUE(QDir(env.Home()).entryList({"config.cfg.bad-*"}).isEmpty());
    EXPECT_EQ(core->KeptAside(), "");
    // clef1 holds an equals sign of its own, so a line must be split at the first one only:
    // "clef1=clef-one=x" gives "clef-one=x".
    const std::pair<const char*, const char*> kept[] = {
        {"serial", "TEST0001"}, {"login", "TEST0001"},   {"clef1", "clef-one=x"},
        {"clef2", "clef-two"},  {"use_http_proxy", "1"}, {"proxyhost", "proxy.exemple.fr"},
        {"proxyport", "3128"},  {"proxyuser", "bob"},    {"proxypass", "s3cr&t"},
        {"cron_config", "120"},
    };
    for (const auto& [key, value] : kept)
        EXPECT_EQ(core->Get(key), value) << key;
    EXPECT_FALSE(core->Contains("#sha256"));
    EXPECT_EQ(KeysByOpenssl(ConfigPath()), DefaultKeys() << "login"
                                                         << "url_update");
}

// A file written before the check existed is read as it stands and gets its
// check with the start's save.
TEST_F(CoreConfigTest, FileWithoutItsCheckIsReadAndGetsIt)
{
    StartCentre();
    Load();
    QByteArray text;
    for (std::size_t i = 0; i < kCoreDefaultCount; ++i)
        text += QByteArray(kCoreDefaults[i].key) + '=' + (kCoreDefaults[i].value ? kCoreDefaults[i].value : "")
                + '\n';
    // The line feeds on both sides tie the match to the whole line, so a longer key ending in
    // serial, or a serial that has a value, is left alone.
    text.replace("\nserial=\n", "\nserial=TEST0001\n");
    WriteAll(ConfigPath(), CryptBuffer(text));
    Start();
    EXPECT_TRUE(QDir(env.Home()).entryList({"config.cfg.bad-*"}).isEmpty());
    EXPECT_EQ(core->Get("serial"), "TEST0001");
    EXPECT_EQ(KeysByOpenssl(ConfigPath()), DefaultKeys() << "login" << "url_update");
    C_RJConfigFile again(ConfigPath());
    ASSERT_TRUE(again.Load(true));
    EXPECT_EQ(again.Get("login"), "TEST0001");
}

TEST_F(CoreConfigTest, MigratesThePreviousVersionWithItsCipherLibrary)
{
    // The migration needs the library in the program folder; without this copy proxypass stays
    // empty, as the next test shows.
    ASSERT_TRUE(QFile::copy(SOLVANTA_RJDCRYPT_LIB, env.Home() + "libRJDCrypt.so"));
    QString old = env.Path("old/");
    QDir().mkpath(old);
    SeedOldSettings(old.replace('/', '\\').toUtf8());
    StartCentre();
    Load();
    EXPECT_EQ(core->Get("proxyhost"), "proxy.example");
    EXPECT_EQ(core->Get("proxyport"), "3128");
    EXPECT_EQ(core->Get("proxyuser"), "bob");
    EXPECT_EQ(core->Get("proxypass"), "s3cr&t");
    EXPECT_EQ(core->Get("use_http_proxy"), "1");
    EXPECT_EQ(core->Get("tmp_path"), env.Path("old/Tmp/"));
    EXPECT_EQ(GetTmpPath(), env.Path("old/Tmp/"));
    EXPECT_FALSE(CoreLog().contains("s3cr&t"));
}

TEST_F(CoreConfigTest, WithoutTheCipherLibraryTheProxyPasswordStaysEmpty)
{
    SeedOldSettings("C:\\no\\such\\folder");
    StartCentre();
    Load();
    EXPECT_EQ(core->Get("proxyhost"), "proxy.example");
    EXPECT_EQ(core->Get("proxypass"), "");
    EXPECT_TRUE(CoreLog().contains("proxypass not migrated")) << CoreLog().toStdString();
    // "C:/no/such/folderTmp/" is no absolute path: refused, and the folder in force is saved.
    EXPECT_EQ(core->Get("tmp_path"), env.Home() + "Tmp/");
    C_RJConfigFile saved(ConfigPath());
    ASSERT_TRUE(saved.Load(true));
    EXPECT_EQ(saved.Get("tmp_path"), env.Home() + "Tmp/");
}

TEST_F(CoreConfigTest, EachStartEmptiesTheDefaultFolderButNotAChosenOne)
{
    StartCentre();
    Load();
    const QString defaultTmp = env.Home() + "Tmp/";
    // Backup/left and S3 stand for leftovers that go at the next start; journal lies beside them
    // and must stay, so the folder cannot simply be deleted and made anew.
    WriteAll(defaultTmp + "Backup/left", "x");
    WriteAll(defaultTmp + "S3", "x");
    WriteAll(defaultTmp + "journal", "x");
    Start();
    EXPECT_FALSE(QFile::exists(defaultTmp + "Backup/left"));
    EXPECT_FALSE(QFile::exists(defaultTmp + "S3"));
    EXPECT_TRUE(QFile::exists(defaultTmp + "journal"));
    EXPECT_TRUE(QFileInfo(defaultTmp + "Backup").isDir());

    const QString chosen = env.Path("chosen/");
    core->Set("tmp_path", chosen);
    ASSERT_TRUE(core->Save(true));
    // This start only puts the chosen folder in force. The file is written after it, so the
    // following start is the one that must leave it alone.
    Start();
    EXPECT_EQ(GetTmpPath(), chosen);
    WriteAll(chosen + "Backup/running", "x");
    Start();
    EXPECT_TRUE(QFile::exists(chosen + "Backup/running"));
}
