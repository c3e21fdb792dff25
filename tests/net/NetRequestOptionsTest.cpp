// A client's own request options against the stand-in: they serve that object
// only, leave the process-wide settings alone and agree with curl given the
// same proxy and certificates.
#include "NetTestUtil.h"
#include "Accounts.h"

#include <optional>

namespace {

const char kStoredProxyPassword[] = "st0red-S3cret";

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

} // namespace
