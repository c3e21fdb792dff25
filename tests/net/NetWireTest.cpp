// What C_RJNet puts on the wire, seen by the stand-in and by outside parsers.
#include "NetTestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Expected back unchanged in the User-Agent header of each request.
const char kAgent[] = "RJBack-Solvanta-fr_FR-v4.0.6.1199-KTPR7HV4_0_0";

// Takes what follows the first blank line as the body. Blank values are kept, so "x=" shows up as
// an empty string, and strict parsing makes a malformed field an error instead of dropping it.
const char kBodyScript[] = R"(
import sys, urllib.parse
raw = open(sys.argv[1], 'rb').read()
body = raw.partition(b'\r\n\r\n')[2].decode('utf-8')
print(repr(urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True)))
)";

// Checks requests from two sides. The service fixture records them already parsed, while Capture
// stores the raw bytes for Python's own parsers, so a mistake shared by client and service would
// still show. Proxy settings and the user agent are static on the client class, so they are set
// around the requests and not per object.
class NetWireTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        C_RJNet::SetUserAgent(kAgent);
    }

    // Runs one request against capture_server.py (HTTPS, client certificate
    // required) and returns the path of the raw request it kept.
    QString Capture(const QMap<QString, QString>* files, const QMap<QString, QString>* texts,
                    const QString& body)
    {
        const QString out = env.Path("capture.raw");
        PortProcess server = StartCaptureServer(CertsDir(), out);
        // The port stays 0 if the server never wrote it. EXPECT is used because the ASSERT macros
        // need a function returning void.
        EXPECT_GT(server.Port(), 0);
        QString reply;
        EXPECT_EQ(net.RequestForm(QString("https://127.0.0.1:%1/capture").arg(server.Port()), files, texts,
                                  {}, &reply, body),
                  0);
        EXPECT_EQ(reply, "OK");
        // The server ends after its single request, so waiting for its exit makes sure the file is
        // complete before anyone reads it.
        server.WaitForExit(10000);
        return out;
    }
};

TEST_F(NetWireTest, MethodBodyAgentAndNoExpect)
{
    const QMap<QString, QString> empty;
    const QString body = QString::fromUtf8("commande=NOOP&x=&y=a%20b&z=caf\xc3\xa9+1");
    ASSERT_EQ(net.RequestForm(QUrl("/echo"), nullptr, nullptr, {}, nullptr, {}), 0);
    // Empty maps must behave like null ones: still a GET, with no form parts.
    ASSERT_EQ(net.RequestForm(QUrl("/echo"), &empty, &empty, {}, nullptr, {}), 0);
    // A body turns the request into a POST, even next to an empty map of texts.
    ASSERT_EQ(net.RequestForm(QUrl("/echo"), nullptr, &empty, {}, nullptr, body), 0);

    const auto records = service().log().Requests();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].method, "GET");
    EXPECT_EQ(records[1].method, "GET");
    EXPECT_EQ(records[1].parts.size(), 0u);
    EXPECT_EQ(records[2].method, "POST");
    EXPECT_EQ(records[2].Header("Content-Type"), "application/x-www-form-urlencoded");
    // The body goes out as given: %20 and + are not encoded again, and the accented letter travels
    // as its two UTF-8 bytes.
    EXPECT_EQ(records[2].body, body.toUtf8().toStdString());
    for (const auto& r : records) {
        EXPECT_EQ(r.Header("User-Agent"), kAgent);
        EXPECT_FALSE(r.HasHeader("Expect"));
        EXPECT_FALSE(r.HasHeader("Cookie"));
        // The name comes from the client certificate, so it shows that the client presented one.
        EXPECT_EQ(r.peerCn, "service");
    }

    // The outside parser undoes the encoding: %20 and + both come back as spaces.
    const ProgramResult parsed = RunPython(kBodyScript, {Capture(nullptr, nullptr, body)});
    EXPECT_EQ(parsed.out.trimmed(), "[('commande', 'NOOP'), ('x', ''), ('y', 'a b'), ('z', 'caf\xc3\xa9 1')]")
        << parsed.err.toStdString();
}

