// The vault client against the stand-in's "/vault/" over verified HTTPS, with
// curl, find, stat, cmp and Python's email parser as outside checks.
#include "NetTestUtil.h"
#include "base/ReportFile.h"
#include "base/ReportManager.h"
#include "data/DataFile.h"
#include "data/StringFile.h"
#include "net/Vault.h"
#include "routes_vault.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>

#include <thread>

#include <utime.h>

namespace {

// Used both as the account's password and as a text that must not turn up in the log.
const char kPassword[] = "s3cr3t-Vault-pw";
const QByteArray kTag("RJ\x05\x03", 4);

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// Gives the first part of that name. An empty result may mean an empty part or none at all;
// PartNames tells the two apart.
std::string PartText(const svc::RequestRecord& record, const std::string& name)
{
    for (const svc::Part& part : record.parts)
        if (part.name == name)
            return part.head;
    return {};
}

// Keeps the order on the wire and any repeated names, since the tests check both.
std::vector<std::string> PartNames(const svc::RequestRecord& record)
{
    std::vector<std::string> names;
    for (const svc::Part& part : record.parts)
        names.push_back(part.name);
    return names;
}

// The command of a request: its "command" part, or the word in a link request's tag field.
std::string CommandOf(const svc::RequestRecord& record)
{
    const std::string command = PartText(record, "command");
    if (!command.empty())
        return command;
    const std::string tag = PartText(record, "OSTRIK");
    // For "command=LINK_CREATE#id=..." behind the four tag bytes, the word is found at 4 and '#'
    // at 23, so 23 - 4 - 8 = 11 characters are taken: "LINK_CREATE". Without a '#' the count
    // becomes huge and substr takes the rest of the text.
    const size_t at = tag.find("command=");
    return at == std::string::npos ? std::string() : tag.substr(at + 8, tag.find('#') - at - 8);
}

// Each test talks to a local service that keeps the account's vault as a plain folder. The tests
// can therefore prepare and inspect the tree on disk, while the service's request log shows what
// the client really sent.
class VaultTest : public ServiceFixture {
protected:
    // The order matters. The base set-up comes first because the service folder, certificates and
    // addresses are used right after it. The temporary folder must exist before a listing is
    // fetched into it. Credentials come last, since they are not stored while no client exists.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        svc::Account account;
        account.serial = "TEST0001";
        account.values = {{"vault_login", "alice"}, {"vault_password", kPassword}, {"vault_max", "100000"}};
        ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
        UseUserPair();
        ASSERT_TRUE(QDir().mkpath(StringFile::TempFolder()));
        C_RJVault::SetVaultUrl(Q(Url("/vault/")));
        vault = std::make_unique<C_RJVault>();
        C_RJVault::SetCredentials("alice", kPassword);
    }

    // The account's own client certificate: the stand-in picks the account by its CN.
    void UseUserPair()
    {
        // Certificate and key are set through the class, not on one client, so clients that a test
        // creates later use them too.
        C_RJNet::SetSslCert(Q(Cert("user_TEST0001_pub.pem")));
        C_RJNet::SetSslKey(Q(Cert("user_TEST0001_priv.pem")));
    }

    // Empty arguments make the client send its stored pair. Both conditions are needed, as a
    // refused login still returns 0.
    bool Login()
    {
        bool accepted = false;
        return vault->Req_CHECKLOGIN(accepted, {}, {}) == 0 && accepted;
    }

    // Ends with a slash, so relative names can be appended as they are.
    QString Root() const { return Q(ServiceDir()) + "/accounts/TEST0001/vault/"; }

    // Writes straight into the account's folder without a request, so the log stays free of
    // entries from preparing a test. Missing parent folders are created first.
    void Put(const QString& rel, const QByteArray& bytes)
    {
        const QString path = Root() + rel;
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        WriteAll(path, bytes);
    }

    // Covers the requests since the last Clear of the log, in order of arrival, repeated ones
    // included.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> commands;
        for (const auto& record : service().log().Requests())
            commands.push_back(CommandOf(record));
        return commands;
    }

    // curl with the account's certificate; the form fields as given.
    ProgramResult Curl(const QStringList& fields, const QString& out)
    {
        // -sS hides the progress but keeps error messages for the test output. --cacert makes curl
        // check the server against the test authority, and the reply goes to a file so that it can
        // be compared byte by byte.
        QStringList args{"-sS", "--max-time", "60", "--cacert", Q(Cert("ca.pem")), "--cert",
                         Q(Cert("user_TEST0001_pub.pem")), "--key", Q(Cert("user_TEST0001_priv.pem")),
                         "--pass", Q(CertPass()), "-o", out};
        // Each -F adds one part of a multipart form, in the order given.
        for (const QString& f : fields)
            args << "-F" << f;
        return RunProgram("curl", args << Q(Url("/vault/")));
    }

    std::unique_ptr<C_RJVault> vault;
};

