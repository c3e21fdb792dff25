#include "mail/DataMail.h"
#include "mail/DataMailContainer.h"
#include "mail/MailScanners.h"
#include "mail/OutlookAccess.h"

#include "app/CentreFixture.h"
#include "MailTestUtil.h"
#include "base/Shortcuts.h"
#include "data/StringFile.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// Outlook as the library shows it: message lists written in its format
// (UTF-8, CR LF) for the folders it knows, and a contacts package.
class TestOutlook : public I_RJOutlookAccess {
public:
    // The access pointer is global to the program, so one TestOutlook can be in place at a time.
    // The destructor clears it so that nothing calls a destroyed object in the next test.
    TestOutlook() { SetOutlookAccess(this); }
    ~TestOutlook() override { SetOutlookAccess(nullptr); }

    bool GetFolderList(const QString&) override { return false; }
    bool GetMessageList(const QString& folder, const QString& listFile) override
    {
        // Noted before the folder is looked up, so that a refused request appears in listCalls as
        // well.
        listCalls.append({folder, listFile});
        if (!folders.contains(folder))
            return false;
        // The last line ends in CR LF like the others, so a reader that strips LF alone would
        // leave a CR in the size field.
        WriteAll(listFile, folders[folder].join("\r\n").toUtf8() + "\r\n");
        return true;
    }
    bool SaveMessage(const QString&, qint64, const QString&) override { return false; }
    bool RestoreMessage(const QString&, const QString&) override { return false; }
    int SaveContacts(const QString& package) override
    {
        savedContacts.append(package);
        // A package is written only for a positive result. Its 321 bytes are what the address
        // book's record must later show as its size.
        if (contactsSaved > 0)
            WriteAll(package, QByteArray(321, 'c'));
        return contactsSaved;
    }
    bool RestoreContacts(const QString&) override { return false; }
    E_Contacts CompareContacts() override
    {
        ++contactChecks;
        return contacts;
    }

    QMap<QString, QStringList> folders;
    QList<QPair<QString, QString>> listCalls;
    QStringList savedContacts;
    E_Contacts contacts = E_Contacts::Changed;
    int contactsSaved = 2;
    int contactChecks = 0;
};

// 45 messages, then a line too short to be one.
QStringList InboxLines()
{
    QStringList lines;
    for (int k = 0; k < 45; ++k)
        lines << QStringLiteral("%1|03/06/2008 14:%2|Subject %1|sender%1@example.org|%3|%4")
                     .arg(k + 1)
                     .arg(k, 2, 10, QLatin1Char('0'))
                     .arg(k % 2)
                     .arg(100 + k);
    // Replaces message 8 but keeps its size of 107, so the total is unchanged. The tab and the
    // backslash are there because the scan must turn them into a space and a '/' in the record.
    lines[7] = QStringLiteral("8|03/06/2008 14:07|caf\u00e9\tsoir|dom\\user|1|107");
    lines << QStringLiteral("short|line");
    return lines;
}

// Sum of the sizes 100 to 144: 4500 + 990 = 5490. The short last line has no size and adds
// nothing.
constexpr quint64 kInboxTotal = 45 * 100 + 44 * 45 / 2;

class OutlookScanTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        center = StartTestCentre();
        // The message lists go into this folder, so it must exist before a scan starts.
        ASSERT_TRUE(QDir().mkpath(StringFile::TempFolder()));
        outlook.folders["/Personal/Inbox"] = InboxLines();
        WriteSelection(selection, {"1|7|Personal/Inbox", "1|7|Carnet d'adresses", "1|7|Configuration",
                                   "1|7|Personal/Missing"});
    }
    void TearDown() override { center.reset(); }

    QStringList WorkLists() const
    {
        // Finds the lists that scans have left behind; it must be empty once a scan has ended,
        // whether it ran through, was cancelled or had no library.
        return QDir(StringFile::TempFolder()).entryList({"outmsg*"}, QDir::Files);
    }

    std::unique_ptr<C_RJAppCenter> center;
    TestOutlook outlook;
    ScanProgressLog progress;
    QString selection = env.Path("dossiers.txt");
};

} // namespace

