// A client's own request options against the stand-in: they serve that object
// only, leave the process-wide settings alone and agree with curl given the
// same proxy and certificates.
#include "NetTestUtil.h"
#include "Accounts.h"

#include <optional>

namespace {

const char kStoredProxyPassword[] = "st0red-S3cret";
const char kProxyPassword[] = "pr0xy-S3cret";
const char kWrongPassPhrase[] = "wr0ng-phr4se";

// A passing connection test: the request succeeded and its reply holds the
// stand-in's test text.
bool Passes(int result, const QString& reply)
{
    return result == NET_OK && reply.contains("TESTOK");
}

class NetRequestOptionsTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        // The stored settings: account TEST0001's certificate through a proxy
        // of their own.
        svc::Account account;
        account.serial = "TEST0001";
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
        C_RJNet::SetSslCert(QString::fromStdString(Cert("user_TEST0001_pub.pem")));
        C_RJNet::SetSslKey(QString::fromStdString(Cert("user_TEST0001_priv.pem")));
        storedProxy = std::make_unique<PortProcess>(
            PythonProgram(), QStringList{ToolPath("connect_proxy.py"), "--record", env.Path("stored.record")},
            env.Path("stored.port"));
        ASSERT_GT(storedProxy->Port(), 0);
        C_RJNet::SetUseProxy(true);
        C_RJNet::SetProxy("127.0.0.1", QString::number(storedProxy->Port()));
        C_RJNet::SetProxyAuth("stored", kStoredProxyPassword);
    }
    void TearDown() override
    {
        C_RJNet::SetUseProxy(false);
        NetTest::TearDown();
    }

    // The options of the connection test: the program folder's CA and service
    // pair, no proxy.
    S_RJNetRequestOptions TestOptions() const
    {
        S_RJNetRequestOptions options;
        options.useProxy = false;
        options.caInfo = env.Home() + "cacert.pem";
        options.sslCert = env.Home() + "service_pub.pem";
        options.sslKey = env.Home() + "service_priv.pem";
        options.sslKeyPassword = QString::fromStdString(CertPass());
        return options;
    }

    // The connection test of `options` by a new object, and the same test by
    // curl; the log holds every detail line meanwhile.
    struct S_Outcome {
        int result;
        QString reply;
        bool curlPasses;
        QString curlError;
    };
    S_Outcome TestBoth(const S_RJNetRequestOptions& options)
    {
        S_Outcome outcome{};
        C_RJNet test;
        test.SetRequestOptions(options);
        outcome.result = test.RequestForm(QUrl("/urltest.txt"), nullptr, nullptr, {}, &outcome.reply, {});

        QStringList args{"-sS",          "--fail",           "--max-time",          "60",
                         "--cacert",     *options.caInfo,    "--cert",              *options.sslCert,
                         "--key",        *options.sslKey,    "--pass",              *options.sslKeyPassword};
        if (options.useProxy.value_or(false))
            args << "-x"
                 << QString("http://%1:%2@%3:%4")
                        .arg(*options.proxyUser, *options.proxyPassword, *options.proxyHost, *options.proxyPort);
        const ProgramResult curl = RunProgram("curl", args << QUrl("/urltest.txt"));
        outcome.curlPasses = curl.exitCode == 0 && curl.out.contains("TESTOK");
        outcome.curlError = QString::fromUtf8(curl.err).trimmed();
        return outcome;
    }

    // CONNECT lines the stored proxy has tunnelled so far.
    int StoredProxyConnects() const { return ReadAll(env.Path("stored.record")).count("CONNECT "); }

    std::unique_ptr<PortProcess> storedProxy;
};

TEST_F(NetRequestOptionsTest, OptionsServeTheirObjectOnly)
{
    C_RJNet test;
    test.SetRequestOptions(TestOptions());
    QString reply;
    ASSERT_EQ(test.RequestForm(QUrl("/urltest.txt"), nullptr, nullptr, {}, &reply, {}), NET_OK);
    EXPECT_EQ(reply, "TESTOK");
    EXPECT_EQ(service().log().Requests().back().peerCn, "service");
    EXPECT_EQ(StoredProxyConnects(), 0);

    // Another object keeps the stored certificate and proxy.
    ASSERT_EQ(Get("/echo", &reply), NET_OK);
    EXPECT_EQ(service().log().Requests().back().peerCn, "TEST0001");
    EXPECT_EQ(StoredProxyConnects(), 1);

    // So does the test's object once its options are gone: on a new
    // connection, not the one its options made.
    test.SetRequestOptions({});
    ASSERT_EQ(test.RequestForm(QUrl("/urltest.txt"), nullptr, nullptr, {}, &reply, {}), NET_OK);
    EXPECT_EQ(service().log().Requests().back().peerCn, "TEST0001");
    EXPECT_EQ(StoredProxyConnects(), 2);
}

