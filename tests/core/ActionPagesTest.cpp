// Preview, size calculation and deletion through their commands, against the
// HTTPS stand-in.
#include "ActionFixture.h"

#include "base/IAppCenter.h"
#include "core/ActionCalculate.h"
#include "core/ActionDelete.h"
#include "core/ActionPreview.h"
#include "core/ActionRequestList.h"
#include "core/ActionRestoreList.h"
#include "core/CoreParts.h"
#include "data/MailScannerFactory.h"
#include "data/StringFile.h"
#include "mail/MailScanners.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/RecordingShell.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Six stored files and one that is not stored are the common ground of these tests: a test fetches
// the listing where it needs one, runs an action to its end with Run() or Launch(), then compares
// what the GUI, the service and the disk received. Requests stay in the service's log and commands
// in the GUI's record until cleared, so a test clears them before the part it wants to measure.
class PagesTest : public ActionTest {
protected:
    // Files f0.txt to f5.txt hold 100 to 600 bytes, one letter repeated, and alternate between
    // compressed and plain storage. skip/big has no listing line: it exists on the disk for the
    // size calculation alone. The base set-up comes first because env and StoreFile() are used
    // here.
    void SetUp() override
    {
        ActionTest::SetUp();
        tree = env.Path("tree/");
        QDir().mkpath(tree + "skip");
        for (int i = 0; i < 6; ++i) {
            const QString path = tree + QStringLiteral("f%1.txt").arg(i);
            WriteAll(path, QByteArray(100 * (i + 1), char('a' + i)));
            lines << StoreFile(path, i % 2 == 0);
        }
        WriteAll(tree + "skip/big", QByteArray(5000, 'x'));
    }
    // The listing as the restore and deletion pages have it.
    void FetchListing(quint32 id)
    {
        // The ASSERT below leaves this helper alone, not the calling test, and the recorded
        // commands are then kept. On success they are cleared, so the caller's checks start from
        // an empty record.
        C_RJActionRequestRestore restore;
        C_RJActionRequestDelete remove;
        // The cast gives both branches the common type C_RJAction&; two sibling classes have none
        // of their own and the conditional would not compile.
        Run(id == CMD_REQUEST_DELETE ? static_cast<C_RJAction&>(remove) : restore, C_RJCommand(id));
        ASSERT_EQ(gui.Texts().last(), QStringLiteral("%1[true]").arg(id));
        gui.Clear();
    }
    // Position in the downloaded listing, which need not be the order of `lines` because the
    // listing request sorts it. The path is field 2 of the line; the first match wins, and ~0u
    // means that no line has this path.
    quint32 ListingIndexOf(const QString& path)
    {
        StringFile listing(DataFolder() + "listvault", false, false);
        for (quint32 i = 0; i < listing.GetCount(); ++i)
            if (listing.Get(i).section('|', 2, 2) == path)
                return i;
        return ~0u;
    }
    // The preview names its entry by number in the fetched listing, so FetchListing() has to run
    // before the index is worked out.
    C_RJCommand Preview(quint32 index)
    {
        C_RJCommand start(CMD_PREVIEW);
        start.AddUInt32(index);
        return start;
    }

    // Ends with a slash; tests that hand it to `find` chop it off.
    QString tree;
    // Listing lines in the order the files were stored: lines[2] belongs to f2.txt. The deletion
    // tests build their choices from them.
    QStringList lines;
    RecordingShell shell;
};

TEST_F(PagesTest, PreviewWritesTheFileWithoutExecuteBitsAndOpensIt)
{
    const QString program = tree + "f1.txt";
    // Mode 0710, set before the file is stored so that the stored item is made from a file with
    // execute bits. The copy that is opened must show 600, without them.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup);
    lines << StoreFile(program, false);
    FetchListing(CMD_REQUEST_RESTORE);
    C_RJActionPreview prototype;
    Run(prototype, Preview(ListingIndexOf(program)));
    // Progress and status commands are left out of the comparison; what matters is that command 29
    // came and no message 14 did.
    EXPECT_EQ(gui.Texts().filter(QRegularExpression("^(14|29)")), QStringList({"29[]"}));
    ASSERT_EQ(shell.opened, QStringList({Tmp() + "f1.txt"}));
    EXPECT_EQ(RunProgram("cmp", {program, shell.opened[0]}).exitCode, 0);
    EXPECT_EQ(RunProgram("stat", {"-c", "%a", shell.opened[0]}).out.trimmed(), QByteArray("600"));
}

