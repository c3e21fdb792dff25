// The command script, transfer and log endpoints of the stand-in, checked with
// curl, GNU tar, gzip and Python.
#include "Files.h"
#include "ServiceFixture.h"
#include "demo.h"
#include "routes_logs.h"
#include "routes_script.h"
#include "support/Process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string S(const QByteArray& b)
{
    return b.toStdString();
}

class EndpointTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        svc::Account account;
        account.serial = "TEST0001";
        account.values = {{"provision", "1"}, {"clef1", "k1=x"}, {"clef2", "k2"}};
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
        m_account = *svc::ReadAccount(ServiceDir(), "TEST0001");
        ASSERT_TRUE(svc::WriteSettings(m_account, {{"maxsize", "1000"}, {"url_stats", "{base}/cgi/stats.cgi"}}));
    }

    ProgramResult Curl(const std::string& path, QStringList extra, const std::string& cert = "service")
    {
        return CurlWithPair(cert == "service" ? "service" : "user_" + cert, path, extra);
    }

    // Posts the body as it stands, without encoding it, so callers write their own percent
    // escapes. Only stdout comes back: when curl fails before a reply, the result is an empty
    // string.
    std::string Script(const std::string& body, const std::string& cert = "service")
    {
        return S(Curl("/cgi/gonogo.cgi", {"--data-binary", Q(body)}, cert).out);
    }

    std::string Folder() const { return m_account.folder; }

    svc::Account m_account;
};

TEST(ScriptGrammar, FormDecodingAndReplyWriting)
{
    // Splitting comes before decoding: %26 and %3D end up inside the value of v instead of cutting
    // it. A plain + is a space, the empty item between && is dropped, a bare word gets an empty
    // value, and the broken escapes %zz and %4 stay as they are.
    const svc::Pairs pairs = svc::DecodeForm("commande=GO&v=a%26b%3Dc%2Bd%25%C3%A9&w=a+b&&bare&bad=%zz%4");
    const svc::Pairs expected{{"commande", "GO"}, {"v", "a&b=c+d%\xC3\xA9"}, {"w", "a b"}, {"bare", ""},
                              {"bad", "%zz%4"}};
    EXPECT_EQ(pairs, expected);

    svc::ScriptReply reply;
    reply.result = "1";
    // The entries show the writer's rules: = is doubled, but not in cert_public; a line break
    // becomes |; {base} becomes the given address; and UTF-8 text goes out as Latin-1, so C3 A9
    // shrinks to E9.
    reply.Add("k", "a=b");
    reply.Add("cert_public", "--x==\n");
    reply.Add("url", "{base}/s");
    reply.Add("multi", "l1\n\nl2");
    reply.Add("latin", "\xC3\xA9");
    EXPECT_EQ(svc::WriteScriptReply(reply, "https://h:1"),
              "result=1\nk=a==b\ncert_public=--x==|\nurl=https://h:1/s\nmulti=l1||l2\nlatin=\xE9\n");
}

