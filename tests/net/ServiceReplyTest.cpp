// The lines of a command-script reply applied to an in-memory store.
#include "net/ServiceReply.h"
#include "base/ConfigFile.h"
#include "base/CoreDefaults.h"
#include "net/FormValue.h"
#include "support/FakeClock.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

class RecordingCertificates : public I_RJCertificateWriter {
public:
    // Reports success without touching a disk. A second write under the same file name replaces
    // the first, so the size of the map counts distinct files, not calls.
    bool WriteCertificate(const QString& fileName, const QString& text) override
    {
        written[fileName] = text;
        return true;
    }
    std::map<QString, QString> written;
};

// The store as the core settings hold it: every key below exists.
void SeedStore(C_RJConfigFile& store)
{
    for (const char* key : {"serial", "usedsize", "maxsize", "max_upload_bandwidth", "message1", "message3",
                            "system_date", "tmp_path", "proxyhost", "auto_start", "clef1", "last-seen"})
        store.Set(QLatin1String(key), QString());
    // Three keys get a real value so that a test can tell "left alone" from "overwritten with
    // nothing": after "serial=" the store holds an empty text, while a refused tmp_path still
    // reads "/home/u/tmp/".
    store.Set(QStringLiteral("serial"), QStringLiteral("OLD"));
    store.Set(QStringLiteral("tmp_path"), QStringLiteral("/home/u/tmp/"));
    store.Set(QStringLiteral("proxyhost"), QStringLiteral("proxy.lan"));
}

class ServiceReplyTest : public ::testing::Test {
protected:
    // Seeds the shared store again before applying, which resets the seeded keys between calls.
    // The certificates and log entries of earlier calls stay, so a test that counts them must
    // clear them or call this once.
    S_RJServiceReplyOutcome Apply(const QString& reply)
    {
        SeedStore(store);
        // The third value is the checksum that crc_stats in a reply is compared with;
        // MessagesAndLogsFetch relies on exactly this text.
        return ApplyServiceReply(reply, {store, certificates, QStringLiteral("$0000ABCD")});
    }

    // The fixed time is what the last-seen row of StoreValuesTable expects, written there as
    // 04/03/2026 05:06:07. Changing it here means changing that row too.
    FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    RecordingLogger logger{4};
    C_RJConfigFile store;
    RecordingCertificates certificates;
};

TEST_F(ServiceReplyTest, ResultActionAndCapTable)
{
    // Lines take effect in order and the later one wins. An error code becomes a negative result,
    // so "result=1" then "error_code=5" gives -5, while the reverse order gives 1. A result that
    // is no number, or is too large like 99999999999, counts as 0 and not as absent; an empty
    // error_code leaves the earlier result standing.
    const struct Case {
        const char* reply;
        int result;                // -99: none named
        const char* action;        // null: unchanged
        double cap;                // -99: unchanged
    } cases[] = {
        {"result=1\nerror_code=5\n", -5, nullptr, -99},
        {"error_code=5\nresult=1\n", 1, nullptr, -99},
        {"result=yes\n", 0, nullptr, -99},
        {"result=1\nresult=x\n", 0, nullptr, -99},
        {"", -99, nullptr, -99},
        {"result=1\r\naction=123\r\n", 1, "123", -99},
        {"result=1\naction=12a\n", 1, nullptr, -99},
        {"result=1\nerror_code=\n", 1, nullptr, -99},
        {"result=99999999999\n", 0, nullptr, -99},
        {"max_upload_bandwidth=0\n", -99, nullptr, 0},
        {"max_upload_bandwidth=-1\n", -99, nullptr, -1},
        {"max_upload_bandwidth=1000\n", -99, nullptr, 1000},
        {"max_upload_bandwidth=lots\n", -99, nullptr, -99},
        {"max_upload_bandwidth=99999999999999999999\n", -99, nullptr, -99}, // no number of the program's
        {"result=1=2\n", 1, nullptr, -99},                                  // only the first two items count
    };
    for (const Case& c : cases) {
        const S_RJServiceReplyOutcome o = Apply(QString::fromLatin1(c.reply));
        // The fallback -99 folds "absent" into the compared number. It works because no row
        // expects -99 as a real value; 0 and -1 could not serve, since both are valid caps.
        EXPECT_EQ(o.result.value_or(-99), c.result) << c.reply;
        EXPECT_EQ(o.action.value_or(QStringLiteral("-")), c.action ? QString::fromLatin1(c.action) : "-") << c.reply;
        EXPECT_EQ(o.bandwidthCap.value_or(-99), c.cap) << c.reply;
    }
}