TEST_F(NetRequestOptionsTest, AgreesWithCurlOnProxiesAndCertificates)
{
    logger.SetLevel(4);
    const QString record = env.Path("auth.record");
    PortProcess proxy(PythonProgram(),
                      {ToolPath("connect_proxy.py"), "--record", record, "--auth", QString("u:") + kProxyPassword},
                      env.Path("auth.port"));
    ASSERT_GT(proxy.Port(), 0);
    const auto throughProxy = [&](const QString& password) {
        return [&proxy, password](S_RJNetRequestOptions& o) {
            o.useProxy = true;
            o.proxyHost = "127.0.0.1";
            o.proxyPort = QString::number(proxy.Port());
            o.proxyUser = "u";
            o.proxyPassword = password;
        };
    };
    const auto pair = [&](const std::string& name) {
        return [name](S_RJNetRequestOptions& o) {
            o.sslCert = QString::fromStdString(Cert(name + "_pub.pem"));
            o.sslKey = QString::fromStdString(Cert(name + "_priv.pem"));
        };
    };
    const auto fault = [&](int status) {
        return [this, status](S_RJNetRequestOptions&) {
            svc::Fault f;
            f.prefix = "/urltest.txt";
            f.status = status;
            f.count = 2;   // our request and curl's
            service().faults().Add(f);
        };
    };
    struct S_Case {
        const char* name;
        std::function<void(S_RJNetRequestOptions&)> adjust;
        int result;          // of our request
        bool passes;
        int standInCalls;    // requests that reached the stand-in, ours and curl's
    };
    const std::vector<S_Case> cases{
        {"direct", [](S_RJNetRequestOptions&) {}, NET_OK, true, 2},
        {"proxy, right credentials", throughProxy(kProxyPassword), NET_OK, true, 2},
        {"proxy, wrong credentials", throughProxy("wrong"), NET_ERROR, false, 0},
        {"proxy, no password", throughProxy(""), NET_ERROR, false, 0},
        {"another CA", [](S_RJNetRequestOptions& o) { o.caInfo = QString::fromStdString(Cert("rogue_ca.pem")); },
         NET_TLS_ERROR, false, 0},
        {"a client pair of another CA", pair("rogue_client"), NET_ERROR, false, 0},
        {"wrong pass phrase", [](S_RJNetRequestOptions& o) { o.sslKeyPassword = kWrongPassPhrase; }, NET_TLS_ERROR,
         false, 0},
        {"account pair through the proxy", [&](S_RJNetRequestOptions& o) {
             throughProxy(kProxyPassword)(o);
             pair("user_TEST0001")(o);
         }, NET_OK, true, 2},
        {"200 without the text", fault(200), NET_OK, false, 2},
        {"500", fault(500), NET_ERROR, false, 2},
    };
    for (const S_Case& c : cases) {
        SCOPED_TRACE(c.name);
        S_RJNetRequestOptions options = TestOptions();
        c.adjust(options);
        const size_t before = service().log().Count();
        const S_Outcome outcome = TestBoth(options);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(Passes(outcome.result, outcome.reply), c.passes) << outcome.reply.toStdString();
        EXPECT_EQ(outcome.curlPasses, c.passes) << outcome.curlError.toStdString();
        EXPECT_EQ(service().log().Count() - before, size_t(c.standInCalls));
        service().faults().Clear();
    }
    // Every tunnel went through the test's proxy, none through the stored one.
    EXPECT_EQ(ReadAll(record).count("CONNECT "), 8);
    EXPECT_EQ(StoredProxyConnects(), 0);

    // The stored settings still hold for another object.
    ASSERT_EQ(Get("/echo"), NET_OK);
    EXPECT_EQ(service().log().Requests().back().peerCn, "TEST0001");
    EXPECT_EQ(StoredProxyConnects(), 1);

    for (const char* secret : {kProxyPassword, kStoredProxyPassword, kWrongPassPhrase}) {
        EXPECT_FALSE(logger.Has(secret)) << secret;
    }
    EXPECT_FALSE(logger.Has(QString::fromStdString(CertPass())));
}

// The kept connection was made with the options of its time: a later test
// with a wrong pass phrase must not pass on it.
TEST_F(NetRequestOptionsTest, ChangedOptionsNeverRideTheKeptConnection)
{
    C_RJNet test;
    S_RJNetRequestOptions options = TestOptions();
    QString reply;
    for (const bool right : {true, false, true}) {
        SCOPED_TRACE(right);
        options.sslKeyPassword = right ? QString::fromStdString(CertPass()) : QString(kWrongPassPhrase);
        test.SetRequestOptions(options);
        EXPECT_EQ(test.RequestForm(QUrl("/urltest.txt"), nullptr, nullptr, {}, &reply, {}),
                  right ? NET_OK : NET_TLS_ERROR);
    }
}

TEST_F(NetRequestOptionsTest, StoppedStandInIsAConnectionFailure)
{
    const S_RJNetRequestOptions options = TestOptions();
    service().Stop();
    const S_Outcome outcome = TestBoth(options);
    EXPECT_EQ(outcome.result, NET_ERROR);
    EXPECT_TRUE(logger.Has("-Error-result = CURLE_COULDNT_CONNECT"));
    EXPECT_FALSE(outcome.curlPasses);
}

} // namespace