TEST_F(EndpointTest, InitProvisionsTheServicePeerAndAnswersEveryAccount)
{
    // A fixed clock makes system_date predictable. The bias is the minutes from local time to UTC,
    // so 12:00 UTC with gmt_bias=60 is 11:00, and with 0 further down it stays 12:00.
    service().SetClock([] { return QDateTime(QDate(2026, 1, 7), QTime(12, 0, 0), Qt::UTC); });
    const std::string first = Script("commande=INIT&lang=fr_FR&gmt_bias=60");
    std::string pub, priv;
    ASSERT_TRUE(svc::ReadFile(Cert("user_TEST0001_pub.pem"), pub));
    ASSERT_TRUE(svc::ReadFile(Cert("user_TEST0001_priv.pem"), priv));
    std::replace(pub.begin(), pub.end(), '\n', '|');
    std::replace(priv.begin(), priv.end(), '\n', '|');
    // rfind from position 0 returning 0 means the reply starts with this text. The text stops at
    // the $ because the CRC after it depends on the archive's bytes.
    EXPECT_EQ(first.rfind("result=1\nserial=TEST0001\ncert_public=" + pub + "\ncert_private=" + priv
                              + "\nclef1=k1==x\nclef2=k2\nmaxsize=1000\nurl_stats=" + service().BaseUrl()
                              + "/cgi/stats.cgi\nusedsize=0\nsystem_date=07-01-2026 11:00:00\ncrc_stats=$",
                          0),
              0u)
        << first;
    EXPECT_NE(first.find("\ncrc_stats=$"), std::string::npos);
    EXPECT_EQ(first.find("\n\n"), std::string::npos);

    // The account's own certificate: settings, no provisioning.
    const std::string again = Script("commande=INIT", "TEST0001");
    EXPECT_EQ(again.find("cert_"), std::string::npos);
    EXPECT_EQ(again.find("clef1"), std::string::npos);
    EXPECT_NE(again.find("maxsize=1000\n"), std::string::npos);
    EXPECT_EQ(Script("commande=GET_CONFIG&gmt_bias=0", "TEST0001"),
              "result=1\nmaxsize=1000\nurl_stats=" + service().BaseUrl()
                  + "/cgi/stats.cgi\nusedsize=0\nsystem_date=07-01-2026 12:00:00\n");
    EXPECT_EQ(Script("commande=NOPE"), "result=0\nerror=commande inconnue\n");

    // Test overrides, used up by their counts.
    service().script().ReplyOnce("GET_CONFIG", "raw=1");
    service().script().Refuse("INIT", 2, "a|b");
    EXPECT_EQ(Script("commande=GET_CONFIG"), "raw=1");
    EXPECT_EQ(Script("commande=GET_CONFIG").rfind("result=1\n", 0), 0u);
    EXPECT_EQ(Script("commande=INIT"), "result=0\nmessage1=1\nmessage3=a|b\n");
    EXPECT_EQ(Script("commande=INIT"), "result=0\nmessage1=1\nmessage3=a|b\n");
    EXPECT_EQ(Script("commande=INIT").rfind("result=1\n", 0), 0u);
    service().script().ErrorCode("GET_CONFIG", 5, 1);
    EXPECT_EQ(Script("commande=GET_CONFIG"), "result=0\nerror_code=5\n");

    // A handler of a later word sees the decoded fields.
    std::string seen;
    // The handler runs on a server thread and writes `seen` by reference. The test reads it only
    // after curl has ended with the reply, so the two don't overlap.
    service().script().On("ECHO", [&](svc::ScriptRequest& r, svc::ScriptReply& reply) {
        seen = r.Field("v");
        reply.Add("v", r.Field("v"));
    });
    EXPECT_EQ(Script("commande=ECHO&v=a%26b%3Dc%2Bd%25%C3%A9"), "result=1\nv=a&b==c+d%\xE9\n");
    EXPECT_EQ(seen, "a&b=c+d%\xC3\xA9");
}

TEST_F(EndpointTest, UploadKeepsPartsUnderTheirNameAndTakesJournalsIn)
{
    WriteAll(env.Path("pkg.bin"), QByteArray(300000, 'p'));
    WriteAll(env.Path("pkg.bin.desc"), "FDMOD=x\n");
    // The name desc is sent twice, first as text and then as a file, which with nom and fichier
    // makes the four parts counted below; fichier is parts[3]. The stored name comes from nom, not
    // from pkg.bin.
    const ProgramResult ok = Curl("/cgi/uploadv4.cgi",
                                  {"-F", "desc=" + env.Path("pkg.bin.desc"), "-F", "nom=r000001.enc", "-F",
                                   "desc=@" + env.Path("pkg.bin.desc"), "-F", "fichier=@" + env.Path("pkg.bin")});
    EXPECT_EQ(ok.out, "OK") << ok.err.toStdString();
    EXPECT_EQ(ReadAll(Q(Folder() + "incoming/r000001.enc")), QByteArray(300000, 'p'));
    EXPECT_EQ(ReadAll(Q(Folder() + "incoming/r000001.enc.desc")), "FDMOD=x\n");
    const auto records = service().log().Requests();
    ASSERT_EQ(records.back().parts.size(), 4u);
    EXPECT_EQ(records.back().parts[3].fileName, "pkg.bin");

    // A parent path, a slash, an empty name and a double dot inside a name are each turned down,
    // since nom becomes part of a path in the account's folder.
    for (const char* bad : {"../x", "a/b", "", "x..y"}) {
        const ProgramResult r = Curl("/cgi/uploadv4.cgi", {"-w", "%{http_code}", "-o", "/dev/null", "-F",
                                                           QString("nom=") + bad, "-F",
                                                           "fichier=@" + env.Path("pkg.bin")});
        EXPECT_EQ(r.out, "400") << bad;
    }

    // A journal is unpacked into journals/ (gzip made by the outside tool); a bad stream gives 500.
    WriteAll(env.Path("jnl.42.jnl"), "journal line\n");
    ASSERT_EQ(RunProgram("gzip", {"-k", env.Path("jnl.42.jnl")}).exitCode, 0);
    EXPECT_EQ(Curl("/cgi/uploadv4.cgi", {"-F", "nom=jnl.42.jnl.gz", "-F", "fichier=@" + env.Path("jnl.42.jnl.gz")}).out,
              "OK");
    EXPECT_EQ(ReadAll(Q(Folder() + "journals/jnl.42.jnl")), "journal line\n");
    WriteAll(env.Path("trunc.gz"), ReadAll(env.Path("jnl.42.jnl.gz")).left(15));
    EXPECT_EQ(Curl("/cgi/uploadv4.cgi", {"-w", "%{http_code}", "-o", "/dev/null", "-F", "nom=jnl.43.jnl.gz",
                                         "-F", "fichier=@" + env.Path("trunc.gz")})
                  .out,
              "500");
    EXPECT_FALSE(QFile::exists(Q(Folder() + "journals/jnl.43.jnl")));
}

