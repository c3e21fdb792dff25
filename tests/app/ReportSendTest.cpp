/*
 * Follows a log report from the report manager to a local HTTPS service: the manager writes
 * sendLog.log, compresses it and posts it, with the crash dump if there is one, and the tests
 * examine both the files left in Log/ and the requests the service recorded. gzip, curl, stat and
 * Python act as independent judges of the formats and figures. Each test starts the centre itself,
 * because some put files in place first to make the start send a report on its own.
 */
#include "CentreFixture.h"

#include "ServiceFixture.h"
#include "app/DiskReport.h"
#include "base/Log.h"
#include "base/ReportManager.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "net/Net.h"
#include "net/NetTestUtil.h"
#include "support/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Returns standard output only. A caller that must notice a failing tool passes exitCode;
// otherwise a failure shows up just as empty or partial text.
QByteArray Output(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    const ProgramResult result = RunProgram(program, args);
    if (exitCode)
        *exitCode = result.exitCode;
    return result.out;
}

// A part as the stand-in stored it.
struct StoredPart {
    std::string name;
    uint64_t size;
    uint32_t crc;
    QByteArray bytes;
    // Compares the bytes as well as name, size and checksum, so two equal lists of parts mean the
    // same files arrived.
    bool operator==(const StoredPart& o) const
    {
        return name == o.name && size == o.size && crc == o.crc && bytes == o.bytes;
    }
};

class ReportSendTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        SeedDocuments(env);
    }
    void TearDown() override
    {
        // The centre goes before the base fixture is torn down; left to the destructor, it would
        // outlive what ServiceFixture::TearDown() ends.
        center.reset();
        ServiceFixture::TearDown();
    }
    QString DebugUrl() const { return QString::fromStdString(Url("/debug.php")); }
    QString LogFolder() const { return env.Home() + "Log/"; }
    // Gives every request recorded so far for this path, not just the new ones, which is why the
    // expected counts within a test grow from 1 to 2 to 3.
    std::vector<svc::RequestRecord> Reports() { return service().log().RequestsTo("/debug.php"); }
    static std::vector<StoredPart> View(const svc::RequestRecord& r)
    {
        std::vector<StoredPart> parts;
        for (const svc::Part& p : r.parts)
            parts.push_back({p.name, p.size, p.crc32, ReadAll(QString::fromStdString(p.storedPath))});
        // Sorting by name makes the checks independent of the order in which a client posts its
        // parts: "dump" is at index 0 and "tmp_name" at 1.
        std::sort(parts.begin(), parts.end(), [](const StoredPart& a, const StoredPart& b) { return a.name < b.name; });
        return parts;
    }
    static QString UserName() { return QString::fromLocal8Bit(Output("id", {"-un"})).trimmed(); }
    // Dereferences `center`, so it may be called only after StartTestCentre().
    I_RJReportManager& Logger() { return *center->GetReportManager(); }

    std::unique_ptr<C_RJAppCenter> center;
};

} // namespace

