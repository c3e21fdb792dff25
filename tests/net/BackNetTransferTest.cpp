// Uploads, downloads, the listing, the service's logs, the journal and the
// first start, over HTTPS against the stand-in.
#include "BackNetFixture.h"
#include "routes_logs.h"

#include <QDir>
#include <sys/stat.h>

namespace {

// Fills the buffer with the low byte of i * step + 5, so step 13 gives 5, 18, 31 and so on. Both
// callers pass an odd step, which walks through all 256 byte values before it repeats; zero bytes,
// line ends and dashes therefore occur in the payload and would show a transfer that treats it as
// text.
QByteArray Pattern(int size, int step)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * step + 5);
    return bytes;
}

// The same upload() call is made in both of its forms: two parts when the package stands alone,
// four when a ".desc" file lies beside it. The bytes stored by the service are compared as well as
// the parts, since a well-formed request could still carry a damaged file.
TEST_F(BackNetTest, UploadSendsThePackageAndItsDescription)
{
    const QByteArray bytes = Pattern(100000, 13);
    const QString pkg = env.Path("r000007");
    WriteAll(pkg, bytes);
    EXPECT_TRUE(net.upload(pkg, "r000007.enc"));
    svc::RequestRecord r = Last();
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0].name, "nom");
    EXPECT_EQ(r.parts[0].head, "r000007.enc");
    EXPECT_EQ(r.parts[1].name, "fichier");
    EXPECT_EQ(ReadAll(Folder() + "incoming/r000007.enc"), bytes);

    const QByteArray desc = "FDMOD=2024-01-01 00:00:00\n";
    WriteAll(pkg + ".desc", desc);
    // The arguments are those of the first call; only the presence of the ".desc" file next to the
    // package changes the request.
    EXPECT_TRUE(net.upload(pkg, "r000007.enc"));
    r = Last();
    // Pairs of part name and file name in the order they must be sent. An empty file name marks a
    // plain text part, which is how the two parts called "desc" are told apart: the first is text,
    // the third is the file.
    const std::vector<std::pair<std::string, std::string>> order{
        {"desc", ""}, {"nom", ""}, {"desc", "r000007.desc"}, {"fichier", "r000007"}};
    ASSERT_EQ(r.parts.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(r.parts[i].name, order[i].first) << i;
        EXPECT_EQ(r.parts[i].fileName, order[i].second) << i;
    }
    EXPECT_EQ(Q(r.parts[0].head), pkg + ".desc") << "the text part names the local description";
    EXPECT_EQ(ReadAll(Folder() + "incoming/r000007.enc"), bytes);
    EXPECT_EQ(ReadAll(Folder() + "incoming/r000007.enc.desc"), desc);

    service().faults().Add({svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1});
    EXPECT_FALSE(net.upload(pkg, "r000007.enc"));

    // The raw request as Python's e-mail parser reads it.
    const QString raw = env.Path("capture.raw");
    PortProcess server(PythonProgram(),
                       {ToolPath("capture_server.py"), "--out", raw, "--cert", Q(Cert("server.pem")), "--key",
                        Q(Cert("server.key")), "--ca", Q(Cert("ca.pem"))},
                       env.Path("capture.port"));
    // Without a port the address built below would lead nowhere, and the test would report an
    // upload error instead of a capture server that did not start.
    ASSERT_GT(server.Port(), 0);
    C_RJBackNet::SetBaseUrl(QString("https://127.0.0.1:%1/cgi/gonogo.cgi").arg(server.Port()));
    EXPECT_TRUE(net.upload(pkg, "r000007.enc"));
    // The capture file is read only once the server has ended, otherwise Python could parse a
    // half-written request.
    server.WaitForExit(10000);
    // The script cuts the request at its first blank line, skips the request line and puts only
    // the Content-Type header, which carries the boundary, back in front of the body. That makes a
    // MIME message an independent parser can split. It prints the part names with their file
    // names, then True if all four payloads match the local files and texts byte for byte.
    const ProgramResult py = RunPython(
        "import email.parser, email.policy, sys\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "head, _, body = raw.partition(b'\\r\\n\\r\\n')\n"
        "ctype = [l.split(b':', 1)[1].strip() for l in head.split(b'\\r\\n')[1:]"
        " if l.lower().startswith(b'content-type:')][0]\n"
        "msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes("
        "b'Content-Type: ' + ctype + b'\\r\\n\\r\\n' + body)\n"
        "parts = list(msg.iter_parts())\n"
        "print([(p.get_param('name', header='content-disposition'), p.get_filename()) for p in parts])\n"
        "payloads = [p.get_payload(decode=True) for p in parts]\n"
        "print(payloads == [sys.argv[2].encode() + b'.desc', b'r000007.enc',"
        " open(sys.argv[2] + '.desc', 'rb').read(), open(sys.argv[2], 'rb').read()])\n",
        {raw, pkg});
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    EXPECT_EQ(py.out, "[('desc', None), ('nom', None), ('desc', 'r000007.desc'), ('fichier', 'r000007')]\nTrue\n");
}