TEST_F(EndpointTest, DownloadStreamsStoredPackagesOnly)
{
    // With a reply streamed in 64 KiB chunks, this size takes three full chunks and a last one of
    // 3393 bytes, so chunk borders and a short end are both covered.
    QByteArray bytes(200001, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    QDir().mkpath(Q(Folder() + "store"));
    WriteAll(Q(Folder() + "store/r000001.enc"), bytes);
    const ProgramResult ok = Curl("/cgi/download.cgi", {"-D", env.Path("head.txt"), "-o", env.Path("got"),
                                                        "--data-binary", "fichier=r000001.enc"});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_EQ(ReadAll(env.Path("got")), bytes);
    EXPECT_TRUE(ReadAll(env.Path("head.txt")).contains("Content-Length: 200001"));

    // A well-formed name without a stored file is 404; a path, a name without .enc and a missing
    // fichier field are 400.
    const struct {
        const char* body;
        const char* code;
    } cases[] = {{"fichier=r000002.enc", "404"}, {"fichier=../r000001.enc", "400"},
                 {"fichier=r000001", "400"},     {"other=r000001.enc", "400"}};
    for (const auto& c : cases)
        EXPECT_EQ(Curl("/cgi/download.cgi", {"-w", "%{http_code}", "-o", "/dev/null", "--data-binary", c.body}).out,
                  c.code)
            << c.body;
}

TEST_F(EndpointTest, ListingIsServedGzippedAndFollowsChanges)
{
    const QString got = env.Path("listing.gz");
    // An account without a listing still gets a valid gzip stream, of nothing. curl sends GET here
    // and POST below, where --data-binary is given; both are served.
    ASSERT_EQ(Curl("/cgi/getlist.cgi", {"-o", got}).exitCode, 0);
    EXPECT_EQ(RunProgram("gzip", {"-dc", got}).out, "");
    WriteAll(Q(Folder() + "listing.txt"), "0|a|b\n1|c\n");
    ASSERT_EQ(Curl("/cgi/getlist.cgi", {"-o", got, "--data-binary", ""}).exitCode, 0);
    EXPECT_EQ(RunProgram("gzip", {"-dc", got}).out, "0|a|b\n1|c\n");
    // The new text must show at the next request, so a gzip kept from the last one would fail
    // here.
    WriteAll(Q(Folder() + "listing.txt"), "0|changed\n");
    ASSERT_EQ(Curl("/cgi/getlist.cgi", {"-o", got}).exitCode, 0);
    EXPECT_EQ(RunProgram("gzip", {"-dc", got}).out, "0|changed\n");
}

TEST_F(EndpointTest, LogArchiveHoldsTheJournalsAndItsCrcIsAnnounced)
{
    QDir().mkpath(Q(Folder() + "journals"));
    // Written in reverse to show that the archive orders journals by name; other.txt must stay
    // out.
    WriteAll(Q(Folder() + "journals/jnl.2.jnl"), "two\n");
    WriteAll(Q(Folder() + "journals/jnl.1.jnl"), "one\n");
    WriteAll(Q(Folder() + "journals/other.txt"), "not a journal\n");
    const QString tgz = env.Path("logs.tgz");
    ASSERT_EQ(Curl("/cgi/stats.cgi", {"-o", tgz}).exitCode, 0);
    EXPECT_EQ(RunProgram("tar", {"-tzf", tgz}).out, "jnl.1.jnl\njnl.2.jnl\n");
    // Python works out the CRC-32 of the downloaded bytes in the announced form, $ and eight
    // upper-case hex digits. The match holds only if the archive behind INIT has the very same
    // bytes as the download, so building it twice must not change it, for instance through a time
    // stamp.
    const ProgramResult crc = RunPython(
        "import zlib,sys;print('$%08X'%zlib.crc32(open(sys.argv[1],'rb').read()))", {tgz});
    const std::string init = Script("commande=INIT");
    EXPECT_NE(init.find("\ncrc_stats=" + S(crc.out.trimmed()) + "\n"), std::string::npos) << init;

    // A journal that arrives changes the archive.
    WriteAll(Q(Folder() + "journals/jnl.3.jnl"), "three\n");
    ASSERT_EQ(Curl("/cgi/stats.cgi", {"-o", tgz, "--data-binary", ""}).exitCode, 0);
    EXPECT_EQ(RunProgram("tar", {"-tzf", tgz}).out, "jnl.1.jnl\njnl.2.jnl\njnl.3.jnl\n");

    // Given bytes replace the archive, and their CRC is announced.
    WriteAll(env.Path("raw.tgz"), "not even gzip");
    ASSERT_TRUE(service().logs().ServeRaw(env.Path("raw.tgz").toStdString()));
    ASSERT_EQ(Curl("/cgi/stats.cgi", {"-o", tgz}).exitCode, 0);
    EXPECT_EQ(ReadAll(tgz), "not even gzip");
    EXPECT_NE(Script("commande=INIT").find("\ncrc_stats=" + service().logs().Crc(m_account) + "\n"),
              std::string::npos);
}

TEST_F(EndpointTest, EmptyLogArchiveIsAValidTgz)
{
    const QString tgz = env.Path("logs.tgz");
    ASSERT_EQ(Curl("/cgi/stats.cgi", {"-o", tgz}).exitCode, 0);
    const ProgramResult list = RunProgram("tar", {"-tzf", tgz});
    // The exit code matters as much as the empty list: a reply of zero bytes would list nothing
    // either, but it is not a gzip stream.
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, "");
}

