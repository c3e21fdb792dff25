// The network set-up and the command script over HTTPS against the stand-in.
#include "BackNetFixture.h"
#include "base/Utils.h"
#include "net/FormValue.h"
#include "platform/loopback_socket.h"
#include "routes_logs.h"
#include "routes_script.h"

#include <QDir>

#include <map>

namespace {

// Each step changes a setting, calls ApplyNetworkSettings and sends a request, then reads back
// from the service's last request what the client really presented.
TEST_F(BackNetTest, NetworkSettingsPickThePairAgentCapAndProxy)
{
    // A cap other than -1.0 has to be set first, or the check below would pass even if
    // ApplyNetworkSettings left the cap alone.
    C_RJNet::SetMaxBandwidth(5.0);
    ApplyNetworkSettings(false);
    EXPECT_EQ(C_RJNet::MaxBandwidth(), -1.0);
    ASSERT_TRUE(net.TestUpdateUrl());
    EXPECT_EQ(Last().Header("User-Agent"), "RJBack-Solvanta-fr_FR-v4.0.6.1199-KTPR7HV4_0_0");
    EXPECT_EQ(Last().peerCn, "service");
    EXPECT_EQ(Last().method, "GET");

    // QFile::copy does not overwrite, so these asserts also prove that no user pair lay in the
    // data folder while the service saw the "service" certificate above.
    for (const char* part : {"pub", "priv"})
        ASSERT_TRUE(QFile::copy(Q(Cert(std::string("user_TEST0001_") + part + ".pem")),
                                Data() + "user_" + part + ".pem"));
    ApplyNetworkSettings(true);
    ASSERT_TRUE(net.TestUpdateUrl());
    EXPECT_EQ(Last().peerCn, "TEST0001");

    const QString record = env.Path("proxy.txt");
    PortProcess proxy(PythonProgram(), {ToolPath("connect_proxy.py"), "--record", record}, env.Path("proxy.port"));
    ASSERT_GT(proxy.Port(), 0);
    Store().Set("proxyhost", "127.0.0.1");
    Store().Set("proxyport", QString::number(proxy.Port()));
    Store().Set("proxyuser", "u");
    Store().Set("proxypass", "p");
    // Just "1" and "-1" switch the proxy on. "2" is a non-zero number and still goes direct, as do
    // "yes" and the empty value.
    for (const char* flag : {"0", "1", "", "-1", "yes", "2"}) {
        // The record is the sole sign that the proxy was used, so one left by the previous flag
        // would make a direct request look proxied.
        QFile::remove(record);
        Store().Set("use_http_proxy", flag);
        ApplyNetworkSettings(true);
        EXPECT_TRUE(net.TestUpdateUrl()) << flag;
        const bool viaProxy = !ReadAll(record).isEmpty();
        EXPECT_EQ(viaProxy, qstrcmp(flag, "1") == 0 || qstrcmp(flag, "-1") == 0) << flag;
        // The service sees the user certificate on both ways, so TLS runs through the proxy to the
        // service and does not end at the proxy.
        EXPECT_EQ(Last().peerCn, "TEST0001") << flag;
    }
}

TEST_F(BackNetTest, RequestTakesUrlsAndScriptNames)
{
    // The base names its script twice, in the path and in the query. MakeUrl has to replace both,
    // so gonogo.cgi becomes getlist.cgi on either side of the question mark.
    C_RJBackNet::SetBaseUrl(QUrl("/cgi/gonogo.cgi?from=gonogo.cgi"));
    EXPECT_EQ(C_RJBackNet::MakeUrl("getlist.cgi"), QUrl("/cgi/getlist.cgi?from=getlist.cgi"));
    C_RJBackNet::SetBaseUrl(QUrl("/cgi/gonogo.cgi"));
    // Eight characters starting with "http" name a script beside the command script.
    EXPECT_FALSE(net.request("https:/x", QString(), QString(), 0).first);
    // The request failed, yet it did reach the service: the name was appended to the base's
    // directory /cgi/ and not taken for an address.
    EXPECT_EQ(Last().path, "/cgi/https:/x");
    // A full address is used as it is, so the path is /echo and not /cgi/echo.
    const auto [ok, reply] = net.request(QUrl("/echo"), QString(), QString(), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply, "OK");
    EXPECT_EQ(Last().path, "/echo");
}

TEST_F(BackNetTest, CommandBodiesArriveAsSent)
{
    std::vector<svc::Pairs> seen;
    // On stays in force for the three commands below, while a ReplyOnce answer is used up by one.
    // The handler leaves the reply untouched, and go() reads that as 1.
    service().script().On("PROBE", [&](svc::ScriptRequest& r, svc::ScriptReply&) { seen.push_back(r.fields); });
    const QString bias = QString::number(GetGmtBias());
    // The expected order is command, action, type_backup, lang, gmt_bias, and an empty action or
    // type drops its field altogether. Text after the command name goes out unchanged, so the
    // caller must pass values through FormValue: in the third case a&b=c+d% becomes
    // a%26b%3Dc%2Bd%25, and the accented letter its two UTF-8 bytes %C3%A9.
    const struct {
        QString action;
        QString command;
        QString type;
        QString body;
    } cases[] = {
        {"", "PROBE", "", "commande=PROBE&lang=fr_FR&gmt_bias=" + bias},
        {"812", "PROBE", "full", "commande=PROBE&action=812&type_backup=full&lang=fr_FR&gmt_bias=" + bias},
        {"9", "PROBE&nom=" + FormValue(QString::fromUtf8("a&b=c+d%\xC3\xA9")), "",
         "commande=PROBE&nom=a%26b%3Dc%2Bd%25%C3%A9&action=9&lang=fr_FR&gmt_bias=" + bias},
    };
    for (const auto& c : cases) {
        // The action number is static state that go() reads while building the body, so it is set
        // before each call, and the empty one clears what an earlier command left.
        C_RJBackNet::SetActionNumber(c.action);
        EXPECT_EQ(net.go(c.command, c.type), 1) << c.body.toStdString();
        EXPECT_EQ(Q(Last().body), c.body);
        EXPECT_EQ(Last().method, "POST");
        // Python's strict form parser reads the same body.
        WriteAll(env.Path("body.txt"), Last().body.c_str());
        const ProgramResult py = RunPython("import sys,urllib.parse;print(urllib.parse.parse_qsl("
                                           "open(sys.argv[1]).read(),keep_blank_values=True,strict_parsing=True))",
                                           {env.Path("body.txt")});
        // With strict_parsing a malformed field raises an exception, which ends Python with a
        // non-zero exit code.
        EXPECT_EQ(py.exitCode, 0) << py.err.toStdString();
    }
    ASSERT_EQ(seen.size(), 3u);
    const svc::Pairs expected{{"commande", "PROBE"}, {"nom", "a&b=c+d%\xC3\xA9"}, {"action", "9"},
                              {"lang", "fr_FR"},     {"gmt_bias", bias.toStdString()}};
    // The service decodes nom back to one field with its & and = intact; unencoded, it would have
    // split at the &.
    EXPECT_EQ(seen[2], expected);
}

// A loopback port that speaks no HTTPS: it only counts who connects.
class PlainListener {
public:
    // Port 0 lets the system pick a free port, which Url() reads back through LocalPort. The
    // system completes connections into the backlog without an Accept, so a caller is noticed even
    // if it connects long before Connections() runs. ADD_FAILURE is used because the ASSERT macros
    // cannot return from a constructor.
    PlainListener() : m_fd(plat::TcpSocket())
    {
        if (m_fd < 0 || !plat::BindLoopback(m_fd, 0) || !plat::Listen(m_fd, 16))
            ADD_FAILURE() << "no loopback listener";
    }
    ~PlainListener() { plat::Close(m_fd); }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(plat::LocalPort(m_fd)) + path;
    }
    // Drains the waiting connections with a zero timeout, so it returns at once when none is left.
    // The count adds up over calls, and a caller counts even if it sent no byte.
    int Connections()
    {
        while (plat::PollRead(m_fd, 0) == 1) {
            plat::Close(plat::Accept(m_fd));
            ++m_count;
        }
        return m_count;
    }

private:
    int m_fd;
    int m_count = 0;
};