TEST_F(NetWireTest, FormPartsInOrderWithBaseNames)
{
    // The nested folder and the space in the name show that only the last path component is sent,
    // and sent whole.
    QDir().mkpath(env.Path("deep/folder"));
    // The factor 37 is odd, so any 256 bytes in a row hold every byte value once, NUL, CR and LF
    // included.
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 37 + 11);
    WriteAll(env.Path("deep/folder/my file.bin"), binary);
    // Ends in the same CRLF that precedes a multipart boundary; it must not be swallowed as part
    // of the delimiter.
    WriteAll(env.Path("a.txt"), "line\r\n");
    const QMap<QString, QString> files{{"fichier", env.Path("deep/folder/my file.bin")},
                                       {"annexe", env.Path("a.txt")}};
    // Inserted out of order on purpose. QMap iterates by key, so alpha precedes zeta and annexe
    // precedes fichier, with the texts ahead of the files.
    const QMap<QString, QString> texts{{"zeta", QString::fromUtf8("\xc3\xa9t\xc3\xa9 & co")}, {"alpha", "1"}};

    // (name, file name, bytes) in wire order.
    const QList<QStringList> expected{
        {"alpha", "", QByteArray("1").toHex()},
        {"zeta", "", QByteArray("\xc3\xa9t\xc3\xa9 & co").toHex()},
        {"annexe", "a.txt", QByteArray("line\r\n").toHex()},
        {"fichier", "my file.bin", binary.toHex()},
    };
    const ProgramResult parsed = RunPython(kFormPartsScript, {Capture(&files, &texts, {})});
    const QJsonArray parts = QJsonDocument::fromJson(parsed.out).array();
    ASSERT_EQ(parts.size(), expected.size()) << parsed.err.toStdString();
    for (int i = 0; i < parts.size(); ++i)
        EXPECT_EQ(parts[i].toArray().toVariantList(), QVariant(expected[i]).toList()) << i;

    ASSERT_EQ(net.RequestForm(QUrl("/sink"), &files, &texts, {}, nullptr, {}), 0);
    const auto rec = service().log().Requests().back();
    ASSERT_EQ(rec.parts.size(), 4u);
    // Index 3 is fichier, the last part in wire order.
    EXPECT_EQ(rec.parts[3].fileName, "my file.bin");
    EXPECT_EQ(ReadAll(QString::fromStdString(rec.parts[3].storedPath)), binary);
    // libcurl may add this header to larger posts by itself, and the form here carries a
    // 70000-byte file.
    EXPECT_FALSE(rec.HasHeader("Expect"));
}