TEST_F(EndpointTest, DemoAccountGetsItsKeysAndSettings)
{
    svc::SetUpDemo(ServiceDir());
    const auto demo = svc::ReadAccount(ServiceDir(), "DEMO0001");
    ASSERT_TRUE(demo);
    EXPECT_FALSE(demo->Value("clef1").empty());
    EXPECT_FALSE(demo->Value("clef2").empty());
    // The strings searched for start with a line break so that they can't match inside another
    // key, which works because result comes first. Those that also end in one fix the whole value:
    // last_backup and cron_config must be there but empty, whereas maxsize may have any value.
    const std::string reply = Script("commande=GET_CONFIG", "DEMO0001");
    // No backup yet, none planned.
    for (const std::string line :
         {"\nusedsize=0\n", "\ncron_getconfig=180\n", "\nmaxsize=", "\nversioning=1\n", "\nnovault=1\n",
          "\nrapport=1,1,1,1\n", "\ncron_schedule=n,n,n,n,n,n,n\n", "\ncron_shutdown=0,0,0,0,0,0,0\n",
          "\ncron_retry=1,1,1,1,1,1,1\n", "\nlast_backup=\n", "\ncron_config=\n", "\nnumversions=3\n"})
        EXPECT_NE(reply.find(line), std::string::npos) << line;
    EXPECT_NE(reply.find("url_stats=" + service().BaseUrl() + "/cgi/stats.cgi\n"), std::string::npos);
    EXPECT_NE(reply.find("url_homenews=" + service().BaseUrl() + "/news/index.html\n"), std::string::npos);
    // A count the user set stays at the next start.
    Script("commande=SEND_CONFIG&numversions=5", "DEMO0001");
    svc::SetUpDemo(ServiceDir());
    EXPECT_NE(Script("commande=GET_CONFIG", "DEMO0001").find("\nnumversions=5\n"), std::string::npos);
}

// Thunderbird is allowed at every start; Outlook at each start that asks for
// it, and a later start without it takes it back.
TEST_F(EndpointTest, DemoAccountAllowsThunderbirdAndOutlookOnlyWhenAsked)
{
    // The order is what is tested: off, on, on again, off. The second "on" must leave 78 as it is,
    // and the last start must bring back 8 after two starts that sent 78.
    const struct {
        bool outlook;
        const char* sent;
    } starts[] = {{false, "\nallowed_mailers=8\n"},
                  {true, "\nallowed_mailers=78\n"},
                  {true, "\nallowed_mailers=78\n"},
                  {false, "\nallowed_mailers=8\n"}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.outlook);
        svc::SetUpDemo(ServiceDir(), start.outlook);
        const std::string reply = Script("commande=GET_CONFIG", "DEMO0001");
        EXPECT_NE(reply.find(start.sent), std::string::npos) << reply;
    }
}

} // namespace