TEST_F(VaultTest, HttpsUrlIsUsedAsGivenAndAPlainOneSendsNothing)
{
    RecordingLogger logger(2);
    // The plain address names the port of the running service, so a request sent in spite of the
    // refusal could show up in its log.
    C_RJVault::SetVaultUrl("http://127.0.0.1:" + QString::number(service().Port()) + "/vault/");
    EXPECT_TRUE(logger.Has("-Error-C_RJVault::SetVaultUrl() > refused URL, https only"));
    qint64 used = 0, maximum = 0;
    bool accepted = false;
    // After a refused address the client does not fall back to the one from SetUp: both calls give
    // 3 and the service sees nothing.
    EXPECT_EQ(vault->Req_CHECKLOGIN(accepted, {}, {}), 3);
    EXPECT_EQ(vault->Req_INFO(&used, &maximum), 3);
    EXPECT_EQ(service().log().Count(), 0u);

    C_RJVault::SetVaultUrl(Q(Url("/vault/")));
    ASSERT_TRUE(Login());
    EXPECT_EQ(vault->Req_INFO(&used, &maximum), 0);
    const auto records = service().log().Requests();
    // Just the login and the INFO request; the calls made under the refused address add none
    // later.
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r.path, "/vault/");
        EXPECT_EQ(r.peerCn, "TEST0001");
        EXPECT_FALSE(r.tlsVersion.empty());
    }
    EXPECT_TRUE(logger.Has("C_RJVault::Req_Http() " + Q(Url("/vault/")) + " > "));
}