TEST_F(ServiceReplyTest, StoreValuesTable)
{
    // The key column names the one setting read back, which need not be in the reply: "result=1"
    // alone must turn the empty usedsize into "0" and stamp last-seen. In the "maxsize=1", empty
    // line, "more" rows the value becomes two lines of text, which is no number, so the seeded
    // empty value stays.
    const struct Case {
        const char* reply;
        const char* key;
        const char* value;
    } cases[] = {
        {"message3=a==b\n", "message3", "a=b"}, // "==" is one '='
        {"message3=a=b\n", "message3", "a"},    // a single '=' splits
        {"serial=\n", "serial", ""},
        {"serial=NEW\n", "serial", "NEW"},
        {"result=1\n", "usedsize", "0"},
        {"usedsize=\n", "usedsize", "0"},
        {"usedsize=77\n", "usedsize", "77"},
        {"maxsize=1\n\nmore\n", "maxsize", ""}, // an empty line joins two lines: not saveable
        {"maxsize=1\n\nmore=2\n", "maxsize", ""},
        {"system_date=04-03-2026 05:06:07\n", "system_date", "04-03-2026 05:06:07"},
        {"result=1\n", "last-seen", "04/03/2026 05:06:07"},
        {"tmp_path=/\n", "tmp_path", "/home/u/tmp/"}, // local-only keys stay
        {"proxyhost=evil\n", "proxyhost", "proxy.lan"},
        {"auto_start=0\n", "auto_start", ""},
        {"unknown_key=1\n", "unknown_key", ""},
        {"max_upload_bandwidth=1000\n", "max_upload_bandwidth", "1000"},
    };
    for (const Case& c : cases) {
        // A new store per row, since several rows read the same key and a value such as "a=b" in
        // message3 would otherwise carry over.
        C_RJConfigFile fresh;
        SeedStore(fresh);
        ApplyServiceReply(QString::fromLatin1(c.reply), {fresh, certificates, QString()});
        EXPECT_EQ(fresh.Get(QLatin1String(c.key)), QString::fromLatin1(c.value)) << c.reply;
    }
    C_RJConfigFile fresh;
    SeedStore(fresh);
    ApplyServiceReply(QStringLiteral("unknown_key=1\n"), {fresh, certificates, QString()});
    // The table row for unknown_key can't settle this: Get gives an empty text for a missing key
    // as well as for an empty one. Contains shows that the key was not created.
    EXPECT_FALSE(fresh.Contains(QStringLiteral("unknown_key")));
}