TEST_F(PagesTest, PreviewPastTheEndOrFailing)
{
    FetchListing(CMD_REQUEST_RESTORE);
    C_RJActionPreview prototype;
    // Index 9 in a listing of 6 entries: the page still gets its closing command 29, without a
    // message.
    Run(prototype, Preview(lines.size() + 3));
    EXPECT_EQ(gui.Texts(), QStringList({"29[]"}));
    // Fetching the listing takes two requests, the script command and the download of the list, so
    // a count still at 2 shows that the preview sent none.
    EXPECT_EQ(service().log().Count(), 2u);   // the listing request only

    gui.Clear();
    // One fault is enough to make the preview fail: a second try would have met no fault and
    // succeeded. A restore, in contrast, tries a download three times.
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/download.cgi", 1});
    Run(prototype, Preview(0));
    // Here 29 is the field of message 14, not the command 29 that ends a successful preview.
    EXPECT_EQ(gui.Texts().filter(QRegularExpression("^(14|29)")), QStringList({"14[29]"}));
    EXPECT_TRUE(shell.opened.isEmpty());
}

// The count equals find's over the same selection, excluded folder pruned.
TEST_F(PagesTest, CalculateCountsWhatFindCounts)
{
    // Describes a single ext4 mount at the test's own folder, in the format of /proc/mounts, for
    // as long as `mounts` lives. The final slash is chopped because mount points are written
    // without one.
    ScopedMountsText mounts(QStringLiteral("/dev/src %1 ext4 rw 0 0\n").arg(env.Path("").chopped(1)).toUtf8());
    const QString selection = Tmp() + "calculate.txt";
    // After the four header bytes comes one selection a line; the leading '-' marks the folder to
    // leave out.
    WriteAll(selection, QByteArray("RJ\x01\x01") + ("0|0|" + tree + "\n-0|0|" + tree + "skip/\n").toUtf8());
    // The expected answer is 100+200+...+600 = 2100 bytes in 6 files, "23*[2100,6,0]". Had skip/
    // been walked, big would make it 7100 bytes in 7 files.
    C_RJActionCalculate prototype;
    C_RJCommand start(CMD_CALCULATE);
    start.AddQString(selection);
    Run(prototype, start);
    // The tree is passed without its final slash: with it, the pattern "$1/skip" would hold a
    // double slash, match nothing, and the excluded folder would be counted. The second "sh" fills
    // $0, so the tree is $1.
    const ProgramResult find = RunProgram(
        "sh", {"-c", "find \"$1\" -path \"$1/skip\" -prune -o -type f -printf '%s\\n' | awk '{s+=$1;n++} END {print s\",\"n}'",
               "sh", tree.chopped(1)});
    const QStringList texts = gui.Texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), "23*[" + QString::fromUtf8(find.out.trimmed()) + ",0]");
    // Running totals carry no answer flag; exactly one command, the last, may have it.
    EXPECT_EQ(texts.filter("*").size(), 1);

    gui.Clear();
    start.Init(CMD_CALCULATE);
    start.AddQString(Tmp() + "missing.txt");
    Run(prototype, start);
    EXPECT_EQ(gui.Texts().last(), "23*[0,0,0]");
    // Both sizes being equal means that no command sent for the missing selection carried anything
    // but zeros, running totals included.
    EXPECT_EQ(gui.Texts().filter("[0,0,0]").size(), gui.Texts().size());
}