TEST_F(NetWireTest, LoginSessionLeadsTheNextForms)
{
    const QMap<QString, QString> login{{"command", "CHECK_LOGIN"}, {"login", "u"}};
    const QMap<QString, QString> form{{"command", "NOOP"}};
    QString reply;
    ASSERT_EQ(net.RequestForm(QUrl("/login"), nullptr, &login, {}, &reply, {}), 0);
    EXPECT_EQ(reply, "1");
    ASSERT_EQ(net.RequestForm(QUrl("/sink"), nullptr, &form, {}, nullptr, {}), 0);
    // Sent twice to show that the session stays for later forms and is not used up by the first.
    ASSERT_EQ(net.RequestForm(QUrl("/sink"), nullptr, &form, {}, nullptr, {}), 0);
    auto records = service().log().Requests();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].parts.at(0).name, "command");   // a login carries no old session
    for (int i : {1, 2}) {
        ASSERT_EQ(records[i].parts.size(), 2u);
        EXPECT_EQ(records[i].parts[0].name, "PHPSESSID");
        EXPECT_EQ(records[i].parts[0].head.size(), 32u);
        EXPECT_EQ(records[i].parts[1].name, "command");
        // The session travels as a form field and not as a cookie.
        EXPECT_FALSE(records[i].HasHeader("Cookie"));
    }
    const QString session = QString::fromStdString(records[1].parts[0].head);
    EXPECT_TRUE(logger.Has("C_RJNet::RequestForm() > PHPSESSID : ***"));
    EXPECT_FALSE(logger.Has(session));

    // A login without a cookie leaves no session behind.
    ASSERT_EQ(net.RequestForm(QUrl("/login?nocookie=1"), nullptr, &login, {}, nullptr, {}), 0);
    ASSERT_EQ(net.RequestForm(QUrl("/sink"), nullptr, &form, {}, nullptr, {}), 0);
    // The earlier list is a copy, so the new requests appear only after reading it again.
    records = service().log().Requests();
    // Only the command is left: the failed handover also dropped the session of the first login.
    ASSERT_EQ(records.back().parts.size(), 1u);
    EXPECT_EQ(records.back().parts[0].name, "command");

    // Looks for a cookie file in the working directory and in the test's own folder, hidden files
    // and subfolders included.
    for (const QString& root : {QDir::currentPath(), env.Root()}) {
        QDirIterator it(root, {"~pcookie.tmp"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        EXPECT_FALSE(it.hasNext()) << root.toStdString();
    }
}

// The login and the password reach the proxy byte for byte, in UTF-8: a '%'
// is no escape and a ':' in the password stays in it.
TEST_F(NetWireTest, ProxyTunnelWithBasicCredentials)
{
    // Each pair guards one trap: "%41" would turn into "A" if it were unescaped, the accented and
    // euro characters need UTF-8, and two empty strings must still give a lone ":".
    const struct {
        QString user, password;
    } cases[] = {
        {"user", QString::fromUtf8("pa:ss w\xc3\xa9rd")},
        {"user", "%41"},
        {QString::fromUtf8("jos\xc3\xa9%20"), QString::fromUtf8("p\xc3\xa9\xe2\x82\xacx%")},
        {"", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The number goes up here and is reused for the port file below, so each case has its own
        // pair of files.
        const QString record = env.Path(QString("proxy%1.record").arg(++n));
        const QByteArray expected = c.user.toUtf8() + ':' + c.password.toUtf8();
        PortProcess proxy(
            PythonProgram(),
            {ToolPath("connect_proxy.py"), "--record", record, "--auth", QString::fromUtf8(expected)},
            env.Path(QString("proxy%1.port").arg(n)));
        ASSERT_GT(proxy.Port(), 0);
        // Compared after the request to show that it reached the service exactly once through the
        // tunnel.
        const size_t before = service().log().Count();
        C_RJNet::SetUseProxy(true);
        C_RJNet::SetProxy("127.0.0.1", QString::number(proxy.Port()));
        C_RJNet::SetProxyAuth(c.user, c.password);
        QString reply;
        EXPECT_EQ(Get("/echo", &reply), 0) << expected.toStdString();
        EXPECT_EQ(reply, "OK");
        // The proxy process ends with this iteration, so later requests must not be sent to it.
        C_RJNet::SetUseProxy(false);

        EXPECT_EQ(service().log().Count(), before + 1);
        // The credentials are the proxy's alone: the service never sees them,
        // and the log does not show them.
        EXPECT_FALSE(service().log().Requests().back().HasHeader("Proxy-Authorization"));
        // Searches for the Base64 form, which is how Basic authentication carries the credentials.
        for (const auto& entry : logger.Entries())
            EXPECT_FALSE(entry.second.contains(QString::fromLatin1(expected.toBase64())))
                << entry.second.toStdString();
        // The record holds two fields separated by a tab: the request line and the authorization
        // value.
        const QList<QByteArray> fields = ReadAll(record).trimmed().split('\t');
        ASSERT_EQ(fields.size(), 2);
        EXPECT_EQ(fields[0], QString("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(service().Port()).toLatin1());
        ASSERT_TRUE(fields[1].startsWith("Basic "));
        // Decoded by Python to stay independent of the client; mid(6) skips "Basic " with its
        // space.
        const ProgramResult decoded = RunPython(
            "import base64,sys; sys.stdout.buffer.write(base64.b64decode(sys.argv[1]))",
            {QString::fromLatin1(fields[1].mid(6))});
        EXPECT_EQ(decoded.out, expected);
    }
}

} // namespace
