// Setters racing requests: run under -fsanitize=thread by scripts/test. The
// stand-in runs as its own process, started before this one has any thread.
#include "NetTestUtil.h"
#include "ServiceProcess.h"

#include <atomic>
#include <thread>

namespace {

class NetConcurrency : public TempEnvTest {};

TEST_F(NetConcurrency, SettersWhileFourThreadsSend)
{
    ServiceProcess::Args args;
    args.dir = env.Path("proc").toStdString();
    args.logFile = env.Path("proc.log").toStdString();
    ServiceProcess proc(args);
    ASSERT_TRUE(proc.Start());
    const auto url = [&](const char* path) { return QString::fromStdString(proc.BaseUrl() + path); };
    const QString certs = SOLVANTA_TEST_CERTS_DIR "/";
    const auto useServicePair = [&] {
        C_RJNet::SetCaInfo(certs + "ca.pem");
        C_RJNet::SetSslCert(certs + "service_pub.pem");
        C_RJNet::SetSslKey(certs + "service_priv.pem");
        C_RJNet::SetSslKeyPassword(SOLVANTA_TEST_CERT_PASS);
    };
    ASSERT_TRUE(C_RJNet::GlobalInit());
    useServicePair();

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            C_RJNet own;
            const QMap<QString, QString> texts{{"t", QString::number(t)}};
            for (int i = 0; i < 8; ++i) {
                QString reply;
                if (own.RequestForm(url(i % 2 ? "/echo" : "/sink"), nullptr, &texts, {}, &reply, {}) != 0)
                    ++failures;
            }
        });
    }
    std::thread setter([&] {
        for (int i = 0; !done; ++i) {
            C_RJNet::SetUserAgent(QString("agent-%1").arg(i));
            C_RJNet::SetProxy("127.0.0.1", QString::number(i));
            C_RJNet::SetProxyAuth("u", QString::number(i));
            C_RJNet::SetMaxBandwidth(i % 3 ? 0.0 : 1e9);
            C_RJNet::SetStallLimit(300 + i % 2);
            useServicePair();
            (void)C_RJNet::UseProxy();
            std::this_thread::yield();
        }
    });
    for (auto& s : senders)
        s.join();
    done = true;
    setter.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(proc.Stop(), 0);
    EXPECT_EQ(ReadAll(env.Path("proc.log")).count('\n'), 32);
}

} // namespace