// Mail lines are counted by the mail clients' scanners once they are
// installed; each kind's totals are the latest reported, so the second
// Outlook Express scanner's (Windows Mail) replace the first's.
TEST_F(PagesTest, CalculateCountsMailAsItsLastScannerReported)
{
    ScopedMountsText mounts(QStringLiteral("/dev/src %1 ext4 rw 0 0\n").arg(env.Path("").chopped(1)).toUtf8());
    const QString selection = Tmp() + "calculate.txt";
    // f0.txt gives the 100 bytes and 1 file that stay the same in both runs; the two mail lines
    // can only change the third total.
    WriteAll(selection, QByteArray("RJ\x01\x01") + ("0|0|" + tree + "f0.txt\n").toUtf8()
                            + "1|6|Outlook Express/Configuration\n1|5|Windows Mail/Configuration\n");
    C_RJActionCalculate prototype;
    C_RJCommand start(CMD_CALCULATE);
    start.AddQString(selection);
    Run(prototype, start);
    // Without a factory the mail lines add nothing and do not make the calculation fail.
    EXPECT_EQ(gui.Texts().last(), "23*[100,1,0]");

    InstallMailScannerFactory();
    gui.Clear();
    Run(prototype, start);
    // The factory is global, so it is taken away before the check and cannot reach the tests that
    // run later in this process.
    SetMailScannerFactory(nullptr);
    EXPECT_EQ(gui.Texts().last(), "23*[100,1,1]") << gui.Texts().join(' ').toStdString();
}

TEST_F(PagesTest, CalculateStopsOnCancel)
{
    ScopedMountsText mounts(QStringLiteral("/dev/src %1 ext4 rw 0 0\n").arg(env.Path("").chopped(1)).toUtf8());
    // One hundred one-byte files in each of 40 folders, enough that a walk stopped at its first
    // totals is far from the end.
    const int files = 4000;
    for (int i = 0; i < files; ++i) {
        const QString folder = tree + QStringLiteral("many/%1/").arg(i % 40);
        QDir().mkpath(folder);
        WriteAll(folder + QString::number(i), "x");
    }
    const QString selection = Tmp() + "calculate.txt";
    WriteAll(selection, QByteArray("RJ\x01\x01") + ("0|0|" + tree + "\n").toUtf8());
    C_RJActionCalculate prototype;
    C_RJCommand start(CMD_CALCULATE);
    start.AddQString(selection);
    // Cancelled while the walk sends its first running totals.
    gui.HoldNext();
    // The hold is set before the launch, otherwise the first totals could pass before the test is
    // ready.
    auto action = Launch(prototype, start);
    // The result is kept and asserted only after Cancel() and Release(): leaving the test here
    // would abandon an action whose sender may still be blocked in SendCommand().
    const bool held = gui.WaitHeld(20000);
    // Cancelling before the release ensures that the walk finds the cancel already made when its
    // sender returns.
    action->Cancel(0);
    gui.Release();
    ASSERT_TRUE(held);
    ASSERT_TRUE(action->wait(QDeadlineTimer(20000)));
    const QString last = gui.Texts().last();
    ASSERT_TRUE(last.startsWith("23*[")) << last.toStdString();
    // Field 1 of "23*[bytes,files,mail]" is the file count. The whole tree has 4007 files, so a
    // count below 4000 proves that the walk ended early.
    EXPECT_LT(last.section(',', 1, 1).toInt(), files);
}