// Commands, listings and journals never go in clear: a reply that hands out a
// plain address keeps the https one, and a plain address stored before is not
// used at start.
TEST_F(BackNetTest, AnAddressThatIsNotHttpsIsNeverCalled)
{
    PlainListener plain;
    C_RJNet::SetStallLimit(5); // a request that reached the plain port would wait for an answer
    const QString https = Store().Get("url_cgi_gonogo");
    // The reply carries result=1, so go() must still return 1: a refused address is dropped on its
    // own and does not fail the command.
    service().script().ReplyOnce("PROBE", ("result=1\nurl_cgi_gonogo=" + plain.Url("/cgi/gonogo.cgi")
                                           + "\nurl_stats=" + plain.Url("/cgi/stats.cgi") + "\n")
                                              .toStdString());
    EXPECT_EQ(net.go("PROBE", ""), 1);
    // Read afresh from disk, to prove what go() saved and not just what Store() holds in memory.
    C_RJConfigFile saved(Store().FileName());
    ASSERT_TRUE(saved.Load(true));
    EXPECT_EQ(saved.Get("url_cgi_gonogo"), https);
    EXPECT_EQ(saved.Get("url_stats"), QUrl("/cgi/stats.cgi"));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::go() > refused service setting url_cgi_gonogo"));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::go() > refused service setting url_stats"));
    const size_t before = service().log().Count();
    net.go("PROBE", "");
    // Exactly one more request at the service shows that the next command still went to the old
    // HTTPS address.
    EXPECT_EQ(service().log().Count(), before + 1);
    EXPECT_EQ(Last().path, "/cgi/gonogo.cgi");
    EXPECT_FALSE(Last().tlsVersion.empty());

    // A plain address in the stored settings (a file of an older run): the
    // start refuses it, so nothing reaches any script, and a plain address
    // asked for by name sends nothing either.
    Store().Set("url_cgi_gonogo", plain.Url("/cgi/gonogo.cgi"));
    Store().Set("url_stats", plain.Url("/cgi/stats.cgi"));
    // The plain addresses must be in the file before StartCore(), as the start is what has to
    // refuse them.
    ASSERT_TRUE(Store().Save(true));
    StartCore();
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::SetBaseUrl() > refused URL, https only : "
                                   + plain.Url("/cgi/gonogo.cgi")));
    // With the base refused there is nothing to build on, and MakeUrl gives an empty string
    // instead of a bare script name.
    EXPECT_EQ(C_RJBackNet::MakeUrl("getlist.cgi"), QString());
    const size_t atStart = service().log().Count();
    EXPECT_EQ(net.go("PROBE", ""), 0);
    net.get_log();
    EXPECT_FALSE(net.request(plain.Url("/news/index.html"), QString(), QString(), 0).first);
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::request() > refused URL, https only : "
                                   + plain.Url("/news/index.html")));
    const auto requests = service().log().Requests();
    // Just the command script's path is ruled out here, because a failed command may still try the
    // update address over HTTPS.
    for (size_t i = atStart; i < requests.size(); ++i)
        EXPECT_NE(requests[i].path, "/cgi/gonogo.cgi") << "after the restart";
    EXPECT_EQ(plain.Connections(), 0);
}

