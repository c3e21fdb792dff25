// Transfer results against the real stand-in and outside TLS peers.
#include "NetTestUtil.h"

#include "net/NetCookies.h"
#include "support/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>

#include <curl/curl.h>

#include <future>
#include <unistd.h>

namespace {

using Fault = svc::Fault;

// Results are plain numbers here, so changing the value behind a NET_ name shows up as a failure.
TEST(NetCodes, ResultsAndTextsByLibcurlCode)
{
    const struct {
        int code;
        int result;
        // Compared character for character: two texts have three spaces where the others have " =
        // ". An empty text does not mean success, as several such codes still give 1 or 6.
        const char* text;
    } cases[] = {
        {CURLE_OK, 0, ""},
        {CURLE_UNSUPPORTED_PROTOCOL, 1, "result = CURLE_UNSUPPORTED_PROTOCOL"},
        {CURLE_URL_MALFORMAT, 3, "result = CURLE_URL_MALFORMAT"},
        {CURLE_NOT_BUILT_IN, 1, "result = CURLE_NOT_BUILT_IN"},
        {CURLE_COULDNT_RESOLVE_PROXY, 7, "result = CURLE_COULDNT_RESOLVE_PROXY"},
        {CURLE_COULDNT_RESOLVE_HOST, 3, "result = CURLE_COULDNT_RESOLVE_HOST"},
        {CURLE_COULDNT_CONNECT, 1, "result = CURLE_COULDNT_CONNECT"},
        {CURLE_WRITE_ERROR, 5, "result = CURLE_WRITE_ERROR"},
        {CURLE_OPERATION_TIMEDOUT, 4, "result   CURLE_OPERATION_TIMEOUTED"},
        {29, 1, "result   CURLE_FTP_COULDNT_SET_ASCII"},
        {CURLE_SSL_CONNECT_ERROR, 6, "result = CURLE_SSL_CONNECT_ERROR"},
        {CURLE_ABORTED_BY_CALLBACK, 2, "result = CURLE_ABORTED_BY_CALLBACK"},
        {CURLE_SSL_ENGINE_NOTFOUND, 6, "result = CURLE_SSL_ENGINE_NOTFOUND"},
        {CURLE_SSL_ENGINE_SETFAILED, 6, "result = CURLE_SSL_ENGINE_SETFAILED"},
        {CURLE_RECV_ERROR, 1, "result = CURLE_RECV_ERROR"},
        {CURLE_SSL_CERTPROBLEM, 6, "result = CURLE_SSL_CERTPROBLEM"},
        {CURLE_SSL_CIPHER, 6, "result = CURLE_SSL_CIPHER"},
        {CURLE_PEER_FAILED_VERIFICATION, 6, "result = CURLE_PEER_FAILED_VERIFICATION"},
        {CURLE_SSL_ENGINE_INITFAILED, 6, "result = CURLE_SSL_ENGINE_INITFAILED"},
        {CURLE_LOGIN_DENIED, 1, "result = CURLE_LOGIN_DENIED"},
        {CURLE_TFTP_NOTFOUND, 1, ""},
        {CURLE_SSL_CACERT_BADFILE, 6, ""},
        {CURLE_SSL_ISSUER_ERROR, 6, ""},
        {CURLE_SSL_PINNEDPUBKEYNOTMATCH, 6, ""},
        {CURLE_SSL_INVALIDCERTSTATUS, 6, ""},
        {CURLE_SSL_CLIENTCERT, 6, ""},
        {CURLE_HTTP3, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C_RJNet::ResultOfCurlCode(c.code), c.result) << c.code;
        EXPECT_EQ(C_RJNet::CurlCodeText(c.code), QString::fromLatin1(c.text)) << c.code;
    }
}

TEST(NetCodes, OnlyATwoHundredStatusIsASuccess)
{
    // Both ends of the range are covered: 200 and 299 pass, while 199 and 300 below fail.
    for (long status : {200, 201, 204, 299})
        EXPECT_EQ(C_RJNet::ResultOfHttpStatus(status), 0) << status;
    // Values that are no HTTP status, such as 0, -1 and 999, must count as failures too.
    for (long status : {100, 101, 199, 300, 301, 302, 303, 304, 307, 308, 404, 500, 0, -1, 600, 999})
        EXPECT_EQ(C_RJNet::ResultOfHttpStatus(status), 1) << status;
}

TEST_F(NetTest, ShortUrlTouchesNeitherNetworkNorDestination)
{
    // A preset value tells an untouched reply from one that was cleared.
    QString reply = "old";
    // "https:/" has 7 characters, one below the minimum of 8. The length must be checked before
    // the destination is opened, or out.bin would exist afterwards.
    EXPECT_EQ(net.RequestForm("https:/", nullptr, nullptr, env.Path("out.bin"), &reply, "x=1"), 3);
    EXPECT_FALSE(QFile::exists(env.Path("out.bin")));
    EXPECT_EQ(reply, "old");
    EXPECT_EQ(service().log().Count(), 0u);
    EXPECT_TRUE(logger.Has("-Error-C_RJNet::RequestForm() > url length < 8"));
}

TEST_F(NetTest, FailuresGiveTheirResults)
{
    // The .invalid domain is reserved and never resolves, so this needs no outside host.
    EXPECT_EQ(net.RequestForm("https://host.invalid/", nullptr, nullptr, {}, nullptr, {}), 3);

    auto rogue = StartExtra([](svc::Options& o) { o.serverPair = "rogue_server"; });
    ASSERT_TRUE(rogue);
    EXPECT_EQ(net.RequestForm(QString::fromStdString(rogue->BaseUrl() + "/echo"), nullptr, nullptr, {},
                              nullptr, {}),
              6);
    // The client turns the server down during the handshake, so no request reaches it.
    EXPECT_EQ(rogue->log().Count(), 0u);

    // A client certificate of another CA, or none the server accepts, under TLS 1.2.
    auto capped = StartExtra([](svc::Options& o) { o.tls12Only = true; });
    ASSERT_TRUE(capped);
    const QString cappedUrl = QString::fromStdString(capped->BaseUrl() + "/echo");
    // A good pair succeeds first, which ties the two failures below to the certificates. This is
    // the one request counted at the end.
    EXPECT_EQ(net.RequestForm(cappedUrl, nullptr, nullptr, {}, nullptr, {}), 0);
    C_RJNet::SetSslCert(QString::fromStdString(Cert("rogue_client_pub.pem")));
    C_RJNet::SetSslKey(QString::fromStdString(Cert("rogue_client_priv.pem")));
    // In TLS 1.2 the server checks the client certificate before the handshake is complete, so a
    // refusal is a TLS error, 6. In TLS 1.3 the client may finish first and see the refusal only
    // on a later read. The connection kept from the request above must not be reused either, or
    // this would give 0.
    EXPECT_EQ(net.RequestForm(cappedUrl, nullptr, nullptr, {}, nullptr, {}), 6);
    C_RJNet::SetSslCert(env.Home() + "missing_pub.pem");
    EXPECT_EQ(net.RequestForm(cappedUrl, nullptr, nullptr, {}, nullptr, {}), 6);
    EXPECT_TRUE(logger.Has("-Error-SSL certificate " + env.Home() + "missing_pub.pem does not exist"));
    EXPECT_EQ(capped->log().Count(), 1u);

    ASSERT_TRUE(service().Refuse(true));
    EXPECT_EQ(Get("/echo"), 1);
    // The searched text stops at "dt=" because the elapsed time after it varies.
    EXPECT_TRUE(logger.Has("-Error-result = CURLE_COULDNT_CONNECT : dt="));
}

TEST_F(NetTest, IncompleteTlsSettingsSendNothing)
{
    // Each entry empties one setting, to show that any one of the three is enough to refuse the
    // request.
    const std::function<void()> spoil[] = {
        [] { C_RJNet::SetSslCert(""); },
        [] { C_RJNet::SetSslKey(""); },
        [] { C_RJNet::SetCaInfo(""); },
    };
    for (const auto& change : spoil) {
        change();
        EXPECT_EQ(Get("/echo"), 6);
        // Restored after each round, so that the next one fails through its own change.
        UseServicePair();
    }
    EXPECT_EQ(service().log().Count(), 0u);
    EXPECT_TRUE(logger.Has("-Error-C_RJNet::RequestForm() > incomplete SSL settings, request refused"));
}

TEST_F(NetTest, HttpErrorStatusFailsAndKeepsThePage)
{
    for (int status : {404, 500}) {
        // The fault is good for one request, so each status needs its own.
        service().faults().Add({Fault::Kind::Status, "/echo", 1, status});
        QString reply;
        EXPECT_EQ(Get("/echo", &reply), 1) << status;
        // The result is a failure, yet the body is still handed over.
        EXPECT_TRUE(reply.contains(QString("Error %1").arg(status))) << reply.toStdString();
        EXPECT_TRUE(logger.Has(QString("-Error-C_RJNet::RequestForm() > HTTP status %1 : dt=").arg(status)));
    }
    service().faults().Add({Fault::Kind::Status, "/blob", 1, 404});
    EXPECT_EQ(Get("/blob/10", nullptr, env.Path("page.html")), 1);
    // The error page also lands in a destination file, so a file's existence does not prove a good
    // download; callers must go by the result.
    EXPECT_TRUE(ReadAll(env.Path("page.html")).contains("Error 404"));
}

// Every answer outside 2xx fails with the status line, whoever asks. A
// redirect is not followed: the stand-in's names the same address, which
// would answer once the fault is used up. A libcurl error on such an answer
// keeps its own result.
TEST_F(NetTest, EveryStatusOutsideTwoHundredFailsWithItsLine)
{
    const struct {
        int status;
        int result;
        qint64 byteLimit = 0; // above 0: read into memory up to that many bytes
    } cases[] = {
        {200, 0}, {201, 0}, {204, 0}, {301, 1}, {302, 1},     {303, 1},
        {307, 1}, {308, 1}, {404, 1}, {500, 1}, {302, 5, 10}, {500, 5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " into " << c.byteLimit);
        // A new recorder per row, since 302 and 500 occur twice and an earlier row's line would
        // upset the checks below.
        RecordingLogger log(2);
        const size_t before = service().log().Count();
        service().faults().Add({Fault::Kind::Status, "/echo", 1, c.status});
        QByteArray bytes;
        // With a limit of 10 the page does not fit, the transfer is broken off with
        // CURLE_WRITE_ERROR, and the result is 5 in place of the 1 the status alone would give.
        EXPECT_EQ(c.byteLimit ? net.RequestBytes(QUrl("/echo"), {}, bytes, c.byteLimit) : Get("/echo"), c.result);
        // A followed redirect would add a second request.
        EXPECT_EQ(service().log().Count(), before + 1);
        // Result 5 comes from libcurl, so that row must log the write error and no status line;
        // the two lines exclude each other.
        const bool statusLine = c.result == 1;
        EXPECT_EQ(log.Has(QString("-Error-C_RJNet::RequestForm() > HTTP status %1 : dt=").arg(c.status)),
                  statusLine);
        EXPECT_EQ(log.Has("-Error-result = CURLE_WRITE_ERROR : dt="), c.result == 5);
    }
    EXPECT_TRUE(service().faults().Empty());
}

TEST_F(NetTest, CutDownloadFailsAndKeepsWhatArrived)
{
    // The answer breaks off after 100000 of the 300000 bytes.
    service().faults().Add({Fault::Kind::Cut, "/blob", 1, 0, 100000});
    EXPECT_EQ(Get("/blob/300000", nullptr, env.Path("cut.bin")), 1);
    // The partial file stays, byte for byte as received; it is neither removed nor padded.
    EXPECT_EQ(ReadAll(env.Path("cut.bin")), Blob(100000));
}

TEST_F(NetTest, StallEndsAtTheLimitAndCancelEndsItAtOnce)
{
    // Headers, then nothing: libcurl's speed window holds no earlier bytes.
    C_RJNet::SetStallLimit(2);
    service().faults().Add({Fault::Kind::Stall, "/blob", 1, 0, 0, 60000});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Get("/blob/100000", nullptr, env.Path("stalled.bin")), 4);
    // Slightly under the 2 second limit, to allow for differences in timing; the upper bound only
    // has to show that the limit ended the transfer.
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(logger.Has("-Error-result   CURLE_OPERATION_TIMEOUTED : dt="));

