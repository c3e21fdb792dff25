// The update address and the update files of the stand-in, checked with curl,
// GNU gzip and Python's zlib.
#include "ServiceFixture.h"
#include "demo.h"
#include "routes_update.h"
#include "support/Process.h"

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Requests come with the user pair of TEST0001, as the program sends them.
class UpdateEndpointTest : public ServiceFixture {
protected:
    // A fatal assert in SetUp makes gtest skip the test body, so a failed account write shows up
    // here and not as refused requests later.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        svc::Account account;
        account.serial = "TEST0001";
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
    }

    ProgramResult Curl(const std::string& path, QStringList extra = {})
    {
        // The -w text puts a newline and the HTTP status after the body; Fetch relies on that
        // layout to take the two apart.
        return CurlWithPair("user_TEST0001", path, extra << "-w" << "\n%{http_code}");
    }
    // The body and the status of a request, split.
    std::pair<QByteArray, QByteArray> Fetch(const std::string& path, QStringList extra = {})
    {
        const QByteArray out = Curl(path, extra).out;
        // The last newline is the one added by -w, so newlines of the body survive: "a\nb\n200"
        // splits into "a\nb" and "200".
        const int cut = out.lastIndexOf('\n');
        return {out.left(cut), out.mid(cut + 1)};
    }
};

TEST_F(UpdateEndpointTest, TheListNamesSettingsAndOfferedFiles)
{
    svc::SetUpDemoUpdates(service());
    // The value holds the separator itself; the list is expected to double it, as email=a==b.
    service().update().Setting("email", "a=b");
    const QByteArray program = "#!/bin/sh\necho new\n";
    ASSERT_TRUE(service().update().Offer("Solvanta", program.toStdString()));
    const std::string crc = service().update().Crc("Solvanta");
    WriteAll(env.Path("Solvanta"), program);
    // Python computes the checksum independently and prints it in the same form, a dollar sign and
    // eight upper-case hex digits.
    const ProgramResult python = RunPython(
        QStringLiteral("import zlib,sys;print('$%08X'%zlib.crc32(open(sys.argv[1],'rb').read()))"), {env.Path("Solvanta")});
    EXPECT_EQ(python.out.trimmed().toStdString(), crc);

    // The same list must come back for a POST with form fields and for a GET with a query string.
    // The two requests carry different rel and login values, so the recorded checks can be told
    // apart, in order of arrival.
    for (const QStringList& method : {QStringList{"-d", "rel=KTPR7HV4_0_0&login=TEST0001"}, QStringList{}}) {
        const std::string path = method.isEmpty() ? "/current_c.cgi?rel=R2&login=L2" : "/current_c.cgi";
        const auto [list, status] = Fetch(path, method);
        EXPECT_EQ(status, "200");
        EXPECT_EQ(list.toStdString(), "url_cgi_gonogo=" + Url("/cgi/gonogo.cgi") + "\nurl_stats=" +
                                          Url("/cgi/stats.cgi") + "\nemail=a==b\nSolvanta=" + crc + "=" +
                                          Url("/updates/Solvanta.gz") + "\n");
    }
    const auto checks = service().update().Checks();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].rel, "KTPR7HV4_0_0");
    EXPECT_EQ(checks[0].login, "TEST0001");
    EXPECT_EQ(checks[1].login, "L2");

    // The package is GNU gzip of the offered bytes, with its length announced.
    const ProgramResult head = RunProgram("curl", {"-sS", "-D", "-", "-o", env.Path("Solvanta.gz"), "--cacert",
                                                   Q(Cert("ca.pem")), "--cert", Q(Cert("user_TEST0001_pub.pem")),
                                                   "--key", Q(Cert("user_TEST0001_priv.pem")), "--pass", Q(CertPass()),
                                                   Q(Url("/updates/Solvanta.gz"))});
    // With -D - the headers go to standard output and the body to the file, so the announced
    // length is compared with the compressed size on disk. Lower-casing allows for any spelling of
    // the header name.
    EXPECT_TRUE(head.out.toLower().contains("content-length: " + QByteArray::number(ReadAll(env.Path("Solvanta.gz")).size())));
    EXPECT_EQ(RunProgram("gzip", {"-t", env.Path("Solvanta.gz")}).exitCode, 0);
    EXPECT_EQ(RunProgram("gzip", {"-dc", env.Path("Solvanta.gz")}).out, program);
}

TEST_F(UpdateEndpointTest, UnknownOrClimbingNamesAreNotFound)
{
    ASSERT_TRUE(service().update().Offer("Solvanta", "x"));
    for (const char* path : {"/updates/Other.gz", "/updates/Solvanta", "/updates/../updates/Solvanta.gz",
                             "/updates/a/../Solvanta.gz", "/updates/%2e%2e/Solvanta.gz"}) {
        SCOPED_TRACE(path);
        // --path-as-is keeps curl from resolving the dot segments before sending. Without it
        // "/updates/a/../Solvanta.gz" would go out as the offered name and no longer test the
        // climb.
        EXPECT_EQ(Fetch(path, {"--path-as-is"}).second, "404");
    }
    // A raw list is answered as given, the base address filled in; Clear forgets everything.
    service().update().Raw("x=$1={base}/y\n<html>");
    // Only {base} is replaced: "$1" and the single equals signs come back untouched, and no final
    // newline is added.
    EXPECT_EQ(Fetch("/current_c.cgi").first.toStdString(), "x=$1=" + Url("/y") + "\n<html>");
    service().update().Clear();
    EXPECT_EQ(Fetch("/current_c.cgi").first, "");
    EXPECT_EQ(Fetch("/updates/Solvanta.gz").second, "404");
}

} // namespace
