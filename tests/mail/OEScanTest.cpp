/*
 * Checks the message lists made from an Outlook Express store and the scans built on them.
 * ListMessages writes one folder to a text file with an .idx file beside it, and the tests compare
 * that with the store's own index. The scan tests write a selection file, call Init and then Scan
 * or ScanWithProgress, and look at records, counts, progress reports and skipped lines. Store
 * faults and cancels show what is kept when a listing stops early.
 */
#include "mail/DataMail.h"
#include "mail/DataMailContainer.h"
#include "mail/MailScanners.h"
#include "mail/OutlookExpress.h"

#include "MailTestUtil.h"
#include "OEStoreFixture.h"
#include "support/RecordingSink.h"

namespace {

// Our list checked line by line against the rules computed by Python from
// the store's index: the list's files read with struct, times with datetime,
// subjects with cp1252.
const char kCheckList[] = R"(
import datetime, struct, sys
data = open(sys.argv[1], "rb").read()
idx = open(sys.argv[1] + ".idx", "rb").read()
count = struct.unpack("<I", idx[-4:])[0]
ours = [data[o:o + n].decode("utf-8") for o, n in (struct.unpack("<IH", idx[6 * i:6 * i + 6]) for i in range(count))]
want = []
for line in open(sys.argv[2], "rb").read().split(b"\n"):
    if not line:
        continue
    mid, state, flags, time, size, sender, subject = line.split(b"\t")
    if int(state) & 1:
        continue
    when = (datetime.datetime(1601, 1, 1) + datetime.timedelta(microseconds=int(time) // 10)).strftime("%Y-%m-%d %H:%M:%S")
    s = subject.decode("cp1252")
    for c in "|/\\":
        s = s.replace(c, " ")
    s = s.strip() or "[no subject]"
    n = sender.decode("latin-1").strip() or "unknow"
    want.append("|".join([mid.decode(), when, s, n, "1" if int(flags) & 1 else "0", size.decode()]))
if ours != want:
    sys.exit("ours %r\nwant %r" % (ours, want))
)";

class OEScanTest : public OEStoreTest {
protected:
    // The work file is overwritten by each call, so a test can list again under another fault. A
    // failed listing is recorded as a test failure, but the lines are still read.
    QStringList List(qint32 folder, bool agent = false)
    {
        const QString path = env.Path("oemsg");
        EXPECT_TRUE(scan.ListMessages(folder, path, agent));
        return ListLines(path);
    }
    static QStringList Ids(const QStringList& lines)
    {
        QStringList ids;
        for (const QString& line : lines)
            ids << line.section('|', 0, 0);
        return ids;
    }

    C_RJOEScan scan;
    ScanProgressLog progress;
};

TEST_F(OEScanTest, StoreWalkListsMessagesAsPythonReadsTheIndex)
{
    const QString path = env.Path("oemsg");
    ASSERT_TRUE(scan.ListMessages(1, path, false));
    // The script exits with a text when the lists differ, which gives a non-zero exit code and
    // puts both lists on the error output shown below.
    const ProgramResult check = RunPython(kCheckList, {path, Store() + "f1/index.txt"});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();

    const QStringList lines = ListLines(path);
    EXPECT_EQ(Ids(lines), QStringList({"2", "3", "4", "5", "7", "8"})) << "the deleted message 6 is absent";
    // A line reads id|date|subject|sender|attachment|size. Bars and slashes of either kind in a
    // subject become blanks, so splitting at the bars stays reliable.
    EXPECT_EQ(lines[0].section('|', 1, 3), "2006-01-02 10:00:00|a b c|Alice");
    // An empty subject and an empty sender get fixed texts, so these fields are not left blank.
    EXPECT_EQ(lines[2].section('|', 2, 2), "[no subject]");
    EXPECT_EQ(lines[3].section('|', 3, 3), "unknow");
    EXPECT_EQ(lines[4].section('|', 2, 4), "with file|Dan|1");
    // The date lies before 1970, so the conversion must cope with times ahead of the Unix epoch;
    // the subject's byte 0x80 is read as a euro sign.
    EXPECT_EQ(lines[5].section('|', 1, 2), QString::fromUtf8("1965-01-01 12:30:00|\u20acuro"));
    // Listing alone raises the scanner's count, one for each of the six lines.
    EXPECT_EQ(scan.GetCount(), 6u);
}

TEST_F(OEScanTest, StoreFaultsDuringTheWalk)
{
    // The fault gives the second message an invalid sent time, the largest 64-bit value. That
    // message, id 3, is left out and the walk goes on.
    SetFaults({"BadProps@2"});
    RecordingLogger log;
    EXPECT_EQ(Ids(List(1)), QStringList({"2", "4", "5", "7", "8"}));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("-Error-Error parsing OE folder Id 1 : invalid time sent 18446744073709551615")))
        << log.Lines().join('\n').toStdString();