// Settings read as numbers take integers their readers can hold, and the
// account's identifier never takes a path; anything else keeps the old value
// and is logged.
TEST_F(ServiceReplyTest, NumbersAndTheAccountIdentifierAreChecked)
{
    // The limits are tested on both sides. cron_getconfig is counted in minutes and must fit 32
    // bits as seconds: 71582788 * 60 = 4294967280 fits below 4294967296, while 71582789 * 60 =
    // 4294967340 does not. cron_config stops at the signed 32-bit limit, so 2147483648 is refused,
    // but maxsize takes 10737418240, which needs more than 32 bits.
    const struct Case {
        const char* line;
        const char* stored; // null: the old value stays, and the refusal is logged
    } cases[] = {
        {"maxsize=abc", nullptr},
        {"maxsize=\xff\xfe%%", nullptr},
        {"maxsize=12a", nullptr},
        {"maxsize= 12", nullptr},
        {"maxsize=99999999999999999999", nullptr},
        {"maxsize=10737418240", "10737418240"},
        {"maxsize=-1", "-1"},
        {"maxsize=", ""}, // no quota sent
        {"usedsize=-5", nullptr},
        {"usedsize=5000", "5000"},
        {"numversions=x", nullptr},
        {"numversions=5", "5"},
        {"cron_config=", ""}, // no backup planned
        {"cron_config=-30", "-30"},
        {"cron_config=2147483648", nullptr},
        {"cron_getconfig=71582788", "71582788"},
        {"cron_getconfig=71582789", nullptr}, // beyond 32-bit seconds
        {"cron_getconfig=-1", nullptr},
        {"max_upload_bandwidth=lots", nullptr},
        {"backup_threads=four", nullptr},
        {"serial=DEMO-0001_a.b", "DEMO-0001_a.b"},
        {"serial=../../etc", nullptr},
        {"serial=a/b", nullptr},
        {"serial=a..b", nullptr},
        {"serial=d\xe9mo", nullptr},
        {"serial=two words", nullptr},
        {"login=../x", nullptr},
        {"login=DEMO0001", "DEMO0001"},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        const QString key = line.section(QLatin1Char('='), 0, 0);
        C_RJConfigFile fresh;
        // The key must exist beforehand, as unknown keys are not added. "7" is stored by no row,
        // so finding it afterwards means the line changed nothing.
        fresh.Set(key, QStringLiteral("7"));
        // A new logger for each row keeps a refusal of the same key in an earlier row from
        // satisfying the check below.
        RecordingLogger log(4);
        ApplyServiceReply(QStringLiteral("result=1\n") + line + QStringLiteral("\n"),
                          {fresh, certificates, QString()});
        EXPECT_EQ(fresh.Get(key), c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("7")) << c.line;
        // A null pointer turns into true here, so the refusal must be logged for refused rows and
        // must be absent for accepted ones.
        EXPECT_EQ(log.Has(QStringLiteral("-Error-C_RJBackNet::go() > refused service setting ") + key), !c.stored)
            << c.line;
    }
}