TEST_F(PagesTest, DeleteSendsAJobAndAJournal)
{
    FetchListing(CMD_REQUEST_DELETE);
    EXPECT_TRUE(ScriptBodies().value(0).startsWith("commande=DELETE_GETLIST&"));
    const QString choice = DataFolder() + "todelete";
    RecordingLogger log(2);
    // The malformed line sits between good ones to show that it is logged and skipped while the
    // entries after it are still deleted.
    WriteChoiceList(choice, {lines[0], "not a listing line\n", lines[2], lines[3]});
    // Drops the listing's requests, so that the first script body below is DELETE_START.
    service().log().Clear();
    C_RJActionDelete prototype;
    C_RJCommand start(CMD_DELETE);
    start.AddQString(choice);
    Run(prototype, start);

    EXPECT_EQ(gui.Texts(), QStringList({"18[17]", "18[18]"}));
    EXPECT_TRUE(log.Has("-Error-Erreur format de not a listing line"));
    // The action consumes the choice list: the file and its index are both gone afterwards.
    EXPECT_FALSE(QFile::exists(choice));
    EXPECT_FALSE(QFile::exists(choice + ".idx"));
    const QStringList bodies = ScriptBodies();
    EXPECT_TRUE(bodies.first().startsWith("commande=DELETE_START&"));
    EXPECT_TRUE(bodies.last().startsWith("commande=DELETE_END&action="));

    const QStringList jobs = QDir(AccountFolder() + "incoming").entryList({"jobdelete.txt-*.gz"});
    ASSERT_EQ(jobs.size(), 1);
    const ProgramResult job = RunProgram(
        "sh", {"-c", "gzip -dc \"$1\" | iconv -f ISO-8859-1 -t UTF-8", "sh", AccountFolder() + "incoming/" + jobs[0]});
    // The job is a gzip of Latin-1 text holding field 3 of each chosen line, one a line and in
    // list order, with a final line feed. The malformed line leaves no trace in it.
    QStringList references;
    for (int i : {0, 2, 3})
        references << lines[i].section('|', 3, 3);
    EXPECT_EQ(QString::fromUtf8(job.out), references.join('\n') + '\n');

    const QStringList journals = QDir(AccountFolder() + "journals").entryList({"jnl.*.jnl"});
    ASSERT_EQ(journals.size(), 1);
    QStringList keys;
    const QString journal = QString::fromUtf8(ReadAll(AccountFolder() + "journals/" + journals[0]));
    for (const QString& line : journal.split('\n', Qt::SkipEmptyParts))
        keys << line.section('|', 0, 0);
    // One "4" line for each of the three entries sent; the skipped line is not journalled.
    EXPECT_EQ(keys, QStringList({"HEURE_DEBUT", "4", "4", "4", "HEURE_FIN", "DUREE", "CODE", "RESULTAT", "DATE"}));
    EXPECT_TRUE(journal.contains("\nCODE|50\nRESULTAT|JNL_PROCESSING\n"));
    EXPECT_TRUE(journal.contains("\n4|0|0|" + tree + "f0.txt\n"));

    // The next listing no longer holds them.
    gui.Clear();
    FetchListing(CMD_REQUEST_DELETE);
    StringFile listing(DataFolder() + "listvault", false, false);
    // Six stored less three deleted leaves three.
    EXPECT_EQ(listing.GetCount(), quint32(lines.size() - 3));
    for (quint32 i = 0; i < listing.GetCount(); ++i)
        EXPECT_FALSE(references.contains(listing.Get(i).section('|', 3, 3)));
}

// A job the service did not take: the journal names the entries as failures
// and ends as a failed deletion, the GUI is told, and the entries stay stored.
TEST_F(PagesTest, DeleteJobNotTakenIsAFailedDeletion)
{
    // The fault covers one upload, which is the job's. The journal goes up through the same script
    // afterwards and must get through, since the test reads it on the service's side.
    const struct {
        const char* name;
        svc::Fault fault;
    } cases[] = {
        {"500", {svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1}},
        {"redirected", {svc::Fault::Kind::Status, "/cgi/uploadv4.cgi", 1, 302}},
    };
    const QString choice = DataFolder() + "todelete";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchListing(CMD_REQUEST_DELETE);
        WriteChoiceList(choice, {lines[0], lines[2]});
        // Removes the previous case's journal, so that the single one asserted below belongs to
        // this case.
        QDir(AccountFolder() + "journals").removeRecursively();
        service().faults().Add(c.fault);
        C_RJActionDelete prototype;
        C_RJCommand start(CMD_DELETE);
        start.AddQString(choice);
        Run(prototype, start);

        EXPECT_EQ(gui.Texts(), QStringList({"18[17]", "18[18]", "14[44]"}));
        const QStringList journals = QDir(AccountFolder() + "journals").entryList({"jnl.*.jnl"});
        ASSERT_EQ(journals.size(), 1);
        const QString journal = QString::fromUtf8(ReadAll(AccountFolder() + "journals/" + journals[0]));
        QStringList keys;
        for (const QString& line : journal.split('\n', Qt::SkipEmptyParts))
            keys << line.section('|', 0, 0);
        EXPECT_EQ(keys, QStringList({"HEURE_DEBUT", "7", "7", "HEURE_FIN", "DUREE", "CODE", "RESULTAT", "DATE"}));
        EXPECT_TRUE(journal.contains("\n7|0|0|" + tree + "f0.txt\n")) << journal.toStdString();
        // The code is 50 as for a deletion that was accepted; the result text and the "7" keys are
        // what tell the failure.
        EXPECT_TRUE(journal.contains("\nCODE|50\nRESULTAT|JNL_DELETE_FAILED\n")) << journal.toStdString();
        // The copy the history reads says the same.
        EXPECT_EQ(ReadAll(GetAppCenter()->GetLogsPath() + journals[0]), journal.toUtf8());

        gui.Clear();
        FetchListing(CMD_REQUEST_DELETE);
        EXPECT_NE(ListingIndexOf(tree + "f0.txt"), ~0u);
        EXPECT_NE(ListingIndexOf(tree + "f2.txt"), ~0u);
    }
}

