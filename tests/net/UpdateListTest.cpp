// The update list read line by line, without the network: settings, entries,
// the name and address rules, and the order of the table.
#include "base/ConfigFile.h"
#include "net/UpdateList.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

const QString kUpdateUrl = QStringLiteral("https://127.0.0.1:8443/current_c.cgi");
const QString kFileBase = QStringLiteral("https://127.0.0.1:8443/updates/");

class UpdateListTest : public ::testing::Test {
protected:
    UpdateListTest()
    {
        for (const char* key : {"login", "url_stats", "url_cgi_gonogo", "email", "clef1", "tmp_path", "proxyhost",
                                "novault", "allowed_drive"})
            store.Set(QLatin1String(key), QStringLiteral("old"));
    }

    S_RJUpdateListOutcome Read(const QString& reply)
    {
        return ReadUpdateList(reply, store, {kUpdateUrl, [this](const QString& name, const QString& crc) {
                                                 asked << name + " " + crc;
                                                 return !upToDate.contains(name);
                                             },
                                             table});
    }

    QStringList TableNames() const
    {
        QStringList names;
        for (const S_RJUpdateFile& file : table.Files())
            names << file.name;
        return names;
    }

    RecordingLogger logger;
    C_RJConfigFile store;
    C_RJUpdateTable table;
    QStringList asked;
    QStringList upToDate;
};