TEST_F(BackNetTest, FailedCommandTellsTheGuiOnlyWhenTheServiceIsGone)
{
    // The fault hits one request and is then used up, so it is added again before each command
    // that has to fail this way.
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/gonogo.cgi", 1});
    Store().Set("email", "a@b.c");
    EXPECT_EQ(net.go("GET_CONFIG", ""), 0);
    // After the failure go() tries the update address. It answers here, so the service is not
    // taken for gone and the GUI hears nothing.
    EXPECT_TRUE(Sent().empty());
    C_RJConfigFile saved(Store().FileName());
    ASSERT_TRUE(saved.Load(true));
    EXPECT_EQ(saved.Get("email"), "a@b.c") << "saved when the update address answered";

    // From here on the update address fails too, which turns the same command failure into the
    // message with code 28.
    Store().Set("url_update", QUrl("/missing"));
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/gonogo.cgi", 1});
    EXPECT_EQ(net.go("GET_CONFIG", ""), 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].id, 14u);
    EXPECT_EQ(Sent()[0].code, 28u);

    // A command cancelled here (the user started another action) says
    // nothing of the service, even with the update address out of reach.
    net.Cancel(0);
    EXPECT_EQ(net.go("GET_CONFIG", ""), 0);
    EXPECT_EQ(Sent().size(), 1u);
    // The cancel lasts until it is reset. Left in place, it would itself explain the silence
    // checked next, and the missing scheduler would not be tested.
    net.ResetCancel();

    // Without a registered scheduler nothing is sent, and nothing breaks.
    SetScheduler(nullptr);
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/gonogo.cgi", 1});
    EXPECT_EQ(net.go("GET_CONFIG", ""), 0);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(BackNetTest, ReplyReachesTheCoreTheGuiAndTheNetwork)
{
    // One reply mixes accepted and refused settings, to show that each line is judged on its own:
    // maxsize=abc and tmp_path=/ are refused while the action number and the bandwidth cap take
    // effect.
    service().script().ReplyOnce("PROBE", "result=1\naction=4711\nmax_upload_bandwidth=1000\nmessage2=a==b\n"
                                          "maxsize=abc\nmessage1=\nmessage3=ignored\ntmp_path=/\n");
    Store().Set("maxsize", "5000");
    const QString tmpPath = Store().Get("tmp_path");
    EXPECT_EQ(net.go("PROBE", ""), 1);
    EXPECT_EQ(C_RJBackNet::GetActionNumber(), "4711");
    EXPECT_EQ(C_RJNet::MaxBandwidth(), 1000.0);
    EXPECT_TRUE(Sent().empty()) << "an empty message1 sends nothing";
    C_RJConfigFile saved(Store().FileName());
    ASSERT_TRUE(saved.Load(true));
    // A doubled equals sign in a value stands for a single one, so a==b is stored as a=b.
    EXPECT_EQ(saved.Get("message2"), "a=b");
    EXPECT_EQ(saved.Get("maxsize"), "5000");
    // The reply has no such key: go() writes it itself when it gets an answer.
    EXPECT_FALSE(saved.Get("last-seen").isEmpty());
    EXPECT_EQ(saved.Get("tmp_path"), tmpPath);
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::go() > refused service setting tmp_path"));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::go() > refused service setting maxsize"));

    // The next command carries the action number the service handed out.
    service().script().Refuse("PROBE", 1, "ligne 1|ligne 2");
    EXPECT_EQ(net.go("PROBE", ""), 0);
    // The & on both sides make this match the whole value; 47110 would not pass.
    EXPECT_NE(Last().body.find("&action=4711&"), std::string::npos);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].id, 14u);
    // The service separates lines with a bar, which go() turns into a line break for the GUI.
    EXPECT_EQ(Sent()[0].text, "ligne 1\nligne 2");

    service().script().ErrorCode("PROBE", 5, 1);
    // An error code comes back negated, 5 as -5, which keeps it apart from the 1 of success and
    // the 0 of a refusal or failure.
    EXPECT_EQ(net.go("PROBE", ""), -5);
    service().script().ReplyOnce("PROBE", "max_upload_bandwidth=0\n");
    EXPECT_EQ(net.go("PROBE", ""), 0);
    // The reply without a result line made go() return 0, yet its cap was applied, 1000 giving way
    // to 0. A return of 0 therefore does not mean that nothing changed.
    EXPECT_EQ(C_RJNet::MaxBandwidth(), 0.0);
}