TEST_F(VaultTest, EveryRequestOnTheWireAndNoSecretInTheLog)
{
    const QString logFile = env.Home() + "Log/Core.log";
    ASSERT_TRUE(QDir().mkpath(env.Home() + "Log"));
    // A real log file is used at level 4, because the last checks look for secrets in the text as
    // it is written to disk.
    C_RJReportFile sink(logFile, 4, false);
    C_RJReportManager logger;
    logger.SetLevel(4);
    logger.AddReporter(&sink);
    SetProcessLogger(&logger);

    Put("docs/keep.txt", "keep");
    const QString local = env.Path("up.bin");
    WriteAll(local, "uploaded bytes");
    bool accepted = true;
    // The given pair travels as param1 and param2 while the stored pair still signs the request.
    // The flag starts as true, so the check shows that the refusal really cleared it.
    EXPECT_EQ(vault->Req_CHECKLOGIN(accepted, "carol", "given-pw"), 0);
    EXPECT_FALSE(accepted);
    ASSERT_TRUE(Login());
    std::unique_ptr<I_RJDataContainer> listing;
    qint64 size = 0, used = 0, maximum = 0;
    QString answer, link, key;
    // The backslash must arrive as "docs/". The first three flags choose the letters R, F and D,
    // here "RF"; the last one asks for sorting and is not sent.
    EXPECT_EQ(vault->Req_LIST("docs\\", listing, true, true, false, true), 0);
    EXPECT_EQ(vault->Req_PUT(local, "docs", QDateTime({2008, 2, 3}, {4, 5, 6}), 7, -8, false), 0);
    EXPECT_EQ(vault->Req_GETSIZE("docs", "up.bin", &size, true), 0);
    EXPECT_EQ(vault->Req_GET("docs", "up.bin", env.Path("got.bin"), true), 0);
    EXPECT_EQ(vault->Req_RENAME("docs", "up.bin", "up2.bin", true), 0);
    // The literal holds two backslashes. On the wire the path is split into "docs/" and "up2.bin",
    // with a single slash.
    EXPECT_EQ(vault->Req_COPY("docs\\\\up2.bin", "/", true, false), 0);
    // The copy above left the original in "docs", so moving the copy back meets a file of the same
    // name.
    EXPECT_EQ(vault->Req_MOVE("/up2.bin", "docs/", true), 14);   // already there
    EXPECT_EQ(vault->Req_CREATE("docs/", "new", answer), 0);
    // With an empty name the client takes the last folder of the path: "docs/new/" is sent as
    // "docs/" and "new".
    EXPECT_EQ(vault->Req_DELETE("docs/new/", "", false), 0);
    EXPECT_EQ(vault->Req_INFO(&used, &maximum), 0);
    EXPECT_EQ(vault->Req_LINK_CREATE({"a"}, {"F"}, link, key, "c", true), 0);
    // Login, password and command plus ten parameters. Backslashes in parameters and options are
    // turned into slashes before sending.
    const QStringList thirteen{"alice", kPassword, "LIST", "a\\b", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    QString reply;
    EXPECT_EQ(vault->Req_Http(Q(Url("/vault/")), thirteen, {"x\\y"}, {}, {}, reply, true), 13);
    const size_t sent = service().log().Count();
    // A list without a command is refused with 16 before anything is sent, so the request count
    // stays the same.
    EXPECT_EQ(vault->Req_Http(Q(Url("/vault/")), {"alice", kPassword}, {}, {}, {}, reply, true), 16);
    EXPECT_EQ(service().log().Count(), sent);
    // The logger and its sink are local objects, so the process must let go of them before they
    // are destroyed.
    SetProcessLogger(nullptr);

    using Fields = std::vector<std::pair<std::string, std::string>>;
    // Fields arrive sorted by name as text, which puts "param10" between "param1" and "param2",
    // with the file last. Login and password appear only in CHECK_LOGIN; the other requests rely
    // on the session. One Req_GET call gives two rows, GETSIZE and GET.
    const struct {
        std::string command;
        Fields fields;   // every part but "PHPSESSID", "OSTRIK" and "command", in wire order
    } expected[] = {
        {"CHECK_LOGIN", {{"login", "alice"}, {"param1", "carol"}, {"param2", "given-pw"}, {"password", kPassword}}},
        {"CHECK_LOGIN", {{"login", "alice"}, {"param1", "alice"}, {"param2", kPassword}, {"password", kPassword}}},
        {"LIST", {{"option1", "RF"}, {"param1", "docs/"}}},
        {"PUT",
         {{"option1", ""}, {"option2", "2008-02-03 04:05:06"}, {"option3", "7"}, {"option4", "-8"},
          {"param1", "docs"}, {"param2", "up.bin"}, {"file", "uploaded bytes"}}},
        {"GETSIZE", {{"param1", "docs"}, {"param2", "up.bin"}, {"param3", "F"}}},
        {"GETSIZE", {{"param1", "docs"}, {"param2", "up.bin"}, {"param3", "F"}}},
        {"GET", {{"param1", "docs"}, {"param2", "up.bin"}}},
        {"RENAME", {{"param1", "docs"}, {"param2", "up.bin"}, {"param3", "up2.bin"}, {"param4", "F"}}},
        {"COPY", {{"param1", "docs/"}, {"param2", "up2.bin"}, {"param3", "/"}, {"param4", "F"}}},
        {"MOVE", {{"param1", "/"}, {"param2", "up2.bin"}, {"param3", "docs/"}, {"param4", "F"}}},
        {"CREATE", {{"param1", "docs/"}, {"param2", "new"}}},
        {"DELETE", {{"param1", "docs/"}, {"param2", "new"}, {"param3", "D"}}},
        {"INFO", {}},
        {"LINK_CREATE", {}},
        {"LIST",
         {{"option1", "x/y"}, {"param1", "a/b"}, {"param10", "10"}, {"param2", "2"}, {"param3", "3"}, {"param4", "4"},
          {"param5", "5"}, {"param6", "6"}, {"param7", "7"}, {"param8", "8"}, {"param9", "9"}}},
    };
    const auto records = service().log().Requests();
    // Calls and rows are matched by position, so a call added above needs its row at the same
    // place, and two for a Req_GET.
    ASSERT_EQ(records.size(), std::size(expected));
    std::string token;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        EXPECT_EQ(CommandOf(r), expected[i].command) << i;
        std::vector<std::string> names = PartNames(r);
        // After a login every request starts with the session, then the tag.
        const bool session = i >= 2;
        // The first login is refused and the second is the one that opens the session, so requests
        // 0 and 1 carry none.
        ASSERT_GE(names.size(), session ? 2u : 1u) << i;
        EXPECT_EQ(names[0], session ? "PHPSESSID" : "OSTRIK") << i;
        if (session) {
            EXPECT_EQ(names[1], "OSTRIK") << i;
            EXPECT_EQ(PartText(r, "PHPSESSID").size(), 32u) << i;
            // The service picks the session value, so it has to be read from the traffic before
            // the log can be searched for it.
            token = PartText(r, "PHPSESSID");
        }
        // A link request packs its command and values into the tag field, so neither the bare tag
        // nor the list of fields applies to it.
        if (expected[i].command == "LINK_CREATE")
            continue;
        EXPECT_EQ(PartText(r, "OSTRIK"), kTag.toStdString()) << i;
        Fields fields;
        for (const auto& part : r.parts)
            if (part.name != "PHPSESSID" && part.name != "OSTRIK" && part.name != "command")
                fields.emplace_back(part.name, part.head);
        EXPECT_EQ(fields, expected[i].fields) << i;
    }
    EXPECT_EQ(records[3].parts.back().fileName, "up.bin");

    const QByteArray log = ReadAll(logFile);
    EXPECT_TRUE(log.contains("XXXXXXXX"));
    // The names of the fields stay readable and only their values are masked. For CHECK_LOGIN this
    // includes param1 and param2, which hold the pair being tested, while the login itself is
    // logged in clear.
    EXPECT_TRUE(log.contains("C_RJVault::Req_Http() " + Url("/vault/") + " > login=alice > password=XXXXXXXX > "
                             "command=CHECK_LOGIN > param1=XXXXXXXX > param2=XXXXXXXX > "));
    EXPECT_TRUE(log.contains("command=PUT > param1=docs > param2=up.bin > option1= > option2=2008-02-03 04:05:06 > "));
    for (const QByteArray& secret :
         {QByteArray(kPassword), QByteArray("carol"), QByteArray("given-pw"), QByteArray::fromStdString(token)})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(VaultTest, ExpiredSessionIsRenewedOnce)
{
    // Error 29 is the answer to a session that has run out; as a result code it is 29 + 11 = 40.
    const std::string expired = svc::VaultError(29);
    qint64 used = 0, maximum = 0;
    bool accepted = false;
    ASSERT_TRUE(Login());

    // An expired session leads to at most two logins and one repeat of the request. A login
    // refused with "0" is not tried again, but INFO is still repeated and fails with 40. An
    // expired or unreadable login reply allows a second login. If that one expires too, INFO is
    // not repeated; if it succeeds, INFO goes out again and gives 0.
    const struct {
        const char* name;
        std::vector<std::string> loginReplies;   // given replies of the renewals
        int result;
        std::vector<std::string> commands;
    } cases[] = {
        {"renewed", {}, 0, {"INFO", "CHECK_LOGIN", "INFO"}},
        {"refused, sent again once", {"0"}, 40, {"INFO", "CHECK_LOGIN", "INFO"}},
        {"both renewals expired", {expired, expired}, 40, {"INFO", "CHECK_LOGIN", "CHECK_LOGIN"}},
        {"second renewal", {"x"}, 0, {"INFO", "CHECK_LOGIN", "CHECK_LOGIN", "INFO"}},
    };
    for (const auto& c : cases) {
        // Sessions are expired afresh for each case, and replies are queued before the log is
        // cleared, so the recorded commands belong to this case alone.
        service().vault().ExpireTokens();
        for (const std::string& reply : c.loginReplies)
            service().vault().ReplyOnce("CHECK_LOGIN", reply);
        service().log().Clear();
        EXPECT_EQ(vault->Req_INFO(&used, &maximum), c.result) << c.name;
        EXPECT_EQ(Commands(), c.commands) << c.name;
    }

    // A login answered 29 is refused outright; "x" is no answer; nothing at all is no login.
    service().log().Clear();
    // When the login itself is answered with 29, the client gives 12 and does not start a renewal.
    // Otherwise one refused login could lead to another, and the list of commands below would be
    // longer.
    service().vault().ReplyOnce("CHECK_LOGIN", expired);
    EXPECT_EQ(vault->Req_CHECKLOGIN(accepted, {}, {}), 12);
    service().vault().ReplyOnce("CHECK_LOGIN", "x");
    EXPECT_EQ(vault->Req_CHECKLOGIN(accepted, {}, {}), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"CHECK_LOGIN", "CHECK_LOGIN"}));
    // With no stored login there is nothing to ask, so the call gives 12 and the request count
    // stays at 2.
    C_RJVault::SetCredentials({}, {});
    EXPECT_EQ(vault->Req_CHECKLOGIN(accepted, {}, {}), 12);
    EXPECT_EQ(service().log().Count(), 2u);
}