// A stored package is fetched by name, then the two ways to fail are tried: a package the service
// does not have, and a connection that ends early. The first member of the pair returned by
// request() tells success from failure.
TEST_F(BackNetTest, DownloadOfAStoredPackage)
{
    const QByteArray bytes = Pattern(300000, 31);
    QDir().mkpath(Folder() + "store");
    WriteAll(Folder() + "store/r000001.enc", bytes);
    RecordingReceiver receiver;
    net.SetReceiver(&receiver);
    const QString target = env.Path("restored.enc");
    EXPECT_TRUE(net.request("download.cgi", target, "fichier=r000001.enc", bytes.size()).first);
    EXPECT_EQ(Last().method, "POST");
    EXPECT_EQ(ReadAll(target), bytes);
    const std::vector<RecordingReceiver::Entry> entries = receiver.Entries();
    ASSERT_FALSE(entries.empty());
    // Only the last progress entry is checked, because the number of earlier ones depends on how
    // the data arrives. Both of its counts must have reached the full 300000 bytes.
    EXPECT_EQ(entries.back().id, 10011u);
    EXPECT_EQ(entries.back().first, quint64(bytes.size()));
    EXPECT_EQ(entries.back().second, quint64(bytes.size()));

    EXPECT_FALSE(net.request("download.cgi", target, "fichier=r000002.enc", 10).first);
    EXPECT_EQ(Last().status, 404);
    // The answer stops after 100000 of 300000 bytes. A client that took the end of the connection
    // for the end of the file would report success with a third of the package.
    svc::Fault cut{svc::Fault::Kind::Cut, "/cgi/download.cgi", 1};
    cut.afterBytes = 100000;
    service().faults().Add(cut);
    EXPECT_FALSE(net.request("download.cgi", target, "fichier=r000001.enc", bytes.size()).first);
}