// What a front end may put in the script's place (its error page, broken
// output) rewrites nothing that the stored data or the account depend on, and
// fails as a request without an answer does.
TEST_F(BackNetTest, TextThatIsNoReplyChangesNoSettingAndFailsAsTheRequestWould)
{
    // A reply value fits on one line, so the certificate's line breaks are written as bars. The
    // page thus holds well-formed setting lines that a parser picking out single lines would
    // accept.
    const QString pem = ReadAll(Q(Cert("user_TEST0001_pub.pem"))).replace('\n', '|');
    const std::string page = "<!DOCTYPE html>\n<html><body><pre>\nresult=1\nserial=../../etc\nclef1=0\nclef2=0\n"
                             "maxsize=1\ncert_public="
                             + pem.toStdString() + "\n</pre></body></html>\n";
    const char
        binaryBytes[] = "\x89PNG\r\n\x1a\n\x00\x01result=1\nserial=../../etc\nmaxsize=\xff\xfe%%\nclef1=0\n";
    // The explicit length keeps the zero byte in the middle, where a plain C string would end; the
    // -1 leaves out the terminator the compiler adds.
    const std::string binary(binaryBytes, sizeof binaryBytes - 1);
    const std::map<QString, QString> kept = {{"serial", "TEST0001"},
                                             {"clef1", "clef-one-secret"},
                                             {"clef2", "clef-two-secret"},
                                             {"maxsize", "5000"},
                                             {"last-seen", "01/02/2026 03:04:05"}};
    for (const auto& [key, value] : kept)
        Store().Set(key, value);
    // Saved first so that the file, and not just the memory, has known values to compare.
    // last-seen is among them, since a text that is no reply must not count as contact with the
    // service.
    ASSERT_TRUE(Store().Save(true));
    for (const std::string& text : {page, binary, std::string()}) {
        service().script().ReplyOnce("PROBE", text);
        // goAnswer() gives no value here, where go() returns 0 as it also does for some real
        // answers.
        EXPECT_FALSE(net.goAnswer("PROBE&x=1", "").has_value());
        C_RJConfigFile saved(Store().FileName());
        ASSERT_TRUE(saved.Load(true));
        for (const auto& [key, value] : kept) {
            EXPECT_EQ(Store().Get(key), value) << key.toStdString();
            EXPECT_EQ(saved.Get(key), value) << key.toStdString();
        }
        EXPECT_FALSE(QFile::exists(Data() + "user_pub.pem"));
    }
    const QString log = CoreLog();
    // One line for each of the three texts, the empty one included. The log names PROBE without
    // the &x=1 that was sent with it.
    EXPECT_EQ(log.count("-Error-C_RJBackNet::go() > no reply to PROBE, the service sent: \""), 3);
    // Unprintable bytes are written as escapes, CR and LF too, so the quoted reply cannot break
    // the log line.
    EXPECT_TRUE(
        log.contains("no reply to PROBE, the service sent: \"\\x89PNG\\r\\n\\x1a\\n\\x00\\x01result=1\\nserial="))
        << log.toStdString();
    EXPECT_FALSE(log.contains("clef-one-secret"));
    // The update address answered: nothing for the GUI. Once it does not, the
    // GUI hears of an unreachable service, as after a failed request.
    EXPECT_TRUE(Sent().empty());
    Store().Set("url_update", QUrl("/missing"));
    service().script().ReplyOnce("PROBE", page);
    EXPECT_EQ(net.go("PROBE", ""), 0);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].id, 14u);
    EXPECT_EQ(Sent()[0].code, 28u);
}

