/*
 * Checks what the mail scanners take from one selection file and what their scans then report. The
 * tests write lines of the form state|code|path, let AllScanners initialise five scanner objects
 * from that same file, and compare names, folders and log entries. Code 6 goes to the first
 * C_RJOEScan, 5 to the second, 7 to Outlook, 8 to Thunderbird and 9 to Eudora. Later tests set a
 * ScanProgressLog as receiver before scanning, and the last one drives the subject reports
 * directly under a fake clock.
 */
#include "mail/MailScanners.h"

#include "MailTestUtil.h"
#include "data/Data.h"
#include "support/FakeClock.h"
#include "support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

// Names and folders that each scanner takes from one selection.
struct Taken {
    QStringList names, folders;
    bool operator==(const Taken& o) const { return names == o.names && folders == o.folders; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Taken;
// a failed comparison then shows both lists as text.
void PrintTo(const Taken& t, std::ostream* os)
{
    *os << "names [" << t.names.join(", ").toStdString() << "] folders [" << t.folders.join(", ").toStdString()
        << "]";
}

template <typename Scanner>
Taken Of(const Scanner& s)
{
    return {s.GetNames(), s.GetFolders()};
}

// Initialises the scanners in a fixed order from one path. MissingFileLogsTheReadersLine relies on
// that order, since it expects the Eudora entry last.
struct AllScanners {
    explicit AllScanners(const QString& path)
    {
        // The flag separates two objects of one class: false takes the lines of code 6, true those
        // of code 5.
        oe.Init(path, false);
        windowsMail.Init(path, true);
        outlook.Init(path);
        thunderbird.Init(path);
        eudora.Init(path);
    }
    C_RJOEScan oe, windowsMail;
    C_RJOutlookScan outlook;
    C_RJThunderbirdScan thunderbird;
    C_RJEudoraScan eudora;
};

class MailScanInitTest : public TempEnvTest {
protected:
    // This is just a path until a test writes to it; env belongs to the base class and so exists
    // before this initialiser runs.
    QString selection = env.Path("dossiers.txt");
};

} // namespace

TEST_F(MailScanInitTest, EachScannerTakesItsOwnLines)
{
    WriteSelection(selection, {
        "0|0|/home/u/Documents/",
        "1|6|Outlook Express/Inbox/Perso",
        "-1|6|Outlook Express/Sent",
        "1|6|Misc",
        "1|5|Windows Mail/Inbox",
        "1|7|Dossiers personnels/Inbox",
        "1|7|Carnet d'adresses",
        "1|8|",
        "1|8|Thunderbird/",
        "1|8|Local Folders/Inbox/Archives",
        "1|9|",
        "1|9|In/",
        "1|9|Eudora/Trash",
        "1|9|Carnet d'adresses",
        "2|6|Outlook Express/Other",
    });
    AllScanners s(selection);
    // The first segment is cut from the name but kept in the folder. "Misc" has no slash, so it
    // serves as both parts and becomes "Misc/Misc". The lines with state -1 and 2 give nothing.
    EXPECT_EQ(Of(s.oe), (Taken{{"Inbox/Perso", "Misc"}, {"Outlook Express/Inbox/Perso", "Misc/Misc"}}));
    // The second Outlook Express scanner takes the Windows Mail lines only.
    EXPECT_EQ(Of(s.windowsMail), (Taken{{"Inbox"}, {"Windows Mail/Inbox"}}));
    // Outlook cuts no first segment: the whole path is the name, and the folder is the same path
    // behind a slash.
    EXPECT_EQ(Of(s.outlook), (Taken{{"Dossiers personnels/Inbox", "Carnet d'adresses"},
                                    {"/Dossiers personnels/Inbox", "/Carnet d'adresses"}}));
    // The empty path and "Thunderbird/" name nothing below the root, so just the third line of
    // code 8 is left.
    EXPECT_EQ(Of(s.thunderbird), (Taken{{"Inbox/Archives"}, {"Local Folders/Inbox/Archives"}}));
    // Unlike Thunderbird, Eudora keeps a line that ends at its first slash: "In/" gives an entry
    // with an empty name. The empty path is still dropped.
    EXPECT_EQ(Of(s.eudora), (Taken{{"", "Trash", "Carnet d'adresses"},
                                   {"In/", "Eudora/Trash", "Carnet d'adresses/Carnet d'adresses"}}));
}

TEST_F(MailScanInitTest, FileOnlySelectionGivesNothingAndSendsNothing)
{
    // Both lines have a code that none of the scanners takes, so the scans below run with nothing
    // selected.
    WriteSelection(selection, {"0|0|/home/u/Documents/", "0|4|Letters/"});
    AllScanners s(selection);
    ScanProgressLog progress;
    // The list type is spelled out because the addresses have different pointer types, from which
    // no common element type can be deduced.
    for (C_RJMailScan* scanner : std::initializer_list<C_RJMailScan*>{&s.oe, &s.windowsMail, &s.outlook,
                                                                       &s.thunderbird, &s.eudora}) {
        EXPECT_TRUE(scanner->GetNames().isEmpty());
        scanner->SetReceiver(&progress);
        scanner->Scan();
        EXPECT_EQ(scanner->GetContainer()->GetCount(), 0u);
    }
    EXPECT_TRUE(progress.reports.empty());
}

TEST_F(MailScanInitTest, TheTagIsSkippedUnread)
{
    // Whatever the first four bytes are, they are not a line.
    WriteAll(selection, "1|7|Inbox/A\n1|7|Inbox/B\n");
    // The skipped bytes are "1|7|", which leaves "Inbox/A" without state or code; the second line
    // is whole and gives its name.
    C_RJOutlookScan outlook;
    outlook.Init(selection);
    EXPECT_EQ(outlook.GetNames(), QStringList({"Inbox/B"})) << "the first line lost its first four bytes";
}

TEST_F(MailScanInitTest, MissingFileLogsTheReadersLine)
{
    RecordingLogger log;
    const QString missing = env.Path("absent.txt");
    AllScanners s(missing);
    const QString common = "-Error-scan - Impossible d'ouvrir le fichier " + missing;
    // Comparing the whole vector checks number, level and order: four scanners log the same line
    // with the path, and Eudora logs its own text without it.
    EXPECT_EQ(log.Entries(), (std::vector<std::pair<int, QString>>{
                                 {1, common},
                                 {1, common},
                                 {1, common},
                                 {1, common},
                                 {1, "-Error-C_RJEudoraScan::Init -> can't open selection file for reading"}}));
    EXPECT_TRUE(s.outlook.GetNames().isEmpty());
}

TEST_F(MailScanInitTest, FoldersTheRecordsCannotCarryAreSkipped)
{
    // The first three folders hold a bar, a backslash and a carriage return. The Eudora line is
    // ordinary and shows that a refused folder does not disturb the other scanners.
    WriteSelection(selection, {
        "1|7|Inbox|Old",
        "1|6|Outlook Express/a\\b",
        "1|8|Local Folders/x\ry",
        "1|9|Eudora/Fine",
    });
    RecordingLogger log;
    AllScanners s(selection);
    // A skipped entry is kept as code and folder without the state, and the refused character is
    // shown as a question mark, so the text has one bar and stays on one line.
    EXPECT_EQ(s.outlook.GetSkipped(), QStringList({"7|Inbox?Old"}));
    EXPECT_EQ(s.oe.GetSkipped(), QStringList({"6|Outlook Express/a?b"}));
    EXPECT_EQ(s.thunderbird.GetSkipped(), QStringList({"8|Local Folders/x?y"}));
    EXPECT_TRUE(s.outlook.GetNames().isEmpty());
    EXPECT_TRUE(s.oe.GetNames().isEmpty());
    EXPECT_EQ(s.eudora.GetNames(), QStringList({"Fine"}));
    EXPECT_TRUE(log.Has("-Error-C_RJOutlookScan::Init() > Dossier non pris en charge : Inbox?Old"));
    EXPECT_TRUE(log.Has("-Error-C_RJOEScan::Init() > Dossier non pris en charge : Outlook Express/a?b"));
    EXPECT_TRUE(log.Has("-Error-C_RJThunderbirdScan::Init() > Dossier non pris en charge : Local Folders/x?y"));
}

TEST_F(MailScanInitTest, LongLinesArriveInPieces)
{
    const QString longName = QString(20000, QLatin1Char('a'));
    // The line has 4 + 20000 = 20004 bytes. The first piece holds "1|7|" and 16379 letters, and
    // 3621 letters are left for the second.
    WriteSelection(selection, {"1|7|" + longName});
    C_RJOutlookScan outlook;
    outlook.Init(selection);
    // The reader takes 16383 bytes at a time: the rest is a line of its own,
    // which starts with no key.
    EXPECT_EQ(outlook.GetNames(), QStringList({QString(16383 - 4, QLatin1Char('a'))}));
}

TEST_F(MailScanInitTest, SpecialNamesAnswerToTheSourceText)
{
    EXPECT_TRUE(C_RJMailScan::IsAddressBookName("Carnet d'adresses"));
    EXPECT_TRUE(C_RJMailScan::IsConfigurationName("Configuration"));
    // The match is on the exact text: another case of the first letter, or a trailing slash, makes
    // it an ordinary name.
    EXPECT_FALSE(C_RJMailScan::IsAddressBookName("carnet d'adresses"));
    EXPECT_FALSE(C_RJMailScan::IsConfigurationName("Configuration/"));
}

TEST_F(MailScanInitTest, ConfigurationEntriesCountInBothModes)
{
    WriteSelection(selection, {"1|6|Outlook Express/Configuration", "1|8|Thunderbird/Configuration",
                               "1|7|Configuration", "1|9|Eudora/Configuration"});
    for (const bool counting : {false, true}) {
        // Scanners and log are built anew for each mode, so the counts of the first round cannot
        // add to those of the second.
        AllScanners s(selection);
        ScanProgressLog progress;
        std::vector<C_RJMailScan*> scanners = {&s.oe, &s.outlook, &s.thunderbird, &s.eudora};
        for (C_RJMailScan* scanner : scanners) {
            scanner->SetReceiver(&progress);
            counting ? scanner->ScanWithProgress() : scanner->Scan();
        }
        // Outlook Express and Thunderbird have a configuration entry; Outlook
        // and Eudora none.
        EXPECT_EQ(s.oe.GetCount(), 1u);
        EXPECT_EQ(s.thunderbird.GetCount(), 1u);
        EXPECT_EQ(s.outlook.GetCount(), 0u);
        EXPECT_EQ(s.eudora.GetCount(), 0u);
        // One report comes from each of the two scanners that counted an entry, in both modes.
        EXPECT_EQ(progress.Of(10012).size(), 2u);
        // Counting mode raises GetCount but adds no record to the container, so reading Get(0)
        // makes sense after a full scan alone.
        EXPECT_EQ(s.oe.GetContainer()->GetCount(), counting ? 0u : 1u);
        if (!counting) {
            EXPECT_EQ(s.oe.GetContainer()->Get(0)->Describe(nullptr), "1|6|$$Configuration/#mailconf6.w$$");
            EXPECT_EQ(s.thunderbird.GetContainer()->Get(0)->Describe(nullptr), "1|8|$$Configuration/#mailconf8.w$$");
        }
    }
}

TEST_F(MailScanInitTest, CancelStopsBeforeTheNextEntry)
{
    WriteSelection(selection, {"1|6|Outlook Express/Configuration", "1|6|Outlook Express/Configuration"});
    C_RJOEScan oe;
    ScanProgressLog progress;
    // The cancel comes from inside the report of the first entry, so that entry is already
    // recorded and counted when the scan stops before the second.
    progress.onReport = [&](const ScanProgressLog::Report&) { oe.Cancel(1); };
    oe.SetReceiver(&progress);
    oe.Init(selection, false);
    oe.Scan();
    EXPECT_EQ(oe.GetCount(), 1u);
    EXPECT_EQ(oe.GetContainer()->GetCount(), 1u);
}

namespace {

// The subject reports as the mailbox listers use them.
class SubjectScan : public C_RJMailScan {
public:
    // The using declarations below make these two base members callable from the test, whatever
    // access the base class gives them.
    SubjectScan() : C_RJMailScan("SubjectScan", Layout::Root) {}
    using C_RJMailScan::NoteSubject;
    using C_RJMailScan::StartSubjects;
};

} // namespace

TEST_F(MailScanInitTest, SubjectReportsEveryTenthOrAfterASecond)
{
    FakeClock clock;
    SubjectScan scan;
    ScanProgressLog progress;
    scan.SetReceiver(&progress);
    scan.StartSubjects();
    // No time passes in this loop, so the count alone decides: s1, s11 and s21 are sent.
    for (int n = 1; n <= 25; ++n)
        scan.NoteSubject(QStringLiteral("s%1").arg(n));
    clock.Advance(1000);
    scan.NoteSubject("s26");   // a second, not more
    clock.Advance(1);
    scan.NoteSubject("s27");
    scan.NoteSubject("s28");
    std::vector<QString> texts;
    for (const auto& r : progress.Of(10015))
        texts.push_back(r.text);
    // s26 comes exactly 1000 ms after s21 and is held back; one more millisecond lets s27 through.
    // s28 follows at the same instant and is neither tenth nor late.
    EXPECT_EQ(texts, (std::vector<QString>{"s1", "s11", "s21", "s27"}));

    // A new listing counts from its first subject again; counting mode sends none.
    scan.StartSubjects();
    scan.NoteSubject("again");
    EXPECT_EQ(progress.reports.back().text, "again");
    // This run has nothing selected and serves to put the scanner into counting mode. The number
    // of subject reports then stays at 4 + 1 = 5.
    scan.ScanWithProgress();
    scan.StartSubjects();
    scan.NoteSubject("counted");
    EXPECT_EQ(progress.Of(10015).size(), 5u);
}