// The service took the job but its reply was cut: a fresh listing tells what
// was deleted; without one the result is told as unknown, never as not sent.
TEST_F(PagesTest, DeleteWhoseReplyIsLostIsCheckedAgainstAFreshListing)
{
    const svc::Fault cutReply{svc::Fault::Kind::Cut, "/cgi/uploadv4.cgi", 1, 200, 0, 0, svc::Fault::Side::Reply};
    // In the first case both chosen entries are missing from the fresh listing, hence the 2 in the
    // message. In the second the listing itself fails, so no count can be given.
    const struct {
        const char* name;
        std::vector<svc::Fault> faults;
        const char* told;
    } cases[] = {
        {"listing read", {cutReply}, "14[46,2,0]"},
        {"no listing", {cutReply, {svc::Fault::Kind::Status, "/cgi/getlist.cgi", 1}}, "14[47]"},
    };
    const QString choice = DataFolder() + "todelete";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchListing(CMD_REQUEST_DELETE);
        // Taken anew for each case, because `lines` is rebuilt at the end of the loop.
        const QString first = lines[0].section('|', 3, 3);
        const QString second = lines[2].section('|', 3, 3);
        WriteChoiceList(choice, {lines[0], lines[2]});
        QDir(AccountFolder() + "journals").removeRecursively();
        // Added after FetchListing(), which would otherwise use up the fault meant for the listing
        // that checks the result.
        for (const svc::Fault& fault : c.faults)
            service().faults().Add(fault);
        gui.Clear();
        C_RJActionDelete prototype;
        C_RJCommand start(CMD_DELETE);
        start.AddQString(choice);
        Run(prototype, start);

        // No fault is left over, which shows that the job was uploaded and, in the second case,
        // that the check did ask for a listing.
        EXPECT_TRUE(service().faults().Empty());
        EXPECT_EQ(gui.Texts(), QStringList({"18[17]", "18[18]", c.told}));
        const QStringList journals = QDir(AccountFolder() + "journals").entryList({"jnl.*.jnl"});
        ASSERT_EQ(journals.size(), 1);
        const QString journal = QString::fromUtf8(ReadAll(AccountFolder() + "journals/" + journals[0]));
        // Just the beginning of the path is compared: the chosen files differ from one case to the
        // next.
        EXPECT_TRUE(journal.contains("\n4|0|0|" + tree)) << journal.toStdString();
        EXPECT_TRUE(journal.contains("\nCODE|50\nRESULTAT|JNL_PROCESSING\n")) << journal.toStdString();
        EXPECT_FALSE(QFile::exists(Tmp() + "listvault-check"));

        gui.Clear();
        FetchListing(CMD_REQUEST_DELETE);
        StringFile listing(DataFolder() + "listvault", false, false);
        for (quint32 i = 0; i < listing.GetCount(); ++i) {
            const QString stored = listing.Get(i).section('|', 3, 3);
            EXPECT_NE(stored, first);
            EXPECT_NE(stored, second);
        }
        // The next case has to choose entries that are still stored. After f0 and f2 are deleted,
        // f1, f3, f4 and f5 remain, so lines[0] and lines[2] then mean f1 and f4.
        lines.clear();
        for (quint32 i = 0; i < listing.GetCount(); ++i)
            lines << listing.Get(i);
        service().faults().Clear();
    }
}