TEST_F(ReportSendTest, ReportReachesTheServiceWithEncodedQueryAndItsFiles)
{
    center = StartTestCentre(DebugUrl());
    Logger().SetName("BadInstallPath");
    Logger().SendLog(LogFolder(), DebugUrl());
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const QString user = UserName();
    EXPECT_EQ(QString::fromStdString(reports[0].query),
              "src=RJBACK&id=RJ_BadInstallPath_WIN_" + QString::fromLatin1(QUrl::toPercentEncoding(user)));
    EXPECT_EQ(reports[0].status, 200);
    EXPECT_TRUE(CoreLogOf(env).contains("C_RJReportManager::SendLog() > " + DebugUrl() + "?src=RJBACK&id=RJ_BadInstallPath_WIN_"));

    // The report and its compressed form, checked by gzip itself.
    const QString report = LogFolder() + "sendLog.log";
    const QByteArray text = ReadAll(report);
    // It holds the log's tail, which names the user's files.
    EXPECT_EQ(QFileInfo(report).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(text.startsWith("RJBACK Version : 4.0.6.1199\nUser : " + user.toLatin1() + "\nLogin : BadInstallPath\nOS : "))
        << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("Installation path : " + env.Home().toLatin1() + "\nTemporary path : "));
    EXPECT_TRUE(text.contains("\nTotal Memory : "));
    EXPECT_TRUE(text.contains("\n\n-------- " + LogFolder().toLatin1() + "Core.log --------\n\n"));
    EXPECT_TRUE(text.contains("\n\n-------- InstallLog --------\n\n"));
    int gzipStatus = -1;
    Output("gzip", {"-t", report + ".gz"}, &gzipStatus);
    EXPECT_EQ(gzipStatus, 0);
    // With -c the unpacked text goes to standard output and the .gz file stays, which the checks
    // below still read.
    EXPECT_EQ(Output("gunzip", {"-c", report + ".gz"}), text);

    // Only the compressed report: no dump was there.
    const auto view = View(reports[0]);
    ASSERT_EQ(view.size(), 1u);
    EXPECT_EQ(view[0].name, "tmp_name");
    EXPECT_EQ(view[0].bytes, ReadAll(report + ".gz"));

    // A name holding '&' and a blank stays one value and decodes back.
    WriteAll(LogFolder() + "dump.dmp", "Solvanta crash dump\n");
    Logger().SetName("a&b c");
    Logger().SendLog(LogFolder(), DebugUrl());
    reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    // QUrlQuery splits at each bare '&', so an unencoded name would cut the id down to "RJ_a" and
    // the comparison would fail.
    const QUrlQuery query(QString::fromStdString(reports[1].query));
    EXPECT_EQ(query.queryItemValue("id", QUrl::FullyDecoded), "RJ_a&b c_WIN_" + user);
    EXPECT_EQ(query.queryItemValue("src"), "RJBACK");
    const auto withDump = View(reports[1]);
    ASSERT_EQ(withDump.size(), 2u);
    EXPECT_EQ(withDump[0].name, "dump");
    EXPECT_EQ(withDump[0].bytes, "Solvanta crash dump\n");
    EXPECT_EQ(withDump[1].name, "tmp_name");

    // curl posting the same files gives the stand-in the same view.
    int curlStatus = -1;
    const std::string pass = CertPass();
    // Posts the .gz that the second SendLog left on disk, without building a new report, so its
    // bytes can be compared directly with that request.
    Output("curl", {"-sS", "--cacert", env.Home() + "cacert.pem", "--cert", env.Home() + "service_pub.pem", "--key",
                 env.Home() + "service_priv.pem", "--pass", QString::fromStdString(pass), "-F",
                 "tmp_name=@" + report + ".gz", "-F", "dump=@" + LogFolder() + "dump.dmp", DebugUrl()},
        &curlStatus);
    EXPECT_EQ(curlStatus, 0);
    reports = Reports();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(View(reports[2]) == withDump);
}

TEST_F(ReportSendTest, ReportCarriesTheLastTwoMebibytesOfTheLog)
{
    center = StartTestCentre(DebugUrl());
    // Every 97th byte is a capital letter running through A to Z, so the pattern repeats only
    // after 97 * 26 = 2522 bytes. A cut that is off by less than that gives a different tail.
    QByteArray big(3 * 1048576, 'a');
    for (int i = 0; i < big.size(); i += 97)
        big[i] = static_cast<char>('A' + (i / 97) % 26);
    const QString log = LogFolder() + "Core.log";
    WriteAll(log, big);
    WriteAll(env.Home() + "InstallLog.log", "installed\n");
    // The comparison below needs the tail to be copied before the sending adds lines of its own to
    // Core.log, as an earlier line would shift the last two mebibytes.
    Logger().SendLog(LogFolder(), DebugUrl());
    const QByteArray text = ReadAll(LogFolder() + "sendLog.log");
    const QByteArray header = "\n\n-------- " + log.toLatin1() + " --------\n\n";
    const qsizetype start = text.indexOf(header);
    ASSERT_GE(start, 0);
    const QByteArray block = text.mid(start + header.size());
    // 2097152 is 2 * 1048576. The block must hold exactly that many bytes, with the InstallLog
    // heading right behind them.
    EXPECT_EQ(block.left(2097152), big.right(2097152));
    EXPECT_EQ(block.mid(2097152), "\n\n-------- InstallLog --------\n\ninstalled\n");
}