// The listing fetched by GetListVault() has to equal what awk makes of the same input, and a later
// failure must leave that result in place.
TEST_F(BackNetTest, ListingIsFetchedAndRewritten)
{
    // Of the six lines only the first is rewritten: it has code 7, a path ending in
    // "#mailwab7.w$$" and ten fields. The fourth looks the same but has seven fields, so it is
    // copied and logged; the fifth has code 0, which is no mailer code. The last holds a byte that
    // is not valid UTF-8 and has no line end, so it shows that bytes pass through undecoded and
    // that a line feed is added.
    const QByteArray listing = "0|7|/h/#mailwab7.w$$|2048|1699999999|3|5|#mailwab|x.w$$|2024-01-02 03:04:05\n"
                               "0|1|#mailwab only|2|3|4|5|6|7|8\n"
                               "1|2|Inbox/a|#mailwab|x.w$$|5|6|7|8|9\n"
                               "0|7|/h/#mailwab7.w$$|x.w$$|4|5|6\n"
                               "0|0|/h/#mailwab7.w$$|4|5|6|7|8|9|10|2\n"
                               "0|3|/h/f\xE9.txt|12|2024-01-01 00:00:00|x|y|z|w|v";
    WriteAll(Folder() + "listing.txt", listing);
    const QString dest = Data() + "listvault";
    ASSERT_TRUE(net.GetListVault(dest));
    EXPECT_EQ(Last().method, "GET");
    // LC_ALL=C makes awk work on single bytes; in a UTF-8 locale the lone \xE9 byte could be
    // treated as an invalid character.
    const ProgramResult awk = RunProgram(
        "env", {"LC_ALL=C", "awk", "-F|",
                "BEGIN{OFS=\"|\"} $1==\"0\" && $2 ~ /^[5-9]$/ && NF>=10 && (n=split($3,p,\"/\")) && "
                "p[n]==\"#mailwab\"$2\".w$$\" {print \"1\",$2,\"$$Address "
                "Book\",$5,\"#mailwab\"$2\".w$$\",\".\",$10,\"0\",$4,$6,$7,\"1\",\"0\",\"1\";next} {print}",
                Folder() + "listing.txt"});
    ASSERT_EQ(awk.exitCode, 0);
    EXPECT_EQ(ReadAll(dest), awk.out);
    // The awk result is also pinned by one literal line, so that a mistake shared by both rewrites
    // cannot pass. Field 5 moves to place 4, field 10 to place 7 and field 4 to place 9.
    EXPECT_TRUE(ReadAll(dest).startsWith(
        "1|7|$$Address Book|1699999999|#mailwab7.w$$|.|2024-01-02 03:04:05|0|2048|3|5|1|0|1\n"));
    EXPECT_FALSE(QFile::exists(dest + ".tmp"));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::GetListVault() > short address book line kept"));

    service().faults().Add({svc::Fault::Kind::Status, "/cgi/getlist.cgi", 1});
    EXPECT_FALSE(net.GetListVault(dest));
    EXPECT_TRUE(CoreLog().contains(
        QString::fromUtf8("-Error-C_RJBackNet::GetListVault() > Impossible de récupérer listvault.gz")));
    // Twenty bytes are too few for the whole compressed listing, so this covers an answer that
    // begins well and breaks off, next to the plain error status above.
    svc::Fault cut{svc::Fault::Kind::Cut, "/cgi/getlist.cgi", 1};
    cut.afterBytes = 20;
    service().faults().Add(cut);
    EXPECT_FALSE(net.GetListVault(dest));
    EXPECT_EQ(ReadAll(dest), awk.out) << "a failed fetch keeps the last listing";
}

// get_log() fetches "logs.tgz", unpacks it into the logs folder and keeps the archive, while the
// intermediate "logs.tar" has to be gone after each outcome: a good archive, one with entries
// pointing elsewhere, and one that is not gzip.
TEST_F(BackNetTest, LogsAreUnpackedInsideTheLogsFolderOnly)
{
    QDir().mkpath(Folder() + "journals");
    WriteAll(Folder() + "journals/jnl.1.jnl", "one\n");
    WriteAll(Folder() + "journals/jnl.2.jnl", "two\n");
    net.get_log();
    EXPECT_EQ(ReadAll(Logs() + "jnl.1.jnl"), "one\n");
    EXPECT_EQ(ReadAll(Logs() + "jnl.2.jnl"), "two\n");
    EXPECT_FALSE(QFile::exists(Logs() + "logs.tar"));
    const ProgramResult list = RunProgram("tar", {"-tzf", Logs() + "logs.tgz"});
    EXPECT_EQ(list.out, "jnl.1.jnl\njnl.2.jnl\n");

    // A hostile archive: a "../" entry and an absolute entry naming a file of the test.
    const QString victim = env.Path("victim.txt");
    WriteAll(victim, "untouched");
    // Each entry holds the four bytes "evil", so an entry written over the victim file would
    // replace "untouched" and be noticed by its content.
    const ProgramResult py = RunPython("import io,sys,tarfile\n"
                                       "with tarfile.open(sys.argv[1],'w:gz') as t:\n"
                                       "  for name in ['../escape.txt', sys.argv[2], 'jnl.9.jnl']:\n"
                                       "    i=tarfile.TarInfo(name); i.size=4; t.addfile(i, io.BytesIO(b'evil'))\n",
                                       {env.Path("hostile.tgz"), victim});
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    ASSERT_TRUE(service().logs().ServeRaw(env.Path("hostile.tgz").toStdString()));
    net.get_log();
    EXPECT_EQ(ReadAll(victim), "untouched");
    // cleanPath() resolves the ".." by text alone, which gives the place beside the logs folder
    // where the first entry would land.
    EXPECT_FALSE(QFile::exists(QDir::cleanPath(Logs() + "../escape.txt")));
    EXPECT_FALSE(QFile::exists(Logs() + "logs.tar"));
    EXPECT_EQ(ReadAll(Logs() + "logs.tgz"), ReadAll(env.Path("hostile.tgz")));

    // A damaged archive: logged, and still no "logs.tar" left.
    WriteAll(env.Path("bad.tgz"), "not gzip at all");
    ASSERT_TRUE(service().logs().ServeRaw(env.Path("bad.tgz").toStdString()));
    net.get_log();
    EXPECT_FALSE(QFile::exists(Logs() + "logs.tar"));
    EXPECT_TRUE(CoreLog().contains(
        QString::fromUtf8("-Error-C_RJBackNet::get_log() > Impossible de décompresser les journaux")));
}

