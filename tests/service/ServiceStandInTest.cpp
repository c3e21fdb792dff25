// The stand-in checked with outside clients: the curl and openssl commands.
#include "ServiceFixture.h"
#include "ServiceProcess.h"
#include "routes.h"
#include "support/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <zlib.h>

#include <future>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

class StandInTest : public ServiceFixture {
protected:
    // curl with the test CA and, unless `cert` is empty, a client pair of the build.
    ProgramResult Curl(const std::string& path, QStringList extra = {}, const std::string& cert = "service",
             const svc::ServiceStandIn* on = nullptr)
    {
        QStringList args{"-sS", "--max-time", "30", "--cacert", Q(Cert("ca.pem"))};
        if (!cert.empty())
            args << "--cert" << Q(Cert(cert + "_pub.pem")) << "--key" << Q(Cert(cert + "_priv.pem"))
                 << "--pass" << Q(CertPass());
        args << extra << Q((on ? on : &service())->BaseUrl() + path);
        return RunProgram("curl", args);
    }

    QByteArray Blob(uint64_t n)
    {
        QByteArray bytes(static_cast<int>(n), '\0');
        for (uint64_t i = 0; i < n; ++i)
            bytes[static_cast<int>(i)] = static_cast<char>(svc::BlobByte(i));
        return bytes;
    }
};

TEST_F(StandInTest, AnswersOnlyClientsWithCertificateOfItsCa)
{
    ProgramResult ok = Curl("/echo");
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, "OK");
    EXPECT_NE(Curl("/echo", {}, "").exitCode, 0);
    EXPECT_NE(Curl("/echo", {}, "rogue_client").exitCode, 0);

    const auto records = service().log().Requests();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "GET");
    EXPECT_EQ(records[0].path, "/echo");
    EXPECT_EQ(records[0].peerCn, "service");
    EXPECT_EQ(records[0].status, 200);
    EXPECT_TRUE(records[0].tlsVersion == "TLSv1.3" || records[0].tlsVersion == "TLSv1.2");

    ProgramResult s = RunProgram("openssl", {"s_client", "-connect", Q("127.0.0.1:" + std::to_string(service().Port())),
                                "-CAfile", Q(Cert("ca.pem")), "-verify_ip", "127.0.0.1",
                                "-verify_return_error", "-cert", Q(Cert("service_pub.pem")), "-key",
                                Q(Cert("service_priv.pem")), "-pass", Q("pass:" + CertPass())});
    EXPECT_TRUE(s.out.contains("Verify return code: 0 (ok)")) << s.out.toStdString();
}

TEST_F(StandInTest, Tls12OnlyAndRogueServer)
{
    auto capped = StartExtra([](svc::Options& o) { o.tls12Only = true; });
    ASSERT_TRUE(capped);
    EXPECT_EQ(Curl("/echo", {"--tlsv1.3"}, "service", capped.get()).exitCode, 35);
    EXPECT_EQ(Curl("/echo", {}, "service", capped.get()).exitCode, 0);
    EXPECT_EQ(capped->log().Requests().at(0).tlsVersion, "TLSv1.2");

    auto rogue = StartExtra([](svc::Options& o) { o.serverPair = "rogue_server"; });
    ASSERT_TRUE(rogue);
    EXPECT_EQ(Curl("/echo", {}, "service", rogue.get()).exitCode, 60);   // peer not verified
    EXPECT_NE(capped->Port(), rogue->Port());
    EXPECT_NE(service().Port(), rogue->Port());
}

TEST_F(StandInTest, NewsPagesComeOnlyFromTheNewsFolder)
{
    auto without = StartExtra([](svc::Options& o) { o.newsDir.clear(); });
    ASSERT_TRUE(without);
    const QString news = Q(service().options().newsDir) + "/";
    struct Case {
        const svc::ServiceStandIn* on;
        std::string path;
        int status;
        QString file;   // what a 200 serves
    } cases[] = {
        {nullptr, "/news/index.html", 200, news + "index.html"},
        {nullptr, "/news/img/a.png", 200, news + "img/a.png"},
        {nullptr, "/news/img/missing.png", 404, {}},
        {nullptr, "/news/img", 404, {}},
        {nullptr, "/news/../../CMakeLists.txt", 404, {}},
        {without.get(), "/news/index.html", 404, {}},
        {without.get(), "/news/etc/passwd", 404, {}},
    };
    for (const Case& c : cases) {
        const ProgramResult got =
            Curl(c.path, {"--path-as-is", "-o", env.Path("got"), "-w", "%{http_code}"}, "service", c.on);
        EXPECT_EQ(got.out, QByteArray::number(c.status)) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(ReadAll(env.Path("got")), ReadAll(c.file)) << c.path;
        }
    }
}