TEST_F(ReportSendTest, FileListIsSortedFilesFirstAndNeverFollowsFolderLinks)
{
    center = StartTestCentre(DebugUrl());
    const QString home = env.Home();
    WriteAll(home + "b.txt", "x");
    WriteAll(home + "B.txt", "x");
    WriteAll(home + "a/z.txt", "x");
    ASSERT_TRUE(QFile::link(env.Path("platform"), home + "linked"));
    // Where the post goes does not matter here; the test reads only the sendLog.log written on
    // disk.
    Logger().SendLog(LogFolder(), "https://127.0.0.1:1/unused");
    const QString text = QString::fromLatin1(ReadAll(LogFolder() + "sendLog.log"));
    // The newline in the search text makes the match end with the entry. Byte order puts 'B'
    // (0x42) before 'b' (0x62), unlike a sort that ignores case.
    const qsizetype first = text.indexOf(home + "B.txt\n");
    ASSERT_GE(first, 0);
    EXPECT_LT(first, text.indexOf(home + "b.txt\n"));
    // The link to a folder is listed among the files, ahead of the contents of any sub-folder.
    EXPECT_LT(text.indexOf(home + "linked\n"), text.indexOf(home + "a/z.txt\n"));
    // Sub-folders in byte order too: "Log" before "a".
    EXPECT_LT(text.indexOf(home + "Log/sendLog.log\n"), text.indexOf(home + "a/z.txt\n"));
    EXPECT_FALSE(text.contains(home + "linked/"));
}

TEST_F(ReportSendTest, RefusingOrStalledServiceEndsThePostAndTheProgramGoesOn)
{
    center = StartTestCentre(DebugUrl());
    service().Refuse(true);
    Logger().SendLog(LogFolder(), DebugUrl());
    service().Refuse(false);

    // The service would hold the request for 60000 ms, so returning in under 30000 ms shows that
    // the client gave up by itself.
    C_RJNet::SetStallLimit(2);
    svc::Fault stall;
    stall.kind = svc::Fault::Kind::Stall;
    stall.prefix = "/debug.php";
    stall.stallMs = 60000;
    stall.side = svc::Fault::Side::Request;
    // Only one request stalls, so the last SendLog meets a working service and must end with
    // status 200.
    stall.count = 1;
    service().faults().Add(stall);
    QElapsedTimer timer;
    timer.start();
    Logger().SendLog(LogFolder(), DebugUrl());
    EXPECT_LT(timer.elapsed(), 30000);

    Logger().SendLog(LogFolder(), DebugUrl());
    const auto reports = Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().status, 200);
}

TEST_F(ReportSendTest, CrowdedProgramFolderSendsOneBadInstallPathReport)
{
    // With Log/, Tmp/ and the test's own cacert.pem, service_pub.pem and
    // service_priv.pem, 29 more entries make 34 (36 with "." and "..").
    auto fill = [&](int files) {
        // Names start at f0 on every call, so fill(29) after fill(28) overwrites 28 files and adds
        // just f28.
        for (int i = 0; i < files; ++i)
            WriteAll(env.Home() + QStringLiteral("f%1").arg(i), "x");
    };
    // Both folders are made before the count is taken: 28 files, these two and the three
    // certificate files give 33, one below the number that triggers the report.
    QDir().mkpath(env.Home() + "Log");
    QDir().mkpath(env.Home() + "Tmp");
    fill(28);
    ASSERT_EQ(QDir(env.Home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 33);
    center = StartTestCentre(DebugUrl());
    EXPECT_TRUE(Reports().empty());
    center.reset();

    fill(29);
    center = StartTestCentre(DebugUrl());
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(reports[0].query).startsWith("src=RJBACK&id=RJ_BadInstallPath_WIN_"));
    EXPECT_TRUE(CoreLogOf(env).contains("-Error-!!!!! BAD INSTALL PATH !!!!!"));
}

TEST_F(ReportSendTest, NextStartSendsThePendingCrashReport)
{
    center = StartTestCentre(DebugUrl());
    // A start and a normal end come first, to show that neither of them leaves a marker behind or
    // sends anything.
    center.reset();
    EXPECT_TRUE(Reports().empty()) << "no marker, no report";

    WriteAll(LogFolder() + "dump.dmp", "Solvanta crash dump\nsignal: 11\n");
    // The marker is empty: its presence alone makes the next start send the dump. It must be gone
    // afterwards, or later starts would send the same crash again.
    WriteAll(LogFolder() + "crash.pending", "");
    center = StartTestCentre(DebugUrl());
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const auto view = View(reports[0]);
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0].name, "dump");
    EXPECT_EQ(view[0].bytes, "Solvanta crash dump\nsignal: 11\n");
    EXPECT_EQ(view[1].name, "tmp_name");
    EXPECT_FALSE(QFile::exists(LogFolder() + "crash.pending"));
}