// A 401 or 403 is the service refusing the account: told as such, never as an
// outage; the first answer after an outage tells that the service answers again.
TEST_F(BackNetTest, AccountRefusalIsNotAnOutageAndTheNextAnswerEndsOne)
{
    // With the update address failing, a refusal mistaken for an outage would show up as code 28
    // instead of 41.
    Store().Set("url_update", QUrl("/missing"));
    for (int status : {401, 403}) {
        service().script().StatusOnce("PROBE", status);
        EXPECT_FALSE(net.goAnswer("PROBE", "").has_value());
        ASSERT_FALSE(Sent().empty());
        EXPECT_EQ(Sent().back().id, 14u);
        EXPECT_EQ(Sent().back().code, 41u);
        // The second code carries the HTTP status, so the GUI can tell 401 from 403.
        EXPECT_EQ(Sent().back().code2, quint32(status));
        EXPECT_TRUE(CoreLog().contains(
            QStringLiteral("-Error-C_RJBackNet::go() > PROBE : compte refusé par le service (HTTP %1)")
                .arg(status)));
    }
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(net.go("PROBE", ""), 0);
    EXPECT_EQ(Sent().size(), 2u) << "no outage was told: an answer tells nothing";

    // An outage, then answers: told once.
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/gonogo.cgi", 1, 500});
    EXPECT_EQ(net.go("PROBE", ""), 0);
    service().script().ReplyOnce("PROBE", "result=1\n");
    EXPECT_EQ(net.go("PROBE", ""), 1);
    EXPECT_EQ(net.go("PROBE", ""), 0);
    // Two refusals, then 28 for the outage and 42 for the first answer after it. The second answer
    // adds nothing, as the outage is already closed.
    ASSERT_EQ(Sent().size(), 4u);
    EXPECT_EQ(Sent()[2].code, 28u);
    EXPECT_EQ(Sent()[3].id, 14u);
    EXPECT_EQ(Sent()[3].code, 42u);

    // A refusal after an outage ends it too: the GUI clears it then.
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/gonogo.cgi", 1, 500});
    EXPECT_EQ(net.go("PROBE", ""), 0);
    service().script().StatusOnce("PROBE", 403);
    EXPECT_EQ(net.go("PROBE", ""), 0);
    EXPECT_EQ(net.go("PROBE", ""), 0);
    // The 500 sent 28 and the 403 sent 41. The plain answer after them sends no 42, because the
    // refusal had already ended the outage.
    ASSERT_EQ(Sent().size(), 6u);
    EXPECT_EQ(Sent()[4].code, 28u);
    EXPECT_EQ(Sent()[5].code, 41u);
}