TEST_F(StandInTest, CertificateNamePicksTheAccount)
{
    service().Route("GET", "/whoami", [](svc::Call& call, httplib::Response& res) {
        res.set_content(call.account ? call.account->serial : "-", "text/plain");
    });
    EXPECT_EQ(Curl("/whoami").out, "-");                      // service, no provision account yet
    EXPECT_EQ(Curl("/whoami", {"-w", "%{http_code}"}, "user_TEST0001").out.right(3), "403");

    svc::Account user;
    user.serial = "TEST0001";
    user.values["email"] = "a=b@x.org";
    ASSERT_TRUE(svc::WriteAccount(ServiceDir(), user));
    svc::Account provision;
    provision.serial = "TEST0002";
    provision.values["provision"] = "1";
    ASSERT_TRUE(svc::WriteAccount(ServiceDir(), provision));

    EXPECT_EQ(Curl("/whoami", {}, "user_TEST0001").out, "TEST0001");
    EXPECT_EQ(Curl("/whoami").out, "TEST0002");
    EXPECT_EQ(svc::ReadAccount(ServiceDir(), "TEST0001")->Value("email"), "a=b@x.org");
    EXPECT_FALSE(svc::ReadAccount(ServiceDir(), "../TEST0001"));
}

TEST_F(StandInTest, MultipartPartsInWireOrderStoredOrDropped)
{
    QByteArray big(300000, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
    WriteAll(env.Path("big.bin"), big);
    WriteAll(env.Path("small.txt"), "hello\n");
    const QStringList form{"-H", "Expect:", "-F", "zeta=last+word&x", "-F",
                           "fichier=@" + env.Path("big.bin"), "-F", "alpha=@" + env.Path("small.txt")};
    ASSERT_EQ(Curl("/sink", form).out, "OK 3");
    ASSERT_EQ(Curl("/sink?discard=1", form).out, "OK 3");

    const auto records = service().log().Requests();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& rec : records) {
        ASSERT_EQ(rec.parts.size(), 3u);
        EXPECT_EQ(rec.parts[0].name, "zeta");
        EXPECT_EQ(rec.parts[0].fileName, "");
        EXPECT_EQ(rec.parts[0].head, "last+word&x");
        EXPECT_EQ(rec.parts[1].name, "fichier");
        EXPECT_EQ(rec.parts[1].fileName, "big.bin");
        EXPECT_EQ(rec.parts[1].size, 300000u);
        EXPECT_EQ(rec.parts[1].crc32,
                  crc32(0, reinterpret_cast<const Bytef*>(big.constData()), static_cast<uInt>(big.size())));
        EXPECT_EQ(rec.parts[1].head, big.left(4096).toStdString());
        EXPECT_EQ(rec.parts[2].fileName, "small.txt");
    }
    EXPECT_EQ(ReadAll(Q(records[0].parts[1].storedPath)), big);
    EXPECT_EQ(ReadAll(Q(records[0].parts[2].storedPath)), "hello\n");
    EXPECT_EQ(records[0].parts[0].storedPath, "");
    EXPECT_EQ(records[1].parts[1].storedPath, "");
}

TEST_F(StandInTest, PlainBodyKeptByteForByteBeyondFormLimit)
{
    std::string body = "command=CHECK_LOGIN&v=a+b%2B";
    body += "&pad=" + std::string(20000, 'x');
    ASSERT_EQ(Curl("/login", {"--data-binary", Q(body), "-D", "-"}).exitCode, 0);
    ProgramResult bare = Curl("/login?nocookie=1", {"--data-binary", "command=CHECK_LOGIN", "-D", "-"});
    EXPECT_TRUE(bare.out.endsWith("\r\n\r\n1"));
    EXPECT_FALSE(bare.out.toLower().contains("set-cookie"));

    const auto records = service().log().Requests();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].body, body);
    EXPECT_EQ(records[0].Header("content-type"), "application/x-www-form-urlencoded");
    ProgramResult login = Curl("/login", {"--data-binary", "command=CHECK_LOGIN", "-D", "-"});
    EXPECT_TRUE(login.out.contains("Set-Cookie: PHPSESSID=")) << login.out.toStdString();
    EXPECT_TRUE(login.out.contains("; path=/"));
}