TEST_F(ReportSendTest, DiskLinesAgreeWithStat)
{
    center = StartTestCentre(DebugUrl());
    const QString report = GetDiskReport();
    const QRegularExpression line(QStringLiteral("^Installation Disk \\((/.*)\\) :([0-9.]+) Go / ([0-9.]+) Go\n"
                                                 "Temporary Disk \\((/.*)\\) :([0-9.]+) Go / ([0-9.]+) Go\n$"));
    const auto match = line.match(report);
    ASSERT_TRUE(match.hasMatch()) << report.toStdString();
    // stat gives the blocks available to ordinary users, the total blocks and the block size;
    // blocks times size, divided by 1024^3, is the figure in the report. Only the installation
    // disk is compared, while the temporary disk's line is checked for its form.
    const QStringList stat = QString::fromLatin1(Output("stat", {"-f", "-c", "%a %b %S", match.captured(1)})).split(' ');
    ASSERT_EQ(stat.size(), 3);
    const double gb = 1073741824.0;
    const double blockSize = stat[2].toDouble();
    // Free space can change between the report and the stat call, so it gets a wider tolerance
    // than the total.
    EXPECT_NEAR(match.captured(2).toDouble(), stat[0].toDouble() * blockSize / gb, 0.05);
    EXPECT_NEAR(match.captured(3).toDouble(), stat[1].toDouble() * blockSize / gb, 0.001);
}

TEST_F(ReportSendTest, RawFormParsedByPythonHoldsTheTwoFiles)
{
    center = StartTestCentre(DebugUrl());
    // A fixed size gives the parsed form a known line, "dump 5000".
    WriteAll(LogFolder() + "dump.dmp", QByteArray(5000, 'd'));
    const QString raw = env.Path("capture.raw");
    PortProcess server(PythonProgram(),
                       {ToolPath("capture_server.py"), "--out", raw, "--cert", QString::fromStdString(Cert("server.pem")),
                        "--key", QString::fromStdString(Cert("server.key")), "--ca",
                        QString::fromStdString(Cert("ca.pem"))},
                       env.Path("capture.port"));
    ASSERT_GT(server.Port(), 0);
    Logger().SetName("BadInstallPath");
    Logger().SendLog(LogFolder(), QString("https://127.0.0.1:%1/debug.php").arg(server.Port()));
    // The capture is read only once the server has ended, so that the raw file is complete.
    ASSERT_TRUE(server.WaitForExit(30000));

    // The script cuts the request at its first blank line and puts the Content-Type header back in
    // front of the body, since the parser needs the boundary named there. It prints the request
    // line, then the name and decoded length of each part, which makes three lines for two files.
    const ProgramResult parsed = RunPython(R"(
import email.parser, email.policy, sys
raw = open(sys.argv[1], 'rb').read()
head, _, body = raw.partition(b'\r\n\r\n')
lines = head.split(b'\r\n')
print(lines[0].decode())
ctype = [l.split(b':', 1)[1].strip() for l in lines[1:] if l.lower().startswith(b'content-type:')][0]
msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(b'Content-Type: ' + ctype + b'\r\n\r\n' + body)
for p in msg.iter_parts():
    print(p.get_param('name', header='content-disposition'), len(p.get_payload(decode=True)))
)",
                                           {raw});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    const QStringList lines = QString::fromUtf8(parsed.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << parsed.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("POST /debug.php?src=RJBACK&id=RJ_BadInstallPath_WIN_")) << lines[0].toStdString();
    qint64 packed = 0;
    ASSERT_TRUE(FileSize(LogFolder() + "sendLog.log.gz", packed));
    QStringList expected = {QStringLiteral("dump 5000"), QStringLiteral("tmp_name %1").arg(packed)};
    QStringList parts = lines.mid(1);
    parts.sort();
    EXPECT_EQ(parts, expected);
}