TEST_F(VaultTest, ListingsMatchTheTreeAndGoWithTheirContainer)
{
    RecordingLogger logger(2);
    Put("a.txt", "abc");
    // The bar in this name is also the separator of listing entries, so it only survives if it is
    // doubled when written and undone when read.
    Put("docs/b|c.bin", QByteArray(1000, 'b'));
    Put("docs/z.dat", "z");
    ASSERT_TRUE(QDir().mkpath(Root() + "docs/sub"));
    // The time is 2008-01-01 00:00:00 UTC. The check further down formats it in local time, as the
    // listing does, so the test does not depend on the time zone.
    const utimbuf times{1199145600, 1199145600};
    ASSERT_EQ(::utime(QFile::encodeName(Root() + "a.txt").constData(), &times), 0);
    ASSERT_TRUE(Login());

    std::unique_ptr<I_RJDataContainer> all, docs;
    // This listing is asked for with the letters R, F and D and without sorting, so its file can
    // later be compared with what curl receives.
    ASSERT_EQ(vault->Req_LIST("/", all, true, true, true, false), 0);
    ASSERT_EQ(vault->Req_LIST("/docs", docs, false, false, false, true), 0);
    // Each listing gets its own numbered file in the temporary folder, counting up from 0.
    const QString first = StringFile::TempFolder() + "ListVault0";
    const QString second = StringFile::TempFolder() + "ListVault1";
    ASSERT_TRUE(QFile::exists(first));
    ASSERT_TRUE(QFile::exists(second));

    // Every entry of the tree, as the items give it.
    QStringList items;
    for (quint32 i = 0; i < all->GetCount(); ++i) {
        auto item = all->Get(i);
        ASSERT_TRUE(item) << i;
        const auto& info = dynamic_cast<C_RJDataFile&>(*item).Info();
        items << QString("%1 %2 %3 %4")
                     .arg(info.HasFlag(C_RJDataFileInfo::FlagFolder) ? "D" : "F", info.storedPath)
                     .arg(info.Size())
                     .arg(info.date);
    }
    // The expected entries come from the disk itself. Folders get a trailing slash and size 0, as
    // listings write them, and hidden entries are included so that one left out of the listing
    // would be noticed.
    QStringList tree;
    QDirIterator it(Root(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString rel = "/" + QDir(Root()).relativeFilePath(entry.filePath());
        tree << QString("%1 %2 %3 %4")
                    .arg(entry.isDir() ? "D" : "F", entry.isDir() ? rel + "/" : rel)
                    .arg(entry.isDir() ? 0 : entry.size())
                    .arg(entry.lastModified().toString("yyyy-MM-dd hh:mm:ss"));
    }
    // The tree iterator and the unsorted listing have no common order, so both are sorted before
    // they are compared.
    items.sort();
    tree.sort();
    EXPECT_EQ(items, tree);
    EXPECT_TRUE(items.contains("F /a.txt 3 " + QDateTime::fromSecsSinceEpoch(1199145600).toString("yyyy-MM-dd hh:mm:ss")));

    // find lists the same files and sizes.
    const ProgramResult found = RunProgram("find", {Root(), "-type", "f", "-printf", "/%P %s\\n"});
    QStringList files = QString::fromUtf8(found.out).split('\n', Qt::SkipEmptyParts);
    files.sort();
    // Dropping "F " and keeping the first two words leaves path and size, the form that find
    // prints. This works because none of the names here contains a space.
    QStringList fileItems;
    for (const QString& item : items)
        if (item.startsWith("F "))
            fileItems << item.mid(2).section(' ', 0, 1);
    EXPECT_EQ(fileItems, files);

    // curl with the same session fetches the same bytes.
    const std::string token = PartText(service().log().Requests().back(), "PHPSESSID");
    const QString ref = env.Path("ref");
    const ProgramResult curl = Curl({"PHPSESSID=" + Q(token), "OSTRIK=" + QString::fromLatin1(kTag), "command=LIST",
                                     "param1=/", "option1=RFD"},
                                    ref);
    ASSERT_EQ(curl.exitCode, 0) << curl.err.toStdString();
    // Equal bytes mean that the client stored the reply as it came, without changing it on disk.
    EXPECT_EQ(RunProgram("cmp", {ref, first}).exitCode, 0);

    // Sorted, folders first; the '|' in a name came doubled and is read back single.
    QStringList names;
    for (quint32 i = 0; i < docs->GetCount(); ++i)
        names << docs->Get(i)->GetName();
    EXPECT_EQ(names, (QStringList{"/docs/sub/", "/docs/b|c.bin", "/docs/z.dat"}));

    // A failed listing leaves the container and no file behind.
    I_RJDataContainer* kept = docs.get();
    // The failed call must not touch its output argument: the caller's earlier container is still
    // there and still usable. The listing file begun for this call is removed.
    EXPECT_EQ(vault->Req_LIST("/missing", docs, true, true, true, false), 13);
    EXPECT_EQ(docs.get(), kept);
    EXPECT_TRUE(logger.Has("-Error-C_RJVault::Req_LIST() > Req_Http() failed"));
    EXPECT_FALSE(QFile::exists(StringFile::TempFolder() + "ListVault2"));

    // Releasing the containers is what deletes the listings and their indexes; no other call is
    // needed.
    all.reset();
    docs.reset();
    for (const QString& f : {first, second})
        for (const QString& name : {f, f + ".idx"})
            EXPECT_FALSE(QFile::exists(name)) << name.toStdString();
}

TEST_F(VaultTest, PutStoresBytesDateAndNumbers)
{
    ASSERT_TRUE(Login());
    const QString local = env.Path("local/data.bin");
    ASSERT_TRUE(QDir().mkpath(env.Path("local")));
    // 200000 bytes in a computed pattern, so lost, repeated or shifted blocks would show up in the
    // comparison.
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(svc::BlobByte(quint64(i)));
    WriteAll(local, bytes);
    const QDateTime date({2007, 5, 6}, {7, 8, 9});
    ASSERT_EQ(vault->Req_PUT(local, "/", date, 11, -12, false), 0);
    EXPECT_EQ(RunProgram("cmp", {local, Root() + "data.bin"}).exitCode, 0);

    std::unique_ptr<I_RJDataContainer> listing;
    ASSERT_EQ(vault->Req_LIST("/", listing, false, true, false, false), 0);
    ASSERT_EQ(listing->GetCount(), 1u);
    auto item = listing->Get(0);
    const auto& info = dynamic_cast<C_RJDataFile&>(*item).Info();
    // The date and the two numbers given to Req_PUT come back through a listing, the numbers
    // joined as "11,-12". The date is the one passed in, not the time of the upload.
    EXPECT_EQ(info.date, "2007-05-06 07:08:09");
    EXPECT_EQ(info.extra, "11,-12");
    EXPECT_EQ(info.Size(), bytes.size());

    WriteAll(local, "replaced");
    // Without permission to overwrite, an existing name gives 14 and the stored bytes stay as they
    // were. Only the call with true replaces them.
    EXPECT_EQ(vault->Req_PUT(local, "/", date, 1, 2, false), 14);
    EXPECT_EQ(ReadAll(Root() + "data.bin"), bytes);
    EXPECT_EQ(vault->Req_PUT(local, "/", date, 1, 2, true), 0);
    EXPECT_EQ(ReadAll(Root() + "data.bin"), "replaced");

    // Names and folders up to 255 characters.
    const QString longName = QString(251, 'n') + ".bin";
    WriteAll(env.Path("local/") + longName, "long");
    EXPECT_EQ(vault->Req_PUT(env.Path("local/") + longName, "/", date, 0, 0, false), 0);
    EXPECT_EQ(ReadAll(Root() + longName), "long");
    const size_t sent = service().log().Count();
    EXPECT_EQ(vault->Req_PUT(env.Path("local/n") + longName, "/", date, 0, 0, false), 16);
    EXPECT_EQ(vault->Req_PUT(local, QString(256, 'f'), date, 0, 0, false), 16);
    EXPECT_EQ(service().log().Count(), sent);
}

TEST_F(VaultTest, GetFetchesBytesAfterAskingTheSize)
{
    ASSERT_TRUE(Login());
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(svc::BlobByte(quint64(i) * 7));
    Put("dir/file.bin", bytes);
    RecordingReceiver receiver;
    vault->SetReceiver(&receiver);
    // The log is emptied after the login so that the counts below start from zero.
    service().log().Clear();

    // With false as the last argument the call gives 1 at once and the service is not asked.
    EXPECT_EQ(vault->Req_GET("dir", "file.bin", env.Path("out.bin"), false), 1);
    EXPECT_EQ(service().log().Count(), 0u);
    ASSERT_EQ(vault->Req_GET("dir", "file.bin", env.Path("out.bin"), true), 0);
    EXPECT_EQ(RunProgram("cmp", {Root() + "dir/file.bin", env.Path("out.bin")}).exitCode, 0);
    // The size is asked first because it supplies the total for the progress messages; the
    // download alone would not give the receiver that number at the start.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"GETSIZE", "GET"}));
    const auto progress = receiver.Entries();
    ASSERT_FALSE(progress.empty());
    // Every message carries the same id and the full size of 300000, while the first number counts
    // the bytes received and ends at that size.
    for (const auto& p : progress) {
        EXPECT_EQ(p.id, 10011u);
        EXPECT_EQ(p.second, quint64(bytes.size()));
    }
    EXPECT_EQ(progress.back().first, quint64(bytes.size()));

    EXPECT_EQ(vault->Req_GET("dir", "missing.bin", env.Path("missing.bin"), true), 13);
    // An error reply is written to the target file like any other content. Callers must therefore
    // go by the result, 2 + 11 = 13, and not by the file being there.
    EXPECT_EQ(ReadAll(env.Path("missing.bin")), "ERROR:RJVDP1:2\n");
}

TEST_F(VaultTest, SizesTreeCommandsAndFolders)
{
    ASSERT_TRUE(Login());
    Put("a/b/c/inner.txt", "12345");
    Put("a/file.txt", "123");
    qint64 size = -1;
    ASSERT_EQ(vault->Req_GETSIZE("a", "file.txt", &size, true), 0);
    EXPECT_EQ(QByteArray::number(size), RunProgram("stat", {"-c", "%s", Root() + "a/file.txt"}).out.trimmed());
    // A folder's size is the sum of all files below it: 5 bytes in inner.txt and 3 in file.txt
    // make 8.
    ASSERT_EQ(vault->Req_GETSIZE("/", "a", &size, false), 0);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(vault->Req_GETSIZE("a", "file.txt", &size, false), 13);   // not a folder
    // The size may come with or without its "SIZE=" prefix, and both forms are accepted.
    for (const auto& [reply, expected] : {std::pair<const char*, qint64>{"SIZE=123", 123}, {"456", 456}}) {
        service().vault().ReplyOnce("GETSIZE", reply);
        ASSERT_EQ(vault->Req_GETSIZE("a", "file.txt", &size, true), 0);
        EXPECT_EQ(size, expected);
    }
    EXPECT_EQ(vault->Req_GETSIZE("a", "file.txt", nullptr, true), 16);

    // These three calls depend on each other: the copy needs the new name, and the move takes
    // "a/b/c" out from under "a/b", which receives the copy.
    EXPECT_EQ(vault->Req_RENAME("a", "file.txt", "renamed.txt", true), 0);
    EXPECT_EQ(vault->Req_COPY("a/renamed.txt", "a/b/", true, false), 0);
    EXPECT_EQ(vault->Req_MOVE("a/b/c", "/", false), 0);
    EXPECT_EQ(ReadAll(Root() + "a/renamed.txt"), "123");
    EXPECT_EQ(ReadAll(Root() + "a/b/renamed.txt"), "123");
    EXPECT_EQ(ReadAll(Root() + "c/inner.txt"), "12345");
    EXPECT_FALSE(QFile::exists(Root() + "a/file.txt"));
    EXPECT_FALSE(QFile::exists(Root() + "a/b/c"));
    EXPECT_EQ(vault->Req_RENAME("a", "renamed.txt", QString(256, 'r'), true), 16);

    // A folder named by its path alone.
    QString answer;
    // The move above took this folder away, so it is made again for the deletion.
    ASSERT_TRUE(QDir().mkpath(Root() + "a/b/c"));
    EXPECT_EQ(vault->Req_DELETE("a/b/c/", "", false), 0);
    EXPECT_FALSE(QFile::exists(Root() + "a/b/c"));
    // The neighbouring file must survive. It would be gone if the call had deleted "a/b" instead
    // of its last folder.
    EXPECT_TRUE(QFile::exists(Root() + "a/b/renamed.txt"));
    EXPECT_EQ(vault->Req_DELETE("a/b", "renamed.txt", true), 0);
    EXPECT_FALSE(QFile::exists(Root() + "a/b/renamed.txt"));
    EXPECT_EQ(vault->Req_CREATE("a/b/new/", "", answer), 0);
    // The text of the reply is handed back to the caller, with its UTF-8 letters decoded.
    EXPECT_EQ(answer, QString::fromUtf8("Dossier cr\xc3\xa9\xc3\xa9"));
    EXPECT_TRUE(QFileInfo(Root() + "a/b/new").isDir());
    EXPECT_EQ(vault->Req_CREATE("a/b/", "new", answer), 14);

    const size_t sent = service().log().Count();
    // With an empty name the path must hold both a parent and a folder to delete. "/" and the
    // empty path would mean the whole vault, "x" has no slash, and "nofolder/" has no parent in
    // front of it. All four stop in the client with 16.
    for (const char* folder : {"/", "", "x", "nofolder/"})
        EXPECT_EQ(vault->Req_DELETE(folder, "", false), 16) << folder;
    EXPECT_EQ(vault->Req_CREATE("/", "", answer), 16);
    // Folder and name are limited together: 201 and 56 characters would each pass alone, but their
    // sum of 257 does not.
    EXPECT_EQ(vault->Req_CREATE(QString(200, 'f') + "/", QString(56, 'n'), answer), 16);
    EXPECT_EQ(vault->Req_COPY("a/" + QString(256, 'n'), "/", true, false), 16);
    EXPECT_EQ(vault->Req_COPY("a/x", QString(256, 'd'), true, false), 16);
    EXPECT_EQ(service().log().Count(), sent);

    // The stand-in refuses paths that leave the tree.
    EXPECT_EQ(vault->Req_DELETE("../", "TEST0001", false), 15);
    EXPECT_EQ(vault->Req_GETSIZE("a", "..", &size, false), 15);
}

TEST_F(VaultTest, SpaceInfo)
{
    ASSERT_TRUE(Login());
    Put("x.bin", QByteArray(1234, 'x'));
    Put("d/y.bin", QByteArray(56, 'y'));
    qint64 used = -1, maximum = -1;
    ASSERT_EQ(vault->Req_INFO(&used, &maximum), 0);
    EXPECT_EQ(maximum, 100000);
    // The root is passed as "$1" instead of being pasted into the command, so a space or quote in
    // the path cannot break it. awk adds up the sizes: 1234 + 56 = 1290.
    const ProgramResult sum =
        RunProgram("sh", {"-c", "find \"$1\" -type f -printf '%s\\n' | awk '{s+=$1} END {print s}'", "sh", Root()});
    EXPECT_EQ(QByteArray::number(used), sum.out.trimmed());
    EXPECT_EQ(used, 1290);

    // Scripted replies show how the reading and the request fit together. An error line gives its
    // own code, 5 + 11 = 16, an unreadable reply gives 1, and an empty one gives 0 without values,
    // so callers should set their variables beforehand.
    const struct {
        const char* reply;
        int result;
        qint64 used, maximum;
    } cases[] = {
        {"SPACE_MAX=100|SPACE_USED=40", 0, 40, 100},
        {"ERROR|x", 1, -1, -1},
        {"SPACE_MAX=100", 1, -1, -1},
        {"", 0, -1, -1},
        {"ERROR:RJVDP1:5\n", 16, -1, -1},
    };
    for (const auto& c : cases) {
        service().vault().ReplyOnce("INFO", c.reply);
        used = maximum = -1;
        EXPECT_EQ(vault->Req_INFO(&used, &maximum), c.result) << c.reply;
        EXPECT_EQ(used, c.used) << c.reply;
        EXPECT_EQ(maximum, c.maximum) << c.reply;
    }
    // Both targets are required; a null pointer is refused with 16.
    EXPECT_EQ(vault->Req_INFO(nullptr, &maximum), 16);
}

TEST_F(VaultTest, SharedLinks)
{
    ASSERT_TRUE(Login());
    QString link, key;
    ASSERT_EQ(vault->Req_LINK_CREATE({"a", "bc"}, {"F", "D"}, link, key, QString::fromUtf8("h\xc3\xa9"), true), 0);
    const auto create = service().log().Requests().back();
    EXPECT_EQ(PartNames(create), (std::vector<std::string>{"PHPSESSID", "OSTRIK"}));
    // Each value is written as its length, a bar, the text and a bar. The length counts
    // characters, not bytes: the accented comment is three bytes long but is announced as 2. The
    // literal is split after \x02 because the 'c' of "command" is a hex digit and would otherwise
    // become part of the escape.
    EXPECT_EQ(PartText(create, "OSTRIK"),
              std::string("RJ\x05\x02" "command=LINK_CREATE#id=1|a|2|bc|#type=1|F|1|D|#options=2|RW|#comment=2|h\xc3\xa9|#;"));
    EXPECT_EQ(key.size(), 16);
    // The link is the service's link address with the 16-character key at its end.
    EXPECT_EQ(link, Q(Url("/vault/link/")) + key);

    ASSERT_EQ(vault->Req_LINK_CREATE({"a"}, {"F"}, link, key, "", false), 0);
    // With false as the last argument the option shrinks to "R", and an empty comment is still
    // sent, as length 0 with an empty text.
    EXPECT_NE(PartText(service().log().Requests().back(), "OSTRIK").find("#options=1|R|#comment=0||#;"), std::string::npos);

    EXPECT_EQ(vault->Req_LINK_UPDATE(key, "note", false), 0);
    // An update names the link by its key alone, 16 characters, and sends options and comment in
    // the same form as on creation. Here a space stands between the tag bytes and the command.
    EXPECT_EQ(PartText(service().log().Requests().back(), "OSTRIK"),
              "RJ\x05\x02 command=LINK_UPDATE#link=16|" + key.toStdString() + "|#options=1|R|#comment=4|note|#;");
    EXPECT_EQ(vault->Req_LINK_UPDATE("unknown", "", true), 13);
}

TEST_F(VaultTest, CapturedRequestsParseWithPython)
{
    const QString out = env.Path("capture.raw");
    {
        // This server records the raw request, so the form can be judged by Python's parser
        // instead of the service's own.
        PortProcess server = StartCaptureServer(CertsDir(), out);
        ASSERT_GT(server.Port(), 0);
        C_RJVault::SetVaultUrl(QString("https://127.0.0.1:%1/vault/").arg(server.Port()));
        qint64 used = 0, maximum = 0;
        EXPECT_EQ(vault->Req_INFO(&used, &maximum), 1);   // "OK" is no space reply
        // The capture is read only after the server has ended, since the file might be incomplete
        // before that.
        server.WaitForExit(10000);
    }
    ProgramResult parsed = RunPython(kFormPartsScript, {out});
    QJsonArray parts = QJsonDocument::fromJson(parsed.out).array();
    // No login took place in this test, so there is no session part, and INFO has no parameters:
    // only the tag and the command remain.
    ASSERT_EQ(parts.size(), 2) << parsed.err.toStdString();
    EXPECT_EQ(parts[0].toArray()[0].toString(), "OSTRIK");
    EXPECT_EQ(parts[0].toArray()[2].toString(), "524a0503");
    EXPECT_EQ(parts[1].toArray()[0].toString(), "command");

    // The old capture is removed so that the second half cannot pass on the data of the first.
    QFile::remove(out);
    {
        PortProcess server = StartCaptureServer(CertsDir(), out);
        ASSERT_GT(server.Port(), 0);
        C_RJVault::SetVaultUrl(QString("https://127.0.0.1:%1/vault/").arg(server.Port()));
        QString link, key;
        EXPECT_EQ(vault->Req_LINK_CREATE({"a", "bc"}, {"F", "D"}, link, key, QString::fromUtf8("h\xc3\xa9"), true), 0);
        server.WaitForExit(10000);
    }
    parsed = RunPython(kFormPartsScript, {out});
    parts = QJsonDocument::fromJson(parsed.out).array();
    ASSERT_EQ(parts.size(), 1) << parsed.err.toStdString();
    EXPECT_EQ(parts[0].toArray()[0].toString(), "OSTRIK");
    // The content is compared as bytes decoded from hex, so the control bytes of the tag and the
    // UTF-8 letters are checked exactly as sent.
    EXPECT_EQ(QByteArray::fromHex(parts[0].toArray()[2].toString().toLatin1()),
              QByteArray("RJ\x05\x02" "command=LINK_CREATE#id=1|a|2|bc|#type=1|F|1|D|#options=2|RW|#comment=2|h\xc3\xa9|#;"));
}

TEST_F(VaultTest, TwoThreadsListAtOnce)
{
    // The files are 0 to 59 bytes long, so the listing also has to cope with an empty one.
    for (int i = 0; i < 60; ++i)
        Put(QString("t/f%1.txt").arg(i), QByteArray(i, 't'));
    ASSERT_TRUE(Login());
    std::unique_ptr<I_RJDataContainer> lists[2];
    // -1 is none of the expected results, so a thread that never stored its own would be noticed.
    int results[2] = {-1, -1};
    std::thread threads[2];
    // t is captured by value because the loop goes on changing it while the thread starts. Each
    // thread has a client of its own and writes only to its own slots, so the two arrays need no
    // lock.
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            C_RJVault client;
            results[t] = client.Req_LIST("/", lists[t], true, true, true, true);
        });
    // Both threads must have ended before the results are read.
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(results[t], 0) << t;
        // Sixty files and their folder "t" make 61 entries. A listing mixed up with the other
        // thread's would give another count or entries that cannot be read.
        ASSERT_EQ(lists[t]->GetCount(), 61u) << t;
        for (quint32 i = 0; i < 61; ++i)
            EXPECT_TRUE(lists[t]->Get(i)) << t << " " << i;
    }
    // Two different names exist at the same time, so the threads did not share one listing file.
    // The containers are still alive here, which is why the files have not been deleted yet.
    for (const char* name : {"ListVault0", "ListVault1"})
        EXPECT_TRUE(QFile::exists(StringFile::TempFolder() + name)) << name;
}

} // namespace