TEST_F(StandInTest, BlobIsDeterministicWithItsLength)
{
    ProgramResult r = Curl("/blob/1048576", {"-D", env.Path("headers.txt"), "-o", env.Path("blob.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(ReadAll(env.Path("blob.bin")), Blob(1048576));
    EXPECT_TRUE(ReadAll(env.Path("headers.txt")).contains("Content-Length: 1048576"));
    EXPECT_EQ(Curl("/nowhere", {"-w", "%{http_code}"}).out.right(3), "404");
}

TEST_F(StandInTest, FaultSwitches)
{
    using K = svc::Fault::Kind;
    struct Case {
        svc::Fault fault;
        std::string path;
        int curlExit;          // curl's exit code
        QByteArray code;       // HTTP status curl saw
    };
    const Case cases[] = {
        {{K::Status, "/echo", 1, 500}, "/echo", 0, "500"},
        {{K::Status, "/ec", 1, 404}, "/echo", 0, "404"},
        {{K::Close, "/echo", 1}, "/echo", 52, "000"},                 // empty reply
        {{K::Cut, "/blob", 1, 0, 70000}, "/blob/200000", 18, "200"},  // partial file
    };
    for (const Case& c : cases) {
        service().faults().Add(c.fault);
        ProgramResult r = Curl(c.path, {"-o", env.Path("out.bin"), "-w", "%{http_code}"});
        EXPECT_EQ(r.exitCode, c.curlExit) << c.path << " " << r.err.toStdString();
        EXPECT_EQ(r.out, c.code) << c.path;
        EXPECT_EQ(Curl(c.path, {"-o", "/dev/null"}).exitCode, 0) << "count 1 is used up";
    }
    EXPECT_EQ(ReadAll(env.Path("out.bin")), Blob(70000));

    // Until cleared; a request-side cut drops the connection while the body arrives.
    service().faults().Add({K::Status, "/", -1, 503});
    EXPECT_EQ(Curl("/echo", {"-w", "%{http_code}", "-o", "/dev/null"}).out, "503");
    EXPECT_EQ(Curl("/sink", {"-w", "%{http_code}", "-o", "/dev/null"}).out, "503");
    service().faults().Clear();
    svc::Fault cut{K::Cut, "/sink", 1, 0, 1000};
    cut.side = svc::Fault::Side::Request;
    service().faults().Add(cut);
    WriteAll(env.Path("up.bin"), QByteArray(4 << 20, 'u'));
    EXPECT_NE(Curl("/sink", {"-H", "Expect:", "-F", "f=@" + env.Path("up.bin")}).exitCode, 0);
    EXPECT_EQ(service().log().Requests().back().status, 0);
}

TEST_F(StandInTest, StopEndsAStallWithinASecond)
{
    service().faults().Add({svc::Fault::Kind::Stall, "/blob", 1, 0, 1000, 60000});
    auto client = std::async(std::launch::async, [this] { return Curl("/blob/100000", {"-o", "/dev/null"}); });
    QElapsedTimer wait;
    wait.start();
    while (service().log().Count() == 0 && wait.elapsed() < 10000)
        QThread::msleep(10);
    QThread::msleep(200);
    QElapsedTimer timer;
    timer.start();
    service().Stop();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_NE(client.get().exitCode, 0);
}

TEST_F(StandInTest, RefuseClosesThePortAndReopensIt)
{
    const int port = service().Port();
    ASSERT_TRUE(service().Refuse(true));
    EXPECT_EQ(Curl("/echo").exitCode, 7);   // could not connect
    ASSERT_TRUE(service().Refuse(false));
    EXPECT_EQ(service().Port(), port);
    EXPECT_EQ(Curl("/echo").out, "OK");
}

TEST_F(StandInTest, ExecutableServesLogsAppliesFaultsAndEndsOnSigterm)
{
    ServiceProcess::Args args;
    args.dir = env.Path("proc").toStdString();
    args.logFile = env.Path("proc.log").toStdString();
    args.demo = true;
    ServiceProcess proc(args);
    ASSERT_TRUE(proc.Start());
    EXPECT_EQ(proc.Output().trimmed().toStdString(), proc.BaseUrl());
    const QStringList tls{"-sS", "--cacert", Q(Cert("ca.pem")), "--cert", Q(Cert("service_pub.pem")),
                          "--key", Q(Cert("service_priv.pem")), "--pass", Q(CertPass())};
    const QString url = Q(proc.BaseUrl() + "/echo");
    EXPECT_EQ(RunProgram("curl", QStringList(tls) << url).out, "OK");

    auto demo = svc::ReadAccount(args.dir, "DEMO0001");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->Value("provision"), "1");

    WriteAll(Q(args.dir + "/faults.txt"), "status /echo code=418 count=1\nbogus line\n");
    QThread::msleep(600);
    EXPECT_EQ(RunProgram("curl", QStringList(tls) << "-w" << "%{http_code}" << "-o" << "/dev/null" << url).out,
              "418");
    WriteAll(Q(args.dir + "/faults.txt"), "refuse\n");
    QThread::msleep(600);
    EXPECT_EQ(RunProgram("curl", QStringList(tls) << url).exitCode, 7);
    WriteAll(Q(args.dir + "/faults.txt"), "");
    QThread::msleep(600);
    EXPECT_EQ(RunProgram("curl", QStringList(tls) << url).out, "OK");

    EXPECT_EQ(proc.Stop(), 0);
    const QList<QByteArray> lines = ReadAll(Q(args.logFile)).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("{\"seq\":1,\"method\":\"GET\",\"path\":\"/echo\""));
    EXPECT_TRUE(lines[1].contains("\"status\":418"));
    EXPECT_TRUE(lines[2].contains("\"peer_cn\":\"service\""));
    // The arrival by the stand-in's clock, UTC.
    EXPECT_TRUE(QRegularExpression(R"("time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"}$)").match(lines[0]).hasMatch())
        << lines[0].toStdString();
}

// The build's certificates, checked with the openssl command.
TEST(TestCertificates, ChainsNamesAndEncryptedKeys)
{
    const QString dir = SOLVANTA_TEST_CERTS_DIR "/";
    const ProgramResult good = RunProgram("openssl", {"verify", "-CAfile", dir + "ca.pem", dir + "server.pem",
                                                      dir + "service_pub.pem", dir + "user_TEST0001_pub.pem",
                                                      dir + "user_TEST0002_pub.pem", dir + "user_DEMO0001_pub.pem"});
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    for (const char* rogue : {"rogue_client_pub.pem", "rogue_server.pem"})
        EXPECT_NE(RunProgram("openssl", {"verify", "-CAfile", dir + "ca.pem", dir + rogue}).exitCode, 0) << rogue;
    EXPECT_EQ(RunProgram("openssl", {"verify", "-CAfile", dir + "rogue_ca.pem", dir + "rogue_server.pem"}).exitCode, 0);

    const QByteArray san =
        RunProgram("openssl", {"x509", "-noout", "-ext", "subjectAltName", "-in", dir + "server.pem"}).out;
    EXPECT_TRUE(san.contains("DNS:localhost")) << san.toStdString();
    EXPECT_TRUE(san.contains("IP Address:127.0.0.1")) << san.toStdString();
    const QByteArray subject =
        RunProgram("openssl", {"x509", "-noout", "-subject", "-in", dir + "user_TEST0001_pub.pem"}).out;
    EXPECT_TRUE(subject.contains("CN = TEST0001")) << subject.toStdString();

    EXPECT_TRUE(ReadAll(dir + "service_priv.pem").startsWith("-----BEGIN ENCRYPTED PRIVATE KEY-----"));
    EXPECT_NE(RunProgram("openssl", {"pkey", "-in", dir + "service_priv.pem", "-passin", "pass:wrong",
                                     "-noout"}).exitCode, 0);
    EXPECT_EQ(RunProgram("openssl", {"pkey", "-in", dir + "service_priv.pem", "-passin",
                                     "pass:" SOLVANTA_TEST_CERT_PASS, "-noout"}).exitCode, 0);
}

TEST(FaultFile, Lines)
{
    const svc::FaultFile f = svc::ParseFaultFile(
        "# comment\nstall /cgi after=10 ms=2500 side=request\ncut /blob after=5 count=2\n"
        "close /x\nrefuse\nstatus nopath\nstatus /y code=99\ncut /z after=-1\n");
    EXPECT_TRUE(f.refuse);
    ASSERT_EQ(f.faults.size(), 3u);
    EXPECT_EQ(f.faults[0].kind, svc::Fault::Kind::Stall);
    EXPECT_EQ(f.faults[0].stallMs, 2500);
    EXPECT_EQ(f.faults[0].afterBytes, 10u);
    EXPECT_EQ(f.faults[0].side, svc::Fault::Side::Request);
    EXPECT_EQ(f.faults[1].count, 2);
    EXPECT_EQ(f.faults[2].kind, svc::Fault::Kind::Close);
    EXPECT_EQ(f.errors.size(), 3u);
}

} // namespace
