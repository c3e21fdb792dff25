// Setters racing requests: run under -fsanitize=thread by scripts/test. The
// stand-in runs as its own process, started before this one has any thread.
#include "NetTestUtil.h"
#include "ServiceProcess.h"

#include <atomic>
#include <thread>

namespace {

// The stand-in as its own process, and the process-wide TLS settings on the
// service pair.
class NetConcurrency : public TempEnvTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the paths below come from its env.
        TempEnvTest::SetUp();
        ServiceProcess::Args args;
        args.dir = env.Path("proc").toStdString();
        args.logFile = env.Path("proc.log").toStdString();
        proc = std::make_unique<ServiceProcess>(args);
        // A failed ASSERT_TRUE in SetUp makes gtest skip the test body, so no test asks for
        // BaseUrl() after a failed start.
        ASSERT_TRUE(proc->Start());
        ASSERT_TRUE(C_RJNet::GlobalInit());
        UseServicePair();
    }
    QString Url(const char* path) const { return QString::fromStdString(proc->BaseUrl() + path); }
    // Static and free of fixture state, so the setter thread can call it during transfers. It
    // writes the same values each time, which is why requests must keep succeeding whenever they
    // read them.
    static void UseServicePair()
    {
        C_RJNet::SetCaInfo(kCerts + "ca.pem");
        C_RJNet::SetSslCert(kCerts + "service_pub.pem");
        C_RJNet::SetSslKey(kCerts + "service_priv.pem");
        C_RJNet::SetSslKeyPassword(SOLVANTA_TEST_CERT_PASS);
    }
    // Joins the senders, then ends the endless thread through `done`.
    static void JoinAll(std::vector<std::thread>& senders, std::atomic<bool>& done, std::thread& endless)
    {
        // The senders are joined while the endless thread still runs, so the setters stay active
        // until the last request ends. Joining the endless thread before `done` is set would never
        // return.
        for (auto& s : senders)
            s.join();
        done = true;
        endless.join();
    }
    // Stops the stand-in; the requests it answered.
    int StopAndCountServed()
    {
        // The process is stopped before its log is read, so no line can be added after the count.
        // EXPECT_EQ, unlike ASSERT_EQ, may stand in a function that returns a value.
        EXPECT_EQ(proc->Stop(), 0);
        return int(ReadAll(env.Path("proc.log")).count('\n'));
    }

    inline static const QString kCerts = SOLVANTA_TEST_CERTS_DIR "/";
    std::unique_ptr<ServiceProcess> proc;
};

TEST_F(NetConcurrency, SettersWhileFourThreadsSend)
{
    // Atomic because two threads use it; a plain bool would be a data race of the test's own.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        // `t` is copied because the loop changes it while the thread may still be starting.
        senders.emplace_back([&, t] {
            // Each thread has its own client, so the senders share only the process-wide settings.
            C_RJNet own;
            const QMap<QString, QString> texts{{"t", QString::number(t)}};
            for (int i = 0; i < 8; ++i) {
                QString reply;
                if (own.RequestForm(Url(i % 2 ? "/echo" : "/sink"), nullptr, &texts, {}, &reply, {}) != 0)
                    ++failures;
            }
        });
    }
    std::thread setter([&] {
        // Odd and even rounds differ, so the limit alternates between 300 and 301, and the
        // bandwidth is 1e9 in rounds 0, 3, 6 and 0.0 in the others.
        for (int i = 0; !done; ++i) {
            C_RJNet::SetUserAgent(QString("agent-%1").arg(i));
            C_RJNet::SetProxy("127.0.0.1", QString::number(i));
            C_RJNet::SetProxyAuth("u", QString::number(i));
            C_RJNet::SetMaxBandwidth(i % 3 ? 0.0 : 1e9);
            C_RJNet::SetStallLimit(300 + i % 2);
            UseServicePair();
            (void)C_RJNet::UseProxy();
            std::this_thread::yield();
        }
    });
    JoinAll(senders, done, setter);
    EXPECT_EQ(failures.load(), 0);
    // Four threads with eight requests each give 32; a lost or repeated request changes the sum.
    EXPECT_EQ(StopAndCountServed(), 32);
}

// One object's options and another's stored settings at the same time, while
// a third object's options change under its requests.
TEST_F(NetConcurrency, RequestOptionsWhileOtherObjectsSend)
{
    const QString url = Url("/urltest.txt");
    S_RJNetRequestOptions otherCa;
    otherCa.caInfo = kCerts + "rogue_ca.pem";
    // Names the same pair as the stored settings, so switching between these options and empty
    // ones must not change a result.
    S_RJNetRequestOptions samePair;
    samePair.useProxy = false;
    samePair.sslCert = kCerts + "service_pub.pem";
    samePair.sslKey = kCerts + "service_priv.pem";
    samePair.sslKeyPassword = SOLVANTA_TEST_CERT_PASS;

    C_RJNet refused, stored, changing;
    refused.SetRequestOptions(otherCa);
    std::atomic<bool> done{false};
    std::atomic<int> unexpected{0};
    // `net` and `expected` are copied because they are gone once this lambda returns; the
    // references taken are to locals that outlive JoinAll.
    const auto send = [&](C_RJNet* net, int expected) {
        return std::thread([&, net, expected] {
            for (int i = 0; i < 8; ++i) {
                QString reply;
                const int result = net->RequestForm(url, nullptr, nullptr, {}, &reply, {});
                if (result != expected || (expected == NET_OK && reply != "TESTOK"))
                    ++unexpected;
            }
        });
    };
    std::vector<std::thread> senders;
    senders.push_back(send(&refused, NET_TLS_ERROR));
    senders.push_back(send(&stored, NET_OK));
    senders.push_back(send(&changing, NET_OK));
    std::thread setter([&] {
        for (int i = 0; !done; ++i) {
            // Here the object itself is shared: its sender may be in RequestForm while this call
            // replaces its options.
            changing.SetRequestOptions(i % 2 ? samePair : S_RJNetRequestOptions{});
            C_RJNet::SetUserAgent(QString("agent-%1").arg(i));
            std::this_thread::yield();
        }
    });
    JoinAll(senders, done, setter);
    EXPECT_EQ(unexpected.load(), 0);
    // Only `stored` and `changing` count, 2 x 8 = 16: `refused` rejects the server's certificate
    // before any request is sent.
    EXPECT_EQ(StopAndCountServed(), 16);
}

} // namespace
