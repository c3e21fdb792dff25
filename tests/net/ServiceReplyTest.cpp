// The lines of a command-script reply applied to an in-memory store.
#include "base/ConfigFile.h"
#include "net/FormValue.h"
#include "net/ServiceReply.h"
#include "support/FakeClock.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class RecordingCertificates : public I_RJCertificateWriter {
public:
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
    store.Set(QStringLiteral("serial"), QStringLiteral("OLD"));
    store.Set(QStringLiteral("tmp_path"), QStringLiteral("/home/u/tmp/"));
    store.Set(QStringLiteral("proxyhost"), QStringLiteral("proxy.lan"));
}

class ServiceReplyTest : public ::testing::Test {
protected:
    S_RJServiceReplyOutcome Apply(const QString& reply)
    {
        SeedStore(store);
        return ApplyServiceReply(reply, {store, certificates, QStringLiteral("$0000ABCD")});
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    RecordingLogger logger{4};
    C_RJConfigFile store;
    RecordingCertificates certificates;
};

TEST_F(ServiceReplyTest, ResultActionAndCapTable)
{
    const struct Case {
        const char* reply;
        int result;
        const char* action;        // null: unchanged
        double cap;                // -99: unchanged
    } cases[] = {
        {"result=1\nerror_code=5\n", -5, nullptr, -99},
        {"error_code=5\nresult=1\n", 1, nullptr, -99},
        {"result=yes\n", 0, nullptr, -99},
        {"result=1\nresult=x\n", 0, nullptr, -99},
        {"", 0, nullptr, -99},
        {"result=1\r\naction=123\r\n", 1, "123", -99},
        {"result=1\naction=12a\n", 1, nullptr, -99},
        {"result=1\nerror_code=\n", 1, nullptr, -99},
        {"result=99999999999\n", 0, nullptr, -99},
        {"max_upload_bandwidth=0\n", 0, nullptr, 0},
        {"max_upload_bandwidth=-1\n", 0, nullptr, -1},
        {"max_upload_bandwidth=1000\n", 0, nullptr, 1000},
        {"max_upload_bandwidth=lots\n", 0, nullptr, -99},
        {"result=1=2\n", 1, nullptr, -99},         // only the first two items count
    };
    for (const Case& c : cases) {
        const S_RJServiceReplyOutcome o = Apply(QString::fromLatin1(c.reply));
        EXPECT_EQ(o.result, c.result) << c.reply;
        EXPECT_EQ(o.action.value_or(QStringLiteral("-")), c.action ? QString::fromLatin1(c.action) : "-") << c.reply;
        EXPECT_EQ(o.bandwidthCap.value_or(-99), c.cap) << c.reply;
    }
}

TEST_F(ServiceReplyTest, StoreValuesTable)
{
    const struct Case {
        const char* reply;
        const char* key;
        const char* value;
    } cases[] = {
        {"maxsize=a==b\n", "maxsize", "a=b"},            // "==" is one '='
        {"maxsize=a=b\n", "maxsize", "a"},               // a single '=' splits
        {"serial=\n", "serial", ""},
        {"serial=NEW\n", "serial", "NEW"},
        {"", "usedsize", "0"},
        {"usedsize=\n", "usedsize", "0"},
        {"usedsize=77\n", "usedsize", "77"},
        {"maxsize=1\n\nmore\n", "maxsize", ""},       // an empty line joins two lines: not saveable
        {"maxsize=1\n\nmore=2\n", "maxsize", ""},
        {"system_date=04-03-2026 05:06:07\n", "system_date", "04-03-2026 05:06:07"},
        {"", "last-seen", "04/03/2026 05:06:07"},
        {"tmp_path=/\n", "tmp_path", "/home/u/tmp/"},    // local-only keys stay
        {"proxyhost=evil\n", "proxyhost", "proxy.lan"},
        {"auto_start=0\n", "auto_start", ""},
        {"unknown_key=1\n", "unknown_key", ""},
        {"max_upload_bandwidth=1000\n", "max_upload_bandwidth", "1000"},
    };
    for (const Case& c : cases) {
        C_RJConfigFile fresh;
        SeedStore(fresh);
        ApplyServiceReply(QString::fromLatin1(c.reply), {fresh, certificates, QString()});
        EXPECT_EQ(fresh.Get(QLatin1String(c.key)), QString::fromLatin1(c.value)) << c.reply;
    }
    C_RJConfigFile fresh;
    SeedStore(fresh);
    ApplyServiceReply(QStringLiteral("unknown_key=1\n"), {fresh, certificates, QString()});
    EXPECT_FALSE(fresh.Contains(QStringLiteral("unknown_key")));
}

TEST_F(ServiceReplyTest, RefusedSettingsAndServiceErrorsAreLogged)
{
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
    S_RJServiceReplyOutcome o = Apply(QStringLiteral("message3=a|b\n"));
    EXPECT_TRUE(o.message1.isEmpty());
    o = Apply(QStringLiteral("message1=1\nmessage3=a|b\n"));
    EXPECT_EQ(o.message1, "1");
    EXPECT_EQ(o.message3, "a|b");
    EXPECT_EQ(store.Get(QStringLiteral("message3")), "a|b");
    EXPECT_FALSE(Apply(QStringLiteral("crc_stats=$0000ABCD\n")).fetchLogs);
    EXPECT_TRUE(Apply(QStringLiteral("crc_stats=$0000ABCE\n")).fetchLogs);
    EXPECT_FALSE(Apply(QStringLiteral("result=1\n")).fetchLogs);
}

TEST_F(ServiceReplyTest, CertificatesTakeTheWholeRawLine)
{
    const QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----|MIIBQUJDRA==|QQ=|-----END CERTIFICATE-----|");
    Apply(QStringLiteral("cert_public=") + pem + QStringLiteral("\r\ncert_private=") + pem +
          QStringLiteral("\ncert_public=short|value\n"));
    ASSERT_EQ(certificates.written.size(), 2u);
    const QString text = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIBQUJDRA==\nQQ=\n-----END CERTIFICATE-----\n");
    EXPECT_EQ(certificates.written[QStringLiteral("user_pub.pem")], text);
    EXPECT_EQ(certificates.written[QStringLiteral("user_priv.pem")], text);

    certificates.written.clear();
    Apply(QStringLiteral("cert_public=") + QString(30, QLatin1Char('x')) + QStringLiteral("\n"));
    EXPECT_TRUE(certificates.written.empty());
    Apply(QStringLiteral("cert_public=") + QString(31, QLatin1Char('x')) + QStringLiteral("\n"));
    EXPECT_EQ(certificates.written.size(), 1u);
}

TEST(FormValueTest, EncodesEverythingButUnreservedBytes)
{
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