    // Raised so that the stall limit cannot end the next request before Cancel does, which would
    // give 4 instead of 2.
    C_RJNet::SetStallLimit(300);
    service().faults().Add({Fault::Kind::Stall, "/blob", 1, 0, 1000, 60000});
    // std::launch::async forces a real thread. A deferred call would not run before get(), and the
    // wait below would never end.
    auto request = std::async(std::launch::async, [this] { return Get("/blob/100000"); });
    // The stalled request above was the first in the log, so a count of 2 means this one has
    // arrived.
    while (service().log().Count() < 2)
        QThread::msleep(10);
    // Gives the first 1000 bytes time to arrive, so that the cancel meets a transfer that is
    // already stalled.
    QThread::msleep(200);
    // Restarted so that only the time from Cancel to the return is measured.
    timer.restart();
    net.Cancel(0);
    EXPECT_EQ(request.get(), 2);
    EXPECT_LT(timer.elapsed(), 1500);
}

TEST_F(NetTest, UnwritableDestinationGivesFiveAfterOneRetry)
{
    // The pause before the retry passes on this clock, so the test can check its exact length
    // without waiting.
    FakeClock clock;
    // A link in the destination's place is not followed: what it points to stays.
    WriteAll(env.Path("victim"), "untouched");
    // The target itself can be written, so a failure here is due to the link and not to
    // permissions.
    ASSERT_TRUE(QFile::link(env.Path("victim"), env.Path("link.bin")));
    std::vector<QString> destinations{env.Path("no/such/folder/out.bin"), env.Path("link.bin")};
    if (geteuid() != 0) {   // a 0500 folder stops everyone but root
        QDir().mkpath(env.Path("locked"));
        // Without write permission the folder can be entered, but no file can be created in it.
        QFile::setPermissions(env.Path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        destinations.push_back(env.Path("locked/out.bin"));
    }
    for (const QString& dest : destinations) {
        const qint64 before = clock.MonotonicMs();
        EXPECT_EQ(Get("/echo", nullptr, dest), 5);
        // Exactly 500 means a single pause: two tries, not three.
        EXPECT_EQ(clock.MonotonicMs() - before, 500);
        EXPECT_TRUE(logger.Has("-Error-C_RJNet::RequestForm() > _wfopen() failed : " + dest));
    }
    // The destination is opened before anything is sent, so a bad path costs the service no
    // request.
    EXPECT_EQ(service().log().Count(), 0u);
    EXPECT_EQ(ReadAll(env.Path("victim")), "untouched");
}

TEST_F(NetTest, BusyObjectAnswersEightAfterAVirtualSecond)
{
    FakeClock clock;
    service().faults().Add({Fault::Kind::Stall, "/blob", 1, 0, 1000, 60000});
    auto running = std::async(std::launch::async, [this] { return Get("/blob/100000"); });
    // Once the request is in the log, the other thread is inside RequestForm and holds the object.
    while (service().log().Count() < 1)
        QThread::msleep(10);
    const qint64 before = clock.MonotonicMs();
    // Same object, second thread: the call waits for the first to finish, then gives up with 8 and
    // leaves the running transfer alone.
    EXPECT_EQ(Get("/echo"), 8);
    EXPECT_GE(clock.MonotonicMs() - before, 1000);
    EXPECT_TRUE(logger.Has("C_RJNet::RequestForm() > wait for unlock ..."));
    EXPECT_TRUE(logger.Has("-Error-C_RJNet::RequestForm() > fail, function locked"));
    net.Cancel(0);
    EXPECT_EQ(running.get(), 2);
    // The cancel outlasts the request it ended; without the reset the next Get would answer 2.
    net.ResetCancel();
    EXPECT_EQ(Get("/echo"), 0);
}

// A cancel that lands before a request starts (after the caller last looked)
// ends that request at once, touching neither network nor destination; the
// client answers 2 until its owner resets it for the next run.
TEST_F(NetTest, CancelBeforeTheRequestEndsItAndHoldsUntilReset)
{
    // No request is running yet, so the cancel has to be remembered by the object.
    net.Cancel(0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Get("/blob/100000", nullptr, env.Path("early.bin")), 2);
    // A second request shows that the first did not use the cancel up.
    EXPECT_EQ(Get("/echo"), 2);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(QFile::exists(env.Path("early.bin")));
    EXPECT_EQ(service().log().Count(), 0u);

    net.ResetCancel();
    EXPECT_EQ(Get("/blob/100000", nullptr, env.Path("later.bin")), 0);
    EXPECT_EQ(QFileInfo(env.Path("later.bin")).size(), 100000);
}

TEST_F(NetTest, UnresolvedProxyGivesSeven)
{
    C_RJNet::SetUseProxy(true);
    // The name cannot resolve, and 7 keeps this apart from an unresolved target host, which gives
    // 3.
    C_RJNet::SetProxy("proxy.invalid", "3128");
    EXPECT_EQ(Get("/echo"), 7);
    // The proxy switch is process-wide, so it would outlive this test's client.
    C_RJNet::SetUseProxy(false);
    EXPECT_EQ(Get("/echo"), 0);
}

// An independent TLS server: openssl s_server demanding a client certificate of the test CA.
TEST_F(NetTest, OpensslServerAsPeer)
{
    // The second server's certificate must be rejected by our client, hence 6.
    const struct {
        const char* pair;
        int result;
    } cases[] = {{"server", 0}, {"rogue_server", 6}};
    for (const auto& c : cases) {
        const int port = FreePort();
        QProcess server;
        // -Verify demands a client certificate and -verify_return_error ends the handshake if it
        // is bad. -tls1_2 makes that refusal part of the handshake, and -www serves the status
        // page whose text is checked below.
        server.start("openssl", {"s_server", "-accept", QString("127.0.0.1:%1").arg(port), "-cert",
                                 QString::fromStdString(Cert(std::string(c.pair) + ".pem")), "-key",
                                 QString::fromStdString(Cert(std::string(c.pair) + ".key")), "-CAfile",
                                 QString::fromStdString(Cert("ca.pem")), "-Verify", "1",
                                 "-verify_return_error", "-tls1_2", "-www"});
        ASSERT_TRUE(server.waitForStarted());
        const QString url = QString("https://127.0.0.1:%1/").arg(port);
        // Starts at 1 to enter the loop. Only 1, the result of a refused connection, is tried
        // again; 0 or 6 means the server has answered.
        int result = 1;
        QString reply;
        for (int attempt = 0; attempt < 100 && result == 1; ++attempt) {   // until it listens
            QThread::msleep(50);
            result = net.RequestForm(url, nullptr, nullptr, {}, &reply, {});
        }
        EXPECT_EQ(result, c.result) << c.pair;
        if (c.result == 0) {
            EXPECT_TRUE(reply.contains("s_server")) << reply.toStdString();
            // Our client without an acceptable certificate is turned away.
            C_RJNet::SetSslCert(QString::fromStdString(Cert("rogue_client_pub.pem")));
            C_RJNet::SetSslKey(QString::fromStdString(Cert("rogue_client_priv.pem")));
            EXPECT_EQ(net.RequestForm(url, nullptr, nullptr, {}, &reply, {}), 6);
            // Needed for the next round, where the 6 must come from the server's certificate and
            // not from ours.
            UseServicePair();
        }
        // s_server runs until it is killed; waiting lets the process end before its QProcess is
        // destroyed.
        server.kill();
        server.waitForFinished();
    }
}

} // namespace

namespace {

TEST(NetCookies, SessionOnlyFromAPhpsessidCookie)
{
    // The lines are in the Netscape cookie format: seven fields split by tabs, with the name sixth
    // and the value seventh. The name must match in full, so XPHPSESSID gives nothing, and so does
    // a line with too few fields. A line end is not part of the value: "v\r\n" gives "v". The
    // second row shows that the search goes on past other cookies.
    const struct {
        QList<QByteArray> lines;
        QByteArray session;
    } cases[] = {
        {{"127.0.0.1\tFALSE\t/\tFALSE\t0\tPHPSESSID\tabc123\n"}, "abc123"},
        {{"#HttpOnly_h\tFALSE\t/\tFALSE\t0\tother\tx", "h\tFALSE\t/\tFALSE\t0\tPHPSESSID\tv\r\n"}, "v"},
        {{"h\tFALSE\t/\tFALSE\t0\tXPHPSESSID\tv"}, ""},
        {{"PHPSESSID\tv"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionFromCookieList(c.lines), c.session);
}

} // namespace