TEST_F(PagesTest, DeleteRefusalsAndPassword)
{
    // A refused start writes nothing; the deletion ends told as not sent.
    const QString choice = DataFolder() + "todelete";
    WriteChoiceList(choice, {lines[0]});
    service().script().ErrorCode("DELETE_START", 5, 1);
    C_RJActionDelete remove;
    C_RJCommand start(CMD_DELETE);
    start.AddQString(choice);
    Run(remove, start);
    // "18[17]" is missing: the run goes straight from the refused start to its closing step.
    EXPECT_EQ(gui.Texts(), QStringList({"18[18]", "14[44]"}));
    gui.Clear();
    EXPECT_FALSE(QFile::exists(Tmp() + "journal"));
    // A single request, the refused start itself: no job, no journal and no DELETE_END follow it.
    EXPECT_EQ(RequestPaths(), QStringList({"/cgi/gonogo.cgi"}));

    // Two fields: false without a request.
    service().log().Clear();
    C_RJActionRequestDelete request;
    C_RJCommand two(CMD_REQUEST_DELETE);
    two.AddQString("a");
    two.AddQString("b");
    Run(request, two);
    EXPECT_EQ(gui.Texts(), QStringList({"5[false]"}));
    EXPECT_EQ(service().log().Count(), 0u);

    // The password is encoded on the wire and masked in the log.
    gui.Clear();
    svc::Account account = *svc::ReadAccount(ServiceDir(), "TEST0001");
    // Both special characters would be damaged in an unencoded form body: '&' would end the value
    // and '+' would be read as a space. Encoded, "p&w+" becomes "p%26w%2B".
    account.values["delete_pass"] = "p&w+";
    ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
    C_RJCommand withPassword(CMD_REQUEST_DELETE);
    withPassword.AddQString("p&w+");
    Run(request, withPassword);
    EXPECT_EQ(gui.Texts(), QStringList({"15[11]", "5[true]"}));
    // With a password the request is DELETE_REQUEST_GO, where the one without a field is
    // DELETE_GETLIST.
    EXPECT_TRUE(ScriptBodies().last().startsWith("commande=DELETE_REQUEST_GO&delete_pass=p%26w%2B&"));
    const QByteArray log = ReadAll(env.Home() + "Log/Core.log");
    EXPECT_TRUE(log.contains("delete_pass=***"));
    EXPECT_FALSE(log.contains("p%26w%2B"));
}

TEST(CoreParts, RestorePagesActionsAreRegistered)
{
    C_RJCoreParts parts;
    // The pointer argument is null and serves only to carry the expected class to dynamic_cast. A
    // command that yields no prototype fails as well, since casting a null pointer gives null, and
    // the id is printed.
    const auto check = [&](quint32 id, auto* type) {
        std::unique_ptr<I_RJAction> prototype(parts.NewPrototype(id));
        EXPECT_NE(dynamic_cast<decltype(type)>(prototype.get()), nullptr) << id;
    };
    check(CMD_REQUEST_RESTORE, static_cast<C_RJActionRequestRestore*>(nullptr));
    check(CMD_RESTORE_LIST, static_cast<C_RJActionRestoreList*>(nullptr));
    check(CMD_REQUEST_DELETE, static_cast<C_RJActionRequestDelete*>(nullptr));
    check(CMD_DELETE, static_cast<C_RJActionDelete*>(nullptr));
    check(CMD_CALCULATE, static_cast<C_RJActionCalculate*>(nullptr));
    check(CMD_PREVIEW, static_cast<C_RJActionPreview*>(nullptr));
}

} // namespace