TEST_F(UpdateListTest, SettingLinesSetOnlyKnownKeysTheServiceMaySet)
{
    struct Case {
        const char* line;
        const char* key;
        const char* value;      // the store's value afterwards
        const char* logged;     // a log line that must be there ("" for none)
    };
    const Case cases[] = {
        {"<p>url_stats=https://elsewhere/</p>", "url_stats", "old", ""},
        {"url_stats=https://127.0.0.1:8443/cgi/stats.cgi", "url_stats", "https://127.0.0.1:8443/cgi/stats.cgi",
         "C_RJUpgrade::CheckUpdate() > upgrade config url_stats=https://127.0.0.1:8443/cgi/stats.cgi"},
        {"url_cgi_gonogo=https://127.0.0.1:8443/cgi/gonogo.cgi\r", "url_cgi_gonogo",
         "https://127.0.0.1:8443/cgi/gonogo.cgi", "url_cgi_gonogo = https://127.0.0.1:8443/cgi/gonogo.cgi"},
        // An address that is not https keeps the one stored before.
        {"url_cgi_gonogo=http://127.0.0.1:8080/cgi/gonogo.cgi", "url_cgi_gonogo",
         "https://127.0.0.1:8443/cgi/gonogo.cgi",
         "-Error-C_RJUpgrade::CheckUpdate() > refused service setting url_cgi_gonogo"},
        {"url_stats=", "url_stats", "https://127.0.0.1:8443/cgi/stats.cgi",
         "-Error-C_RJUpgrade::CheckUpdate() > refused service setting url_stats"},
        {"email=a==b", "email", "a=b", "C_RJUpgrade::CheckUpdate() > upgrade config email=a=b"},
        {"tmp_path=/", "tmp_path", "old", "-Error-C_RJUpgrade::CheckUpdate() > refused service setting tmp_path"},
        {"proxyhost=x", "proxyhost", "old",
         "-Error-C_RJUpgrade::CheckUpdate() > refused service setting proxyhost"},
        {"clef1=k-9f3e21", "clef1", "k-9f3e21", "C_RJUpgrade::CheckUpdate() > upgrade config clef1=***"},
        // A value its readers cannot read keeps the one stored before.
        {"novault=abc", "novault", "old", "-Error-C_RJUpgrade::CheckUpdate() > refused service setting novault"},
        {"allowed_drive=../../x", "allowed_drive", "old",
         "-Error-C_RJUpgrade::CheckUpdate() > refused service setting allowed_drive"},
        {"lonely", "lonely", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const S_RJUpdateListOutcome outcome = Read(QString::fromLatin1(c.line));
        EXPECT_FALSE(outcome.found || outcome.refused);
        EXPECT_EQ(store.Get(QLatin1String(c.key)), QLatin1String(c.value));
        if (*c.logged) {
            EXPECT_TRUE(logger.Lines().contains(QLatin1String(c.logged))) << logger.Lines().join('\n').toStdString();
        }
    }
    EXPECT_FALSE(store.Contains(QStringLiteral("unknown_key")));
    Read(QStringLiteral("unknown_key=1"));
    EXPECT_FALSE(store.Contains(QStringLiteral("unknown_key")));
    EXPECT_FALSE(logger.Has(QStringLiteral("k-9f3e21")));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(UpdateListTest, EntriesKeepTheListOrderAndTakeTheLastValues)
{
    upToDate << QStringLiteral("current");
    const S_RJUpdateListOutcome outcome = Read(
        "b=$00000001=" + kFileBase + "b.gz\n"
        "current=$00000002=" + kFileBase + "current.gz\n"
        "a=$00000003=" + kFileBase + "a.gz=ignored\n"
        "b=$00000004=" + kFileBase + "b2.gz\n");
    EXPECT_TRUE(outcome.found);
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(TableNames(), QStringList({"b", "a"}));
    EXPECT_EQ(table.Files()[0].crc, QStringLiteral("$00000004"));
    EXPECT_EQ(table.Files()[0].url, kFileBase + "b2.gz");
    EXPECT_EQ(table.Files()[1].url, kFileBase + "a.gz");
    EXPECT_EQ(asked, QStringList({"b $00000001", "current $00000002", "a $00000003", "b $00000004"}));
    EXPECT_TRUE(logger.Lines().contains(
        "C_RJUpgrade::CheckUpdate() > version to update FILE=a CRC=$00000003 URL=" + kFileBase + "a.gz"));

    // Nothing new: nothing found.
    table.Clear();
    upToDate << QStringLiteral("a") << QStringLiteral("b");
    EXPECT_FALSE(Read("a=$00000003=" + kFileBase + "a.gz\nb=$00000004=" + kFileBase + "b.gz").found);
    EXPECT_TRUE(table.IsEmpty());
}

TEST_F(UpdateListTest, EntriesBreakingTheNameOrAddressRulesAreRefused)
{
    struct Case {
        QString name;
        QString url;
        bool accepted;
    };
    const Case cases[] = {
        {"Solvanta", kFileBase + "Solvanta.gz", true},
        {"INSTALLER/RJInstaller", kFileBase + "RJInstaller.gz", true},
        {"installer/RJInstaller", kFileBase + "RJInstaller.gz", true},
        {"Solvanta", "http://127.0.0.1:8443/updates/Solvanta.gz", false},
        {"Solvanta", "https://localhost:8443/updates/Solvanta.gz", false},
        {"Solvanta", "https://127.0.0.1:8444/updates/Solvanta.gz", false},
        {"Solvanta", "https://127.0.0.1/updates/Solvanta.gz", false},
        {"Solvanta", "https://user@127.0.0.1:8443/updates/Solvanta.gz", false},
        {"Solvanta", "https://127.0.0.1:8443\\@evil/x.gz", false},
        {"Solvanta", "https://127.0.0.1:8443/up dates/x.gz", false},
        {"../x", kFileBase + "x.gz", false},
        {"a..b", kFileBase + "x.gz", false},
        {"lib/x.so", kFileBase + "x.gz", false},
        {"Installer/sub/x", kFileBase + "x.gz", false},
        {"Installer/", kFileBase + "x.gz", false},
        {"Installer/..", kFileBase + "x.gz", false},
        {"/etc/passwd", kFileBase + "x.gz", false},
        {"a\\b", kFileBase + "x.gz", false},
        {"c:x", kFileBase + "x.gz", false},
        {".", kFileBase + "x.gz", false},
        {".hidden", kFileBase + "x.gz", false},
        {"Installer/.hidden", kFileBase + "x.gz", false},
        {"", kFileBase + "x.gz", false},
        {QStringLiteral("a\tb"), kFileBase + "x.gz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.url.toStdString());
        table.Clear();
        asked.clear();
        const S_RJUpdateListOutcome outcome = Read(c.name + "=$00000001=" + c.url);
        EXPECT_EQ(outcome.refused, !c.accepted);
        EXPECT_EQ(outcome.found, c.accepted);
        EXPECT_EQ(asked.isEmpty(), !c.accepted);
        EXPECT_EQ(logger.Lines().last() == "-Error-C_RJUpgrade::CheckUpdate() > refused update entry " + c.name,
                  !c.accepted);
    }
}

// Not one line of a list: logged as unreadable with its first bytes (cut,
// and "\xNN" for what is not printable ASCII); nothing is set or looked at.
TEST_F(UpdateListTest, AReplyThatIsNoListIsLoggedAsUnreadable)
{
    struct Case {
        const char* what;
        QString reply;
        QString excerpt;
    };
    const Case cases[] = {
        {"an HTML page", "<html>\n<body>Maintenance</body>\n</html>\n",
         "<html>\\x0a<body>Maintenance</body>\\x0a</html>\\x0a"},
        {"indented markup with '='",
         "<html>\n  <meta http-equiv=\"refresh\" content=\"0; url=" + kFileBase + "\">\n</html>",
         "<html>\\x0a  <meta http-equiv=\"refresh\" content=\"0; url=https://..."},
        {"a text", "Service unavailable, please try again later. We apologise for the trouble.",
         "Service unavailable, please try again later. We apologise fo..."},
        {"binary bytes", QString::fromLatin1("\x1f\x8b\x08\x00=\xff\n\x01=\x02=\x03", 12),
         "\\x1f\\x8b\\x08\\x00=\\xff\\x0a\\x01=\\x02=\\x03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = logger.Entries().size();
        const S_RJUpdateListOutcome outcome = Read(c.reply);
        EXPECT_FALSE(outcome.found || outcome.refused);
        EXPECT_TRUE(table.IsEmpty());
        EXPECT_TRUE(asked.isEmpty());
        const auto entries = logger.Entries();
        ASSERT_EQ(entries.size(), before + 1);
        EXPECT_EQ(entries.back().first, 1);
        EXPECT_EQ(entries.back().second,
                  "-Error-C_RJUpgrade::CheckUpdate() > unreadable update list : " + c.excerpt);
    }
    // An empty list, one of settings the program does not know, or one whose
    // every entry is refused is a list all the same.
    for (const QString& reply : {QString(), QStringLiteral("\n\r\n"), QStringLiteral("unknown_key=1\n"),
                                 "../x=$00000001=" + kFileBase + "x.gz\n"}) {
        SCOPED_TRACE(reply.toStdString());
        const size_t before = logger.Entries().size();
        Read(reply);
        for (size_t i = before; i < logger.Entries().size(); ++i)
            EXPECT_FALSE(logger.Entries()[i].second.contains(QStringLiteral("unreadable update list")));
    }
}

TEST(UpdateFileNames, InstallerFilesAreRecognisedWhateverTheCaseOfTheirFolder)
{
    EXPECT_TRUE(IsInstallerFileName(QStringLiteral("INSTALLER/RJInstaller")));
    EXPECT_TRUE(IsInstallerFileName(QStringLiteral("Installer/RJInstaller")));
    EXPECT_FALSE(IsInstallerFileName(QStringLiteral("Installers")));
    EXPECT_EQ(UpdateBareName(QStringLiteral("INSTALLER/RJInstaller")), QStringLiteral("RJInstaller"));
    EXPECT_EQ(UpdateBareName(QStringLiteral("Solvanta")), QStringLiteral("Solvanta"));
}

} // namespace