TEST_F(OutlookScanTest, RecordsCountsAndProgress)
{
    C_RJOutlookScan scan;
    scan.SetReceiver(&progress);
    scan.Init(selection);
    scan.Scan();

    I_RJDataContainer* records = scan.GetContainer();
    // The short line gives no record, so the address book comes straight after the 45 messages, at
    // index 45.
    ASSERT_EQ(records->GetCount(), 46u);   // 45 messages and the address book
    auto first = records->Get(0);
    const C_RJDataMailInfo& r = static_cast<C_RJDataMail*>(first.get())->Info();
    EXPECT_EQ(first->GetType(), 7);
    EXPECT_EQ(r.folder, "/Personal/Inbox");
    EXPECT_EQ(r.messageId, 1);
    EXPECT_EQ(r.date, "03/06/2008 14:00");
    EXPECT_EQ(r.subject, "Subject 1");
    EXPECT_EQ(r.sender, "sender1@example.org");
    EXPECT_EQ(r.size, "100") << "the line end is not part of the size";
    EXPECT_EQ(r.attachment, 0);
    EXPECT_EQ(r.folderId, 0);
    auto eighth = records->Get(7);
    EXPECT_EQ(static_cast<C_RJDataMail*>(eighth.get())->Info().subject, QString::fromUtf8("caf\u00e9 soir"));
    EXPECT_EQ(static_cast<C_RJDataMail*>(eighth.get())->Info().sender, "dom/user");
    EXPECT_EQ(static_cast<C_RJDataMail*>(eighth.get())->Info().attachment, 1);

    auto book = records->Get(45);
    const C_RJDataMailInfo& b = static_cast<C_RJDataMail*>(book.get())->Info();
    EXPECT_EQ(book->Describe(nullptr), "1|7|/$$Address Book/#mailwab7.w$$");
    EXPECT_EQ(b.size, "321");
    EXPECT_EQ(outlook.savedContacts, QStringList({GetUserDataPath() + "#mailwab7.w$$"}));

    // Every listed line counts, the short one too; the address book counts one.
    EXPECT_EQ(scan.GetCount(), 47u);
    EXPECT_EQ(scan.GetTotal(), kInboxTotal);

    // A message is reported by its subject at the first and then at each twentieth one after it:
    // 1, 21, 41.
    std::vector<QString> subjects;
    for (const auto& report : progress.Of(10015))
        subjects.push_back(report.text);
    EXPECT_EQ(subjects, (std::vector<QString>{"Subject 1", "Subject 21", "Subject 41"}));
    // The first total comes at 45 messages plus the short line, 46; the address book then makes it
    // 47.
    const auto totals = progress.Of(10012);
    ASSERT_EQ(totals.size(), 2u) << "after the folder and after the address book; none for the missing folder";
    EXPECT_EQ(totals[0].count, 46u);
    EXPECT_EQ(totals[0].total, kInboxTotal);
    EXPECT_EQ(totals[1].count, 47u);

    // Two list requests for four selection entries: the address book and the configuration entry
    // ask for no message list.
    ASSERT_EQ(outlook.listCalls.size(), 2);
    EXPECT_EQ(outlook.listCalls[0].first, "/Personal/Inbox");
    EXPECT_TRUE(outlook.listCalls[0].second.startsWith(StringFile::TempFolder() + "outmsg"));
    EXPECT_TRUE(WorkLists().isEmpty()) << WorkLists().join(' ').toStdString();
}

TEST_F(OutlookScanTest, CountingModeCountsWithoutRecords)
{
    C_RJOutlookScan scan;
    scan.SetReceiver(&progress);
    scan.Init(selection);
    scan.ScanWithProgress();
    EXPECT_EQ(scan.GetContainer()->GetCount(), 0u);
    // 45 messages and the short line. Scan() on the same selection gives 47.
    EXPECT_EQ(scan.GetCount(), 46u) << "the address book is not counted";
    EXPECT_EQ(scan.GetTotal(), kInboxTotal);
    EXPECT_EQ(outlook.contactChecks, 0);
    EXPECT_TRUE(progress.Of(10015).empty());
    std::vector<quint32> counts;
    // Here the running count is what gets reported, at the same step of twenty, with a last report
    // for the end of the folder at 46.
    for (const auto& report : progress.Of(10012))
        counts.push_back(report.count);
    EXPECT_EQ(counts, (std::vector<quint32>{1, 21, 41, 46}));
}