    SetFaults({"GetNextMessage@3"});
    EXPECT_EQ(Ids(List(1)), QStringList({"2", "3"})) << "the lines written before the error stay";
    // An error at the very first message still counts as a listing: List expects true, and the
    // result is empty.
    SetFaults({"GetFirstMessage"});
    EXPECT_TRUE(List(1).isEmpty());

    // These steps come before the first message, so the call answers false and leaves no file,
    // unlike an error during the walk.
    for (const char* fault : {"CoInitialize", "Initialize", "OpenFolder", "GetFolderProperties"}) {
        SCOPED_TRACE(fault);
        SetFaults({fault});
        EXPECT_FALSE(scan.ListMessages(1, env.Path("failed"), false));
        EXPECT_TRUE(log.Has("-Error-Impossible d'etablir la liste des message Outlook Express, Folder ID: 1"));
        EXPECT_FALSE(QFile::exists(env.Path("failed")));
    }
    SetFaults({});
    EXPECT_FALSE(scan.ListMessages(42, env.Path("failed"), false)) << "an unknown folder";
}

// A selected folder that the store cannot list, or lists only in part, is a
// failed entry of the selection; one that the store no longer has is gone.
TEST_F(OEScanTest, AFolderTheStoreDoesNotListWholeIsAFailedEntry)
{
    // The last two faults let ListMessages answer true with lines left out; the scan must report
    // them as failed all the same. "Nope" is not in the store and so is no failure.
    const struct {
        const char* fault;
        const char* folder;
        bool failed;
    } cases[] = {
        {"", "Dossiers locaux/Inbox/", false},
        {"", "Dossiers locaux/Nope/", false},
        {"Initialize", "Dossiers locaux/Inbox/", true},
        {"GetFolderProperties", "Dossiers locaux/Inbox/", true},
        {"GetNextMessage@3", "Dossiers locaux/Inbox/", true},
        {"BadProps@2", "Dossiers locaux/Inbox/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.folder);
        // An empty fault name means that no fault is set.
        SetFaults(*c.fault ? QStringList{c.fault} : QStringList{});
        const QString line = QStringLiteral("1|6|") + c.folder;
        // Inbox alone, as the tree writes it.
        WriteSelection(env.Path("sel"), {line, "-1|6|Dossiers locaux/Inbox/Sub/"});
        C_RJOEScan scanner;
        scanner.Init(env.Path("sel"), false);
        scanner.Scan();
        // A failed entry is reported as the whole selection line with its state, not as code and
        // folder alone.
        EXPECT_EQ(scanner.GetSkippedKeys(), c.failed ? QStringList{line} : QStringList{});
    }
    SetFaults({});
}

TEST_F(OEScanTest, ScanRecordsCountsAndProgress)
{
    WriteSelection(env.Path("sel"), {"1|6|Dossiers locaux/Inbox/", "-1|6|Dossiers locaux/Inbox/Sub/",
                                     "1|6|Dossiers locaux/Carnet d'adresses", "1|6|Dossiers locaux/Configuration",
                                     "1|6|Dossiers locaux/Nope/"});
    scan.SetReceiver(&progress);
    scan.Init(env.Path("sel"), false);
    scan.Scan();

    I_RJDataContainer* records = scan.GetContainer();
    // Six messages of Inbox, the address book and the configuration make eight; Sub is switched
    // off and "Nope" does not exist.
    ASSERT_EQ(records->GetCount(), 8u);
    auto second = records->Get(1);
    // The reference points into the record that "second" owns, so it is valid only as long as that
    // pointer lives.
    const C_RJDataMailInfo& r = static_cast<C_RJDataMail*>(second.get())->Info();
    EXPECT_EQ(second->GetType(), 6);
    EXPECT_EQ(r.folder, "Dossiers locaux/Inbox/");
    EXPECT_EQ(r.folderId, 1);
    EXPECT_EQ(r.messageId, 3);
    EXPECT_EQ(r.subject, "hello");
    EXPECT_EQ(r.sender, "Bob Martin");
    EXPECT_EQ(r.date, "2008-06-03 12:05:09");
    EXPECT_EQ(r.size, QString::number(Message(1, 3)["size"].toInt()));
    auto book = records->Get(6);
    EXPECT_EQ(book->Describe(nullptr), "1|6|$$Address Book/#mailwab6.w$$");
    EXPECT_EQ(static_cast<C_RJDataMail*>(book.get())->Info().size, "2048");
    EXPECT_EQ(records->Get(7)->Describe(nullptr), "1|6|$$Configuration/#mailconf6.w$$");

    EXPECT_EQ(scan.GetCount(), 8u);
    std::vector<quint32> counts;
    for (const auto& report : progress.Of(10012))
        counts.push_back(report.count);
    EXPECT_EQ(counts, (std::vector<quint32>{6, 7, 8})) << "after each entry; none for the unknown folder";
    // Six subjects within a second give one report, for the first of them; the next would be due
    // at the eleventh.
    ASSERT_EQ(progress.Of(10015).size(), 1u);
    EXPECT_EQ(progress.Of(10015)[0].text, "a b c");
    EXPECT_TRUE(QDir(StringFile::TempFolder()).entryList({"oemsg*", "tmpoefl*"}, QDir::Files).isEmpty())
        << "work lists are removed";
}

TEST_F(OEScanTest, CountingModeAndWindowsMailLines)
{
    WriteSelection(env.Path("sel"), {"1|6|Dossiers locaux/Inbox/Sub/", "1|6|Dossiers locaux/Carnet d'adresses",
                                     "1|6|Dossiers locaux/Configuration", "1|5|Dossiers locaux/Inbox/",
                                     "-1|5|Dossiers locaux/Inbox/Sub/"});
    scan.SetReceiver(&progress);
    scan.Init(env.Path("sel"), false);
    scan.ScanWithProgress();
    EXPECT_EQ(scan.GetContainer()->GetCount(), 0u);
    // The selected address book is not counted in this mode, although a full scan records it.
    EXPECT_EQ(scan.GetCount(), 2u) << "the message of Sub and the configuration; the address book adds nothing";
    // The total is the size of the one message; the configuration entry is counted but adds no
    // bytes.
    EXPECT_EQ(scan.GetTotal(), quint64(Message(7, 2)["size"].toInt()));
    EXPECT_TRUE(progress.Of(10015).empty());

    C_RJOEScan windowsMail;
    windowsMail.Init(env.Path("sel"), true);
    windowsMail.Scan();
    // This scanner takes Inbox from the lines of code 5 and ignores those of code 6, so it finds
    // the six messages and neither special entry.
    ASSERT_EQ(windowsMail.GetContainer()->GetCount(), 6u);
    EXPECT_EQ(windowsMail.GetContainer()->Get(0)->GetType(), 6) << "Windows Mail lines give records of code 6";
}

// A ticked line stands for the folders of the store below it down to a
// nearer line, as the tree shows them.
TEST_F(OEScanTest, ATickedLineTakesTheFoldersBelowIt)
{
    // The nearest line at or above a folder decides. An empty path covers the whole store; -1 on
    // Inbox takes Sub out with it, and a line for Sub itself brings it back. Lines of code 5 have
    // no effect on this scanner.
    const struct {
        QStringList lines;
        bool inbox, sub;
    } cases[] = {
        {{"1|6|Dossiers locaux/Inbox/"}, true, true},
        {{"1|6|"}, true, true},
        {{"1|6|", "-1|6|Dossiers locaux/Inbox/"}, false, false},
        {{"1|6|", "-1|6|Dossiers locaux/Inbox/", "1|6|Dossiers locaux/Inbox/Sub/"}, false, true},
        {{"1|5|Dossiers locaux/Inbox/"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.join(" ; ").toStdString());
        WriteSelection(env.Path("sel"), c.lines);
        C_RJOEScan scanner;
        scanner.Init(env.Path("sel"), false);
        EXPECT_EQ(scanner.GetFolders().contains("Dossiers locaux/Inbox/"), c.inbox);
        EXPECT_EQ(scanner.GetFolders().contains("Dossiers locaux/Inbox/Sub/"), c.sub)
            << scanner.GetFolders().join(" ; ").toStdString();
    }
}

TEST_F(OEScanTest, CancelKeepsEarlierRecords)
{
    WriteSelection(env.Path("sel"), {"1|6|Dossiers locaux/Carnet d'adresses", "1|6|Dossiers locaux/Inbox/",
                                     "1|6|Dossiers locaux/Sent/"});
    // The first subject report arrives while Inbox is still being listed, so the cancel falls in
    // the middle of an entry.
    progress.onReport = [this](const ScanProgressLog::Report& r) {
        if (r.id == 10015)
            scan.Cancel(0);
    };
    scan.SetReceiver(&progress);
    scan.Init(env.Path("sel"), false);
    scan.Scan();
    // The messages of an entry cut short give no records, not even the one already listed, and
    // Sent is not begun. The count rises during the listing and therefore stays one ahead of the
    // records.
    ASSERT_EQ(scan.GetContainer()->GetCount(), 1u);
    EXPECT_EQ(scan.GetContainer()->Get(0)->GetName(), "#mailwab6.w$$");
    EXPECT_EQ(scan.GetCount(), 2u) << "the address book and the first message listed before the cancel";
}

} // namespace