// send_log() turns the journal in the temporary folder into a local copy named after the action
// number, sends a compressed one, then removes the journal and its index. The three runs cover a
// good upload, a refused one and no journal at all.
TEST_F(BackNetTest, JournalIsKeptSentAndRemoved)
{
    C_RJBackNet::SetActionNumber("77");
    const QByteArray journal = "2024-01-01 journal \xE9 line\n";
    WriteAll(Tmp() + "journal", journal);
    WriteAll(Tmp() + "journal.idx", "idx");
    // The older file is longer than the new journal, so a copy that overwrote without shortening
    // would leave its tail behind.
    WriteAll(Logs() + "jnl.77.jnl", "an older journal of the same number");
    net.send_log();
    EXPECT_EQ(ReadAll(Logs() + "jnl.77.jnl"), journal);
    EXPECT_FALSE(QFile::exists(Logs() + "jnl.77.jnl.gz"));
    EXPECT_FALSE(QFile::exists(Tmp() + "journal"));
    EXPECT_FALSE(QFile::exists(Tmp() + "journal.idx"));
    EXPECT_EQ(ReadAll(Folder() + "journals/jnl.77.jnl"), journal);
    const QString sent = Folder() + "incoming/jnl.77.jnl.gz";
    // The uploaded file is tested with gzip itself, first for integrity and then for content, so
    // the check does not rest on the code that packed it.
    EXPECT_EQ(RunProgram("gzip", {"-t", sent}).exitCode, 0);
    EXPECT_EQ(RunProgram("gzip", {"-dc", sent}).out, journal);

    // A failed upload keeps the local copy and still removes the journal.
    C_RJBackNet::SetActionNumber("78");
    WriteAll(Tmp() + "journal", "second\n");
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1});
    net.send_log();
    EXPECT_EQ(ReadAll(Logs() + "jnl.78.jnl"), "second\n");
    EXPECT_FALSE(QFile::exists(Logs() + "jnl.78.jnl.gz"));
    EXPECT_FALSE(QFile::exists(Tmp() + "journal"));
    EXPECT_FALSE(QFile::exists(Folder() + "journals/jnl.78.jnl"));

    // Without a journal nothing is sent.
    const size_t before = service().log().Count();
    // An index without a journal is left where it is: the clean-up belongs to a journal that was
    // handled, not to every call.
    WriteAll(Tmp() + "journal.idx", "idx");
    net.send_log();
    EXPECT_EQ(service().log().Count(), before);
    EXPECT_TRUE(QFile::exists(Tmp() + "journal.idx"));
}