TEST_F(BackNetTest, ServiceLogsAreFetchedWhenTheirCrcDiffers)
{
    QDir().mkpath(Folder() + "journals");
    WriteAll(Folder() + "journals/jnl.5.jnl", "five\n");
    // No archive is kept here yet, so the CRC in the INIT reply differs and go() fetches logs.tgz
    // and unpacks the journal from it.
    EXPECT_EQ(net.go("INIT", ""), 1);
    EXPECT_EQ(ReadAll(Logs() + "jnl.5.jnl"), "five\n");
    EXPECT_TRUE(QFile::exists(Logs() + "logs.tgz"));
    // The unpacked tar is an intermediate step and must not stay behind.
    EXPECT_FALSE(QFile::exists(Logs() + "logs.tar"));
    // The CRC the service sent is the one of the archive kept here (zlib's CRC-32).
    const ProgramResult crc = RunPython("import zlib,sys;print('$%08X'%zlib.crc32(open(sys.argv[1],'rb').read()))",
                                        {Logs() + "logs.tgz"});
    bool found = false;
    for (const svc::RequestRecord& r : service().log().Requests())
        found = found || r.path == "/cgi/stats.cgi";
    EXPECT_TRUE(found);

    const size_t before = service().log().Count();
    EXPECT_EQ(net.go("INIT", ""), 1);
    // The one new request is INIT itself; a fetch would have added a call to stats.cgi.
    EXPECT_EQ(service().log().Count(), before + 1) << "an equal CRC fetches nothing";
    // The CRC is compared as text, a dollar sign and eight upper-case hex digits padded with
    // zeros, so 0x1A2B would read $00001A2B. trimmed() drops the line end that print adds.
    EXPECT_EQ(Q(service().logs().Crc(account)), QString::fromLatin1(crc.out.trimmed()));
}

TEST_F(BackNetTest, CommandLogLineHidesSecretValues)
{
    // FormValue turns the & inside the password into %26, so the value stays one field and the
    // mask, which runs to the next &, covers it whole.
    EXPECT_EQ(net.go("SET_PASS&restore_pass=" + FormValue("hunter2&x") + "&email=" + FormValue("a@b.c"), ""), 0);
    const QString log = CoreLog();
    EXPECT_TRUE(log.contains("C_RJBackNet::go() > backup_communicate data : SET_PASS&restore_pass=***&email=a%40b.c"))
        << log.toStdString();
    // Searches the whole log, so the password may not appear in another line either.
    EXPECT_FALSE(log.contains("hunter2"));
}

} // namespace