// Every address the program calls later is https: a reply that hands out
// another keeps the stored one, and the refusal is logged.
TEST_F(ServiceReplyTest, AddressesAreTakenOnlyWhenHttps)
{
    // The scheme must be followed by two slashes, so "https:/svc.example" is refused. An empty
    // address is refused as well, unlike an empty serial or maxsize, which are stored.
    const struct Case {
        const char* line;
        bool stored;
    } cases[] = {
        {"url_cgi_gonogo=https://svc.example/cgi/gonogo.cgi", true},
        {"url_cgi_gonogo=http://svc.example/cgi/gonogo.cgi", false},
        {"url_cgi_gonogo=HTTP://svc.example/cgi/gonogo.cgi", false},
        {"url_cgi_gonogo=https:/svc.example/cgi/gonogo.cgi", false},
        {"url_cgi_gonogo=svc.example/cgi/gonogo.cgi", false}, // libcurl would guess plain http
        {"url_cgi_gonogo=", false},
        {"url_stats=http://svc.example/cgi/stats.cgi", false},
        {"url_stats=https://svc.example/cgi/stats.cgi", true},
        {"url_homenews=ftp://svc.example/news/index.html", false},
        {"url_update=http://svc.example/current_c.cgi", false},
        {"url_listevault=file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first '=', whereas the key above is the part before it.
        const QString value = line.section(QLatin1Char('='), 1);
        const QString old = QStringLiteral("https://old.example/") + key;
        C_RJConfigFile fresh;
        fresh.Set(key, old);
        RecordingLogger log(4);
        ApplyServiceReply(QStringLiteral("result=1\n") + line + QStringLiteral("\n"),
                          {fresh, certificates, QString()});
        EXPECT_EQ(fresh.Get(key), c.stored ? value : old) << c.line;
        EXPECT_EQ(log.Has(QStringLiteral("-Error-C_RJBackNet::go() > refused service setting ") + key), !c.stored)
            << c.line;
    }
}

// Every setting a reply may set, with values its readers read (stored) and
// values they cannot (refused and logged, the old value kept): numbers in
// range, known flags, lists and dates in their form, no path where a name or
// a drive kind is read, one line of text anywhere else.
TEST_F(ServiceReplyTest, EverySettingTakesOnlyWhatItsReadersRead)
{
    const QStringList address = {"https://service.exemple.fr/cgi/gonogo.cgi"};
    const QStringList badAddress = {"https://a b/", "https://x\ty/", "https://x/\x7f", "", "http://x/"};
    const QStringList flag = {"0", "1", "-1"};
    const QStringList badFlag = {"abc", "99999999999999999999", "yes", "", "2"};
    // The last text mixes accented letters, a bar, a tab and an equals sign, all of which must
    // come back unchanged. Control characters other than the tab, such as those in the next list,
    // are refused.
    const QStringList text = {"", "quintel", "p\u00e9 ss|\u00e0 \t=b"};
    const QStringList badText = {"a\rb", "a\nb", "a\x7f"};
    const QStringList date = {"", "07/01/26 13:05"};
    // In order: a word, a day that doesn't exist, a four-digit year, and a trailing space after an
    // otherwise valid date.
    const QStringList badDate = {"hier", "32/01/26 13:05", "07/01/2026 13:05", "07/01/26 13:05 "};
    const QStringList days = {"", "0,0,0,1,0,0,0", "1,1,1,1,1,1,1"};
    const QStringList badDays = {"a,b", "1,1,1,1,1,1", "2,0,0,0,0,0,0", "-1,0,0,0,0,0,0"};
    const struct Row {
        const char* key;
        QStringList read, refused;
    } rows[] = {
        {"url_homenews", address, badAddress},
        {"url_cgi_gonogo", address, badAddress},
        {"url_cgi_webservices", address, badAddress},
        {"use_webservices", flag, badFlag},
        {"url_stats", address, badAddress},
        {"url_listevault", address, badAddress},
        {"url_update", address, badAddress},
        {"cron_config", {"", "-30", "120"}, {"abc", "2147483648", "1.5"}},
        {"last_backup", date, badDate},
        {"next_backup", date, badDate},
        {"certif_pass", text, badText},
        {"cron_display", text, badText},
        {"clef1", text, badText},
        {"clef2", text, badText},
        {"email", text, badText},
        {"serial", {"", "DEMO0001", "a-b_c.d"}, {"../../x", "a/b", "a\\b", "d\u00e9mo", "two words"}},
        {"login", {"", "DEMO0001"}, {"../x", ".."}},
        {"debug", flag, badFlag},
        {"cron_getconfig", {"180", "71582788"}, {"-1", "71582789", "x"}},
        {"lang", text, badText},
        {"allowed_drive", {"", "2", "2,4,5"}, {"../../x", "2;4", "2,", "2,,4", "a", "/mnt"}},
        {"maxsize", {"", "10737418240", "-1"}, {"12a", " 12", "99999999999999999999"}},
        {"usedsize", {"0", "5000"}, {"-5", "lots"}},
        {"allowed_mailers", {"", "8", "78", "6,7,8"}, {"8;x", "../7", "7 8"}},
        {"novault", flag, badFlag},
        {"home_infos_v2", flag, badFlag},
        {"CONF_NAV_VERSIONNING", flag, badFlag},
        {"CONF_NAV_CRON", flag, badFlag},
        {"CONF_NAV_PASSWORD", flag, badFlag},
        {"CONF_NAV_EMAIL", flag, badFlag},
        {"CONF_NAV_SEL", flag, badFlag},
        {"CONF_NAV_TMP", flag, badFlag},
        {"selection_par_jour", flag, badFlag},
        {"CONF_RAPPORT", flag, badFlag},
        {"CONF_CRON_EXT_RETRY", flag, badFlag},
        {"max_upload_bandwidth", {"-1", "0", "1000"}, {"lots", "99999999999999999999"}},
        {"maileur_origine", {"0", "7"}, {"x", "-1"}},
        {"allowed_floppy", flag, badFlag},
        {"cron_schedule",
         {"", "n,n,n,n,n,n,n", "2000,n,n,0745,n,n,n"},
         {"n,n", "2500,n,n,n,n,n,n", "abcd,n,n,n,n,n,n", "n,n,n,n,n,n,n,n", "745,n,n,n,n,n,n"}},
        {"cron_shutdown", days, badDays},
        {"cron_retry", days, badDays},
        {"rapport", {"", "1,1,0,1", "1,0,0,12"}, {"1,1,1", "1,x,1,1", "1,1,1,-1", "1,1,1,1,1"}},
        {"numversions", {"0", "5"}, {"x", "2147483648"}},
        {"versioning", flag, badFlag},
        {"send_log", {"", "0", "1"}, {"yes", "-1"}},
        {"message1", text, badText},
        {"message2", text, badText},
        {"message3", text, badText},
        {"system_date", {"", "04-03-2026 05:06:07"}, {"2026-03-04 05:06:07", "31-02-2026 05:06:07", "04-03-2026"}},
        {"backup_threads", {"-1", "4"}, {"four", "2147483648"}},
    };
    // The table holds every setting of the defaults that the service may set.
    for (std::size_t i = 0; i < kCoreDefaultCount; ++i) {
        // Compares the characters of the keys; comparing the pointers would not work, as equal
        // literals in two places may have different addresses.
        const bool listed = std::any_of(std::begin(rows), std::end(rows), [&](const Row& row) {
            return qstrcmp(row.key, kCoreDefaults[i].key) == 0;
        });
        // Equality catches both mistakes: a default newly opened to the service without a row
        // here, and a row for a default the service may not set. Adding a settable default
        // therefore means adding a row.
        EXPECT_EQ(listed, kCoreDefaults[i].serviceSettable) << kCoreDefaults[i].key;
    }
    const QString old = QStringLiteral("OLD\u00b0");
    for (const Row& row : rows) {
        const QString key = QLatin1String(row.key);
        // The first pass takes the values that must be stored, the second those that must be
        // refused, so one body checks both lists.
        for (const bool read : {true, false}) {
            for (const QString& value : read ? row.read : row.refused) {
                C_RJConfigFile fresh;
                fresh.Set(key, old);
                RecordingLogger log(4);
                // A line feed inside a value comes doubled; '=' comes doubled.
                const QString line = key + '=' + QString(value).replace('=', "==").replace('\n', "\n\n");
                // Without the doubling, "a", line feed, "b" would arrive as two lines and "a"
                // would be stored as a valid text. Doubled, it arrives as one value containing a
                // line feed, which is what has to be refused.
                ApplyServiceReply(QStringLiteral("result=1\n") + line + QStringLiteral("\n"),
                                  {fresh, certificates, QString()});
                const QString context = key + '=' + value;
                EXPECT_EQ(fresh.Get(key), read ? value : old) << context.toStdString();
                EXPECT_EQ(log.Has("-Error-C_RJBackNet::go() > refused service setting " + key), !read)
                    << context.toStdString();
            }
        }
    }
}

// A text that is no reply of the command script (nothing, a page, binary data)
// changes nothing and is logged, its start made readable and its secrets hidden.
TEST_F(ServiceReplyTest, TextThatIsNoReplyChangesNothing)
{
    // At 68 characters this is long enough to be written as a certificate, so an empty writer
    // afterwards shows that the text was rejected as a whole, not that the value was too short.
    const QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----|") + QString(40, QLatin1Char('A'));
    // The shown start is cut at 40 characters of the received text, counted before escaping and
    // hiding: "<!DOCTYPE html>", the line feed and "<html><head><title>" make 35, so five more,
    // "502 B", fit before the dots. Shorter texts get no dots. A null entry leaves the shown start
    // unchecked.
    const struct Case {
        QString text;
        const char* logged; // the log line's shown start
    } cases[] = {
        {QString(), ""},
        {QStringLiteral(" \r\n\t\n"), " \\r\\n\\t\\n"},
        {QStringLiteral("<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title>"),
         "<!DOCTYPE html>\\n<html><head><title>502 B..."},
        {QStringLiteral("<html><body>\nserial=X\nclef1=0\nclef2=0\n</body></html>"),
         "<html><body>\\nserial=X\\nclef1=***\\nclef2=***\\n</..."},
        {QStringLiteral("\n  <?xml version=\"1.0\"?>\nresult=1\n"), "\\n  <?xml version=\"1.0\"?>\\nresult=1\\n"},
        {QStringLiteral("\x01\x02serial=../../etc\nmaxsize=\u00ff\u00fe%%\n"),
         "\\x01\\x02serial=../../etc\\nmaxsize=\\xff\\xfe%%\\n"},
        {QStringLiteral("result=1\nserial=NEW\ncert_public=") + pem + QStringLiteral("\n") + QChar(0), nullptr},
        {QStringLiteral("\x1b[0mclef1=topsecret\n"), "\\x1b[0mclef1=***\\n"},
    };
    for (const Case& c : cases) {
        C_RJConfigFile fresh;
        SeedStore(fresh);
        fresh.Set(QStringLiteral("maxsize"), QStringLiteral("5000"));
        // usedsize and last-seen are included because a real reply changes them even without
        // naming them, so they would reveal a text wrongly taken as a reply.
        const QStringList keys = {"serial", "usedsize", "maxsize", "clef1", "last-seen", "message3"};
        QStringList before;
        for (const QString& key : keys)
            before << fresh.Get(key);
        RecordingLogger log(4);
        // The fourth value is the name of the request; it reappears in the log line checked below.
        const S_RJServiceReplyOutcome o = ApplyServiceReply(
            c.text, {fresh, certificates, QString(), QStringLiteral("BACKUP_START")});
        EXPECT_FALSE(o.isReply) << c.text.toStdString();
        EXPECT_FALSE(o.result.has_value()) << c.text.toStdString();
        QStringList after;
        for (const QString& key : keys)
            after << fresh.Get(key);
        EXPECT_EQ(after, before) << c.text.toStdString();
        EXPECT_TRUE(certificates.written.empty()) << c.text.toStdString();
        const auto entries = log.Entries();
        // Stops the test here on a wrong count, since the next lines read the first entry. Exactly
        // one entry also means that no setting was refused separately, though one row holds a
        // serial with a path.
        ASSERT_EQ(entries.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(entries[0].first, 1);
        const QString& line = entries[0].second;
        EXPECT_TRUE(line.startsWith("-Error-C_RJBackNet::go() > no reply to BACKUP_START, the service sent: \""))
            << line.toStdString();
        if (c.logged)
            EXPECT_TRUE(line.endsWith(QStringLiteral("\"") + QString::fromLatin1(c.logged) + QStringLiteral("\"")))
                << line.toStdString();
        EXPECT_FALSE(line.contains("topsecret"));
        // Codes 0x20 to 0x7E are printable ASCII; anything else must have been escaped, as in
        // "\x1b" for the escape character.
        for (const QChar ch : line)
            EXPECT_TRUE(ch.unicode() >= 0x20 && ch.unicode() < 0x7F) << line.toStdString();
    }
    // Tabs and carriage returns are a reply's own.
    for (const char* text : {"result=1\r\n\tnote=x\n", "result=1\nmessage3=a\tb\r\n"}) {
        const S_RJServiceReplyOutcome o = Apply(QString::fromLatin1(text));
        EXPECT_TRUE(o.isReply) << text;
        EXPECT_EQ(o.result.value_or(-99), 1) << text;
    }
}

TEST_F(ServiceReplyTest, RefusedSettingsAndServiceErrorsAreLogged)
{
    // Covers two refused local settings, two service errors and one accepted setting; maxsize must
    // leave no entry at level 1. The expected list follows the order of the lines.
    Apply(QStringLiteral("tmp_path=/\nproxyhost=evil\nerror=quota\nerror2=disque\nmaxsize=5\n"));
    QStringList level1;
    for (const auto& [level, text] : logger.Entries())
        if (level == 1)
            level1 << text;
    EXPECT_EQ(level1, QStringList({"-Error-C_RJBackNet::go() > refused service setting tmp_path",
                                   "-Error-C_RJBackNet::go() > refused service setting proxyhost",
                                   "-Error-Erreur : quota", "-Error-Erreur : disque"}));
}

TEST_F(ServiceReplyTest, MessagesAndLogsFetch)
{
    // message3 alone leaves message1 empty in the outcome. When both are sent, message3 is handed
    // back and stored as well.
    S_RJServiceReplyOutcome o = Apply(QStringLiteral("message3=a|b\n"));
    EXPECT_TRUE(o.message1.isEmpty());
    o = Apply(QStringLiteral("message1=1\nmessage3=a|b\n"));
    EXPECT_EQ(o.message1, "1");
    EXPECT_EQ(o.message3, "a|b");
    EXPECT_EQ(store.Get(QStringLiteral("message3")), "a|b");
    // Logs are fetched when the reply names a checksum different from the one Apply passes: the
    // same text gives false, ABCE instead of ABCD gives true, and a reply without crc_stats gives
    // false.
    EXPECT_FALSE(Apply(QStringLiteral("crc_stats=$0000ABCD\n")).fetchLogs);
    EXPECT_TRUE(Apply(QStringLiteral("crc_stats=$0000ABCE\n")).fetchLogs);
    EXPECT_FALSE(Apply(QStringLiteral("result=1\n")).fetchLogs);
}

TEST_F(ServiceReplyTest, CertificatesTakeTheWholeRawLine)
{
    // Holds both "==" and a single '=', which in an ordinary setting would be merged or would
    // split the value. In a certificate they must survive, while each bar becomes a line feed.
    const QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----|MIIBQUJDRA==|QQ=|-----END CERTIFICATE-----|");
    // The first line ends in a carriage return, which must not reach the file. The third names
    // cert_public again with 11 characters; being too short, it must not replace the certificate
    // already written.
    Apply(QStringLiteral("cert_public=") + pem + QStringLiteral("\r\ncert_private=") + pem +
          QStringLiteral("\ncert_public=short|value\n"));
    ASSERT_EQ(certificates.written.size(), 2u);
    const QString text = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIBQUJDRA==\nQQ=\n-----END CERTIFICATE-----\n");
    EXPECT_EQ(certificates.written[QStringLiteral("user_pub.pem")], text);
    EXPECT_EQ(certificates.written[QStringLiteral("user_priv.pem")], text);

    // Apply does not empty the writer, so the two certificates above would still be counted below.
    certificates.written.clear();
    // The shortest value written has 31 characters; one of 30 is ignored.
    Apply(QStringLiteral("cert_public=") + QString(30, QLatin1Char('x')) + QStringLiteral("\n"));
    EXPECT_TRUE(certificates.written.empty());
    Apply(QStringLiteral("cert_public=") + QString(31, QLatin1Char('x')) + QStringLiteral("\n"));
    EXPECT_EQ(certificates.written.size(), 1u);
}

TEST(FormValueTest, EncodesEverythingButUnreservedBytes)
{
    // Encoding works on UTF-8 bytes, so one accented letter becomes two groups, %C3%A9, with
    // capital hex digits. A space becomes %20 and not '+', and a real '+' becomes %2B.
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {QStringLiteral("plain-Value_1.~"), "plain-Value_1.~"},
        {QStringLiteral("a&b=c+d%\u00e9"), "a%26b%3Dc%2Bd%25%C3%A9"},
        {QStringLiteral("two words/\n"), "two%20words%2F%0A"},
        {QString(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormValue(c.in), QLatin1String(c.out)) << c.in.toStdString();
}

} // namespace