// The journals name every file backed up and the listing every file stored:
// they, and the archives they come in, stay this user's alone across
// restarts and rewrites, also where an older run left them open to others.
TEST_F(BackNetTest, JournalsListingsAndArchivesStayPrivateAcrossRestarts)
{
    WriteAll(Folder() + "listing.txt", "0|3|/h/f.txt|12|2024-01-01 00:00:00|x|y|z|w|v\n");
    // One path for each way such a file comes about: the local journal copy, a journal unpacked
    // from the archive, the archive itself, the compressed listing and the rewritten listing.
    const QStringList files = {Logs() + "jnl.77.jnl", Logs() + "jnl.1.jnl", Logs() + "logs.tgz",
                               Tmp() + "listvault.gz", Data() + "listvault"};
    // lstat() looks at the entry itself and not at the target of a link. A missing file gives 0,
    // which can never equal 0600, so absence fails the check too. The mask drops the file type and
    // keeps the permission bits.
    const auto modeOf = [](const QString& path) {
        struct stat st;
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    // The first pass checks files made from nothing. It then opens them to 0644, so the second
    // pass has to tighten files that already exist and not merely create new ones well.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first run" : "after a restart");
        C_RJBackNet::SetActionNumber("77");
        WriteAll(Tmp() + "journal", "a journal naming /h/f.txt\n");
        net.send_log();
        QDir().mkpath(Folder() + "journals");
        WriteAll(Folder() + "journals/jnl.1.jnl", "a journal the service keeps\n");
        service().logs().Invalidate(account.serial);
        net.get_log();
        ASSERT_TRUE(net.GetListVault(Data() + "listvault"));
        for (const QString& file : files) {
            EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
            // An older run left it readable by others: the next rewrite mends it.
            QFile::setPermissions(file,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        StartCore();
        // The restart sets up the network by itself, so the service pair is chosen again for the
        // next pass.
        ApplyNetworkSettings(false);
    }
}

// INIT runs with the service pair, stores the account values and writes the user's certificate and
// key; the user's pair is then used only after the network is set up again. The asserts follow
// that order, reading the name the service saw in the client certificate.
TEST_F(BackNetTest, FirstStartProvisionsTheUserPair)
{
    ASSERT_FALSE(core->IsUserInstalled());
    EXPECT_EQ(net.go("INIT", ""), 1);
    EXPECT_EQ(Last().peerCn, "service");
    EXPECT_EQ(Store().Get("serial"), "TEST0001");
    EXPECT_EQ(Store().Get("clef1"), "clef-one-secret");
    const QString pub = Data() + "user_pub.pem";
    const QString priv = Data() + "user_priv.pem";
    EXPECT_EQ(ReadAll(pub), ReadAll(Q(Cert("user_TEST0001_pub.pem"))));
    EXPECT_TRUE(RunProgram("openssl", {"x509", "-in", pub, "-noout", "-subject"}).out.contains("CN = TEST0001"));
    // The public key is derived from the private key file with the passphrase and compared with
    // the one inside the certificate. Equal output proves that the two files belong together and
    // that the key opens with that passphrase.
    const ProgramResult fromKey =
        RunProgram("openssl", {"pkey", "-in", priv, "-passin", "pass:" + Q(CertPass()), "-pubout"});
    ASSERT_EQ(fromKey.exitCode, 0) << fromKey.err.toStdString();
    EXPECT_EQ(fromKey.out, RunProgram("openssl", {"x509", "-in", pub, "-pubkey", "-noout"}).out);
    EXPECT_EQ(RunProgram("stat", {"-c", "%a", priv}).out.trimmed(), "600");
    ASSERT_TRUE(core->IsUserInstalled());

    // The process keeps the service pair until the next set-up.
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(Last().peerCn, "service");
    ApplyNetworkSettings(core->IsUserInstalled());
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(Last().peerCn, "TEST0001");

    // The next program start sets up the network with the user's pair by itself.
    ApplyNetworkSettings(false);
    StartCore();
    EXPECT_EQ(net.go("GET_CONFIG", ""), 1);
    EXPECT_EQ(Last().peerCn, "TEST0001");
    EXPECT_EQ(Last().Header("User-Agent"), "RJBack-Solvanta-fr_FR-v4.0.6.1199-KTPR7HV4_0_0");

    // No secret of these runs reached the log file.
    const QString log = CoreLog();
    // The log must hold this known line before the absence of secrets means anything; an empty log
    // would pass the loop below.
    EXPECT_TRUE(log.contains("C_RJBackNet::go() > backup_communicate data : INIT"));
    const QString pem = QString::fromLatin1(ReadAll(priv));
    // The last entry is the second line of the key file, the one after its BEGIN line, so a dump
    // of the key would be found as well as a printed password.
    for (const QString& secret : {QString("clef-one-secret"), QString("clef-two-secret"), Q(CertPass()),
                                  pem.section('\n', 1, 1)})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();
}

TEST_F(BackNetTest, UnwritableCertificateIsLogged)
{
    // A folder in the way of the private key file.
    QDir().mkpath(Data() + "user_priv.pem");
    // INIT still answers 1 when only the key cannot be written, so the return value does not tell
    // a caller that the pair is incomplete; the log line does.
    EXPECT_EQ(net.go("INIT", ""), 1);
    EXPECT_TRUE(QFile::exists(Data() + "user_pub.pem"));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJBackNet::go() > cannot write " + Data() + "user_priv.pem"));
}

} // namespace