// The address book entry counts whatever the contacts gave: a record for
// contacts saved, nothing when they are unchanged or the folder is empty, a
// failed entry when they cannot be read or saved.
TEST_F(OutlookScanTest, TheContactsGiveARecordNothingOrAFailedEntry)
{
    using E = I_RJOutlookAccess::E_Contacts;
    // The count in "saved" matters only when the contacts are changed. "unchanged" and
    // "unreachable" keep it at 2 to show that no save is tried, since one would succeed and give a
    // record.
    const struct {
        const char* name;
        E contacts;
        int saved;
        bool saveCalled, recorded, failed;
    } cases[] = {
        {"changed and saved", E::Changed, 2, true, true, false},
        {"unchanged", E::Unchanged, 2, false, false, false},
        {"an empty folder", E::Changed, 0, true, false, false},
        {"a failed save", E::Changed, -1, true, false, true},
        {"unreachable", E::Unreachable, 2, false, false, true},
    };
    // Leaves the address book as the one entry, so the counts below come from it alone.
    WriteSelection(selection, {"1|7|Carnet d'adresses"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outlook.contacts = c.contacts;
        outlook.contactsSaved = c.saved;
        outlook.savedContacts.clear();
        ScanProgressLog reports;
        C_RJOutlookScan scan;
        scan.SetReceiver(&reports);
        scan.Init(selection);
        scan.Scan();
        EXPECT_EQ(!outlook.savedContacts.isEmpty(), c.saveCalled);
        EXPECT_EQ(scan.GetContainer()->GetCount(), c.recorded ? 1u : 0u);
        // A failed entry is kept as its selection line, word for word.
        EXPECT_EQ(scan.GetSkippedKeys(), c.failed ? QStringList({"1|7|Carnet d'adresses"}) : QStringList());
        EXPECT_EQ(scan.GetCount(), 1u);
        ASSERT_EQ(reports.Of(10012).size(), 1u);
        EXPECT_EQ(reports.Of(10012)[0].count, 1u);
    }
}

// Each scan makes two requests, the inbox and then the missing folder, so calls 0 and 2 are the
// two inbox lists. Sharing a file name would let one scan overwrite or remove the list the other
// is reading.
TEST_F(OutlookScanTest, TwoScansListIntoTheirOwnFiles)
{
    C_RJOutlookScan backup, count;
    backup.Init(selection);
    count.Init(selection);
    backup.Scan();
    count.ScanWithProgress();
    ASSERT_EQ(outlook.listCalls.size(), 4);
    EXPECT_NE(outlook.listCalls[0].second, outlook.listCalls[2].second);
}

TEST_F(OutlookScanTest, WithoutTheLibraryNothingIsListed)
{
    SetOutlookAccess(nullptr);
    RecordingLogger log;
    C_RJOutlookScan scan;
    scan.SetReceiver(&progress);
    scan.Init(selection);
    scan.Scan();
    EXPECT_EQ(scan.GetContainer()->GetCount(), 0u);
    EXPECT_TRUE(log.Has("-Error-Impossible de charger RJOutlook.dll"));
    EXPECT_TRUE(log.Has("-Error-Impossible d'etablir la liste des message du dossier Outlook /Personal/Inbox"));
    EXPECT_EQ(scan.GetCount(), 1u) << "the address book entry still counts";
    EXPECT_TRUE(WorkLists().isEmpty());
}

// A folder that the library cannot list, or lists with a line that describes
// no message, is a failed entry: not all its messages are in the records.
TEST_F(OutlookScanTest, AFolderNotListedWholeIsAFailedEntry)
{
    // The first 45 lines without the short one, so this folder is listed whole and must not be
    // among the failed entries.
    outlook.folders["/Personal/Whole"] = InboxLines().mid(0, 45);
    WriteSelection(selection, {"1|7|Personal/Inbox", "1|7|Personal/Whole", "1|7|Personal/Missing"});
    C_RJOutlookScan scan;
    scan.Init(selection);
    scan.Scan();
    // The 45 messages of the inbox are kept although its entry counts as failed: 45 + 45 = 90.
    EXPECT_EQ(scan.GetContainer()->GetCount(), 90u);
    EXPECT_EQ(scan.GetSkippedKeys(), QStringList({"1|7|Personal/Inbox", "1|7|Personal/Missing"}));
}

TEST_F(OutlookScanTest, CancelKeepsTheRecordsAdded)
{
    C_RJOutlookScan scan;
    scan.SetReceiver(&progress);
    // Cancels from inside the scan, at the second subject report. The message being reported is
    // still recorded, hence 21 records and not 20, and the address book further down the selection
    // is not reached.
    progress.onReport = [&](const ScanProgressLog::Report& r) {
        if (r.id == 10015 && r.text == "Subject 21")
            scan.Cancel(1);
    };
    scan.Init(selection);
    scan.Scan();
    EXPECT_EQ(scan.GetContainer()->GetCount(), 21u);
    EXPECT_TRUE(outlook.savedContacts.isEmpty()) << "no entry after the cancel";
    EXPECT_TRUE(WorkLists().isEmpty());
}
