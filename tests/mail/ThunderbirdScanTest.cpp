#include "mail/DataMail.h"
#include "mail/MailScanners.h"
#include "mail/MessageSum.h"
#include "mail/Thunderbird.h"
#include "mail/ThunderbirdMailbox.h"

#include "MailTestUtil.h"
#include "ThunderbirdFixture.h"
#include "base/ConfigFile.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "data/StringFile.h"
#include "support/FakeClock.h"
#include "support/NoDacOverride.h"
#include "support/RecordingSink.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <solvanta_build_settings.h>

namespace {

// One message of 200 bytes exactly: separator, status, headers, a padded body.
QByteArray Message(const QString& subject, const char* status = "0001")
{
    QByteArray head = "From - Tue Jun 03 14:05:09 2008\nX-Mozilla-Status: " + QByteArray(status)
                      + "\nFrom: <" + subject.toLatin1() + "@example.org>\nDate: 3 Jun 2008 14:05:09 +0200\nSubject: "
                      + subject.toLatin1() + "\n\n";
    return head + QByteArray(200 - head.size() - 1, 'b') + "\n";
}

QByteArray Mailbox(const QStringList& subjects)
{
    QByteArray bytes;
    for (const QString& s : subjects)
        bytes += Message(s);
    return bytes;
}

class ThunderbirdScan : public ThunderbirdTest {
protected:
    void SetUp() override
    {
        ThunderbirdTest::SetUp();
        Generate();
        inbox = Local() + "Inbox";
    }

    // A fresh scanner over the selection lines; its records.
    std::vector<C_RJDataMailInfo> Scan(const QStringList& lines, ScanProgressLog* progress = nullptr)
    {
        WriteSelection(env.Path("dossiers.txt"), lines);
        scan = std::make_unique<C_RJThunderbirdScan>();
        scan->SetReceiver(progress);
        scan->Init(env.Path("dossiers.txt"));
        scan->Scan();
        std::vector<C_RJDataMailInfo> records;
        for (quint32 i = 0; i < scan->GetContainer()->GetCount(); ++i) {
            auto* item = dynamic_cast<C_RJDataMail*>(scan->GetContainer()->Get(i).release());
            records.push_back(item->Info());
            delete item;
        }
        return records;
    }
    // Inbox ticked without its folder Archives, as the tree writes it.
    static inline const QStringList kInboxOnly = {"1|8|Local Folders/Inbox/",
                                                  "-1|8|Local Folders/Inbox/Archives/"};
    std::vector<C_RJDataMailInfo> ScanInbox() { return Scan(kInboxOnly); }

    QString StoreEntry(const QString& key = "Local Folders/Inbox/")
    {
        C_RJConfigFile store(GetUserDataPath() + "MailsData/ThIdx.dat");
        store.Load(true);
        return store.Get(key);
    }
    QStringList ListLines(const QString& path)
    {
        StringFile list(path, false, false);
        QStringList lines;
        for (quint32 i = 0; i < list.GetCount(); ++i)
            lines.append(list.Get(i));
        return lines;
    }
    // Rewrites the mailbox with a later modification time.
    void Rewrite(const QByteArray& bytes)
    {
        const QDateTime before = QFileInfo(inbox).lastModified();
        WriteAll(inbox, bytes);
        QFile f(inbox);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(before.addSecs(5), QFileDevice::FileModificationTime);
    }
    static QStringList Subjects(const std::vector<C_RJDataMailInfo>& records)
    {
        QStringList s;
        for (const auto& r : records)
            s.append(r.subject);
        return s;
    }

    QString inbox;
    std::unique_ptr<C_RJThunderbirdScan> scan;
};

} // namespace

TEST_F(ThunderbirdScan, RecordsMatchTheManifest)
{
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        if (crlf) {
            QDir(TbFolder()).removeRecursively();
            QDir(GetUserDataPath() + "MailsData").removeRecursively();
            Generate({"--crlf"});
        }
        const auto records = Scan({"1|8|Local Folders/Inbox/", "1|8|Local Folders/Inbox/Archives", "1|8|Local Folders/Sent",
                                   "1|8|pop.example.org/Inbox", "1|8|Local Folders/Trash", "1|8|Carnet d'adresses",
                                   "1|8|Configuration"});
        quint64 total = 0;
        size_t at = 0;
        for (const QJsonValue& v : manifest["messages"].toArray()) {
            const QJsonObject m = v.toObject();
            if (m["status"].toString() != "0001")
                continue;   // deleted (0009) and expunged (0401) are not listed
            ASSERT_LT(at, records.size());
            const C_RJDataMailInfo& r = records[at++];
            EXPECT_EQ(r.code, 8);
            EXPECT_EQ(r.folder, m["folder"].toString());
            EXPECT_EQ(r.mailbox, m["mailbox"].toString());
            EXPECT_EQ(r.messageId, m["offset"].toInteger());
            EXPECT_EQ(r.size, QString::number(m["size"].toInteger()));
            // The mark summed line by line is that of the message's bytes.
            C_RJMessageSum whole;
            whole.Add(ReadAll(r.mailbox).mid(r.messageId, m["size"].toInteger()));
            EXPECT_EQ(r.mark, whole.Text());
            total += quint64(m["size"].toInteger());
        }
        ASSERT_EQ(records.size(), at + 2);
        // The Inbox's first message: Status2 gives the attachment; its sender
        // is the address in angle brackets; the next one has a decoded subject.
        EXPECT_EQ(records[0].attachment, 1);
        EXPECT_EQ(records[0].sender, "jean@example.org");
        EXPECT_EQ(records[0].date, "03-06-2008 14:05:09");
        EXPECT_EQ(records[1].attachment, 0);
        EXPECT_EQ(records[1].subject, QString::fromLatin1("caf\xe9"));
        EXPECT_EQ(records[at].folder, "$$Address Book");
        EXPECT_EQ(records[at].size, "4096");
        EXPECT_EQ(records[at + 1].folder, "$$Configuration");
        EXPECT_EQ(scan->GetTotal(), total);
        EXPECT_EQ(scan->GetCount(), at + 2);
    }
}

TEST_F(ThunderbirdScan, MailboxesThatDoNotBeginWithFrom)
{
    const struct {
        const char* bytes;
        bool listed;
        int messages;
    } cases[] = {
        {"Hello\n\nFrom - x\nSubject: a\n\nbody\n", false, 0},
        {"", false, 0},
        // An empty first line: accepted, but that block is not a message.
        {"\nFrom - x\nSubject: a\n\nbody\n", true, 1},
        {"From x\nSubject: a\n\nbody\n", true, 1},
    };
    for (const auto& c : cases) {
        RecordingLogger log;
        WriteAll(inbox, c.bytes);
        QString folder = "Local Folders/Inbox", list;
        C_RJThunderbirdScan scan;
        EXPECT_EQ(scan.ListMessages(folder, list), c.listed) << c.bytes;
        EXPECT_EQ(scan.GetCount(), quint32(c.messages)) << c.bytes;
        EXPECT_FALSE(log.Has("-Error-")) << log.Lines().join('\n').toStdString();
        QDir(GetUserDataPath() + "MailsData").removeRecursively();
    }
}

TEST_F(ThunderbirdScan, UnchangedMailboxIsReadFromTheCache)
{
    WriteAll(inbox, Mailbox({"one", "two", "three"}));
    const quint64 parsed = C_RJThunderbirdMailbox::MessagesParsed();
    EXPECT_EQ(Subjects(ScanInbox()), QStringList({"one", "two", "three"}));
    EXPECT_EQ(C_RJThunderbirdMailbox::MessagesParsed() - parsed, 3u);
    const QStringList entry = SplitEscaped(StoreEntry(), '|');
    ASSERT_EQ(entry.size(), 6);
    EXPECT_EQ(entry[0], "600");
    EXPECT_EQ(entry[2], GetUserDataPath() + "MailsData/ThI0");
    EXPECT_EQ(entry[3], "3");
    EXPECT_EQ(entry[4], "600");
    // The modification time to the nanosecond, as stat(1) gives it.
    EXPECT_EQ(entry[5], QString::fromUtf8(RunProgram("stat", {"-c", "%.9Y", inbox}).out).trimmed().remove('.'));
    // The store as openssl deciphers it (its length in the header's second word).
    const ProgramResult shell = RunProgram(
        "sh", {"-c",
               "L=$(python3 -c 'import struct,sys;print(struct.unpack(\">I\",open(sys.argv[1],\"rb\").read()[4:8])[0])' \"$1\");"
               " tail -c +9 \"$1\" | openssl enc -d -des-ede-ecb -K " SOLVANTA_BUFFER_KEY1 SOLVANTA_BUFFER_KEY2
               " -nopad | head -c \"$L\"",
               "sh", GetUserDataPath() + "MailsData/ThIdx.dat"});
    // The entry's line, then the store's check line.
    EXPECT_EQ(QString::fromUtf8(shell.out.left(shell.out.lastIndexOf('\n'))),
              "Local Folders/Inbox/=" + StoreEntry())
        << shell.err.toStdString();
    EXPECT_TRUE(shell.out.mid(shell.out.lastIndexOf('\n') + 1).startsWith("#sha256="));

    EXPECT_EQ(Subjects(ScanInbox()), QStringList({"one", "two", "three"}));
    EXPECT_EQ(C_RJThunderbirdMailbox::MessagesParsed() - parsed, 3u);
    EXPECT_EQ(scan->GetCount(), 3u);
    EXPECT_EQ(scan->GetTotal(), 600u);
}

// A profile moved with its prefs.js not yet rewritten: the mailbox is found
// through the relative directories, a message appended there is listed, and
// the records read the mailbox where this scan found it, not where the kept
// list was made. A scan before prefs.js names a reachable folder finds none.
TEST_F(ThunderbirdScan, AMovedProfileIsFollowedByTheRunningProgram)
{
    FakeClock clock;
    WriteAll(inbox, Mailbox({"one", "two"}));
    EXPECT_EQ(Subjects(ScanInbox()), QStringList({"one", "two"}));
    const QString moved = TbFolder() + "Profiles/moved.default/";
    ASSERT_TRUE(QDir().rename(Profile(), moved));
    WriteAll(TbFolder() + "profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/moved.default\n");
    const QString movedInbox = moved + "Mail/Local Folders/Inbox";

    std::vector<C_RJDataMailInfo> records = ScanInbox();
    ASSERT_EQ(Subjects(records), QStringList({"one", "two"}));
    for (const C_RJDataMailInfo& r : records)
        EXPECT_EQ(r.mailbox, movedInbox);
    QFile box(movedInbox);
    ASSERT_TRUE(box.open(QIODevice::Append));
    box.write(Message("three"));
    box.close();
    records = ScanInbox();
    ASSERT_EQ(Subjects(records), QStringList({"one", "two", "three"}));
    EXPECT_EQ(records.back().mailbox, movedInbox);

    // Without relative directories the stale prefs.js leads nowhere; once it
    // is rewritten, the same running process finds the folder at once.
    const QByteArray prefs = ReadAll(moved + "prefs.js");
    QByteArray stale;
    for (const QByteArray& line : prefs.split('\n'))
        if (!line.contains("directory-rel"))
            stale += line + '\n';
    WriteAll(moved + "prefs.js", stale);
    EXPECT_TRUE(ScanInbox().empty());
    WriteAll(moved + "prefs.js", QByteArray(stale).replace("Profiles/abc.default", "Profiles/moved.default"));
    EXPECT_EQ(Subjects(ScanInbox()), QStringList({"one", "two", "three"}));
}

TEST_F(ThunderbirdScan, GrownMailboxParsesOnlyWhatWasAppended)
{
    WriteAll(inbox, Mailbox({"one", "two", "three"}));
    ScanInbox();
    const quint64 parsed = C_RJThunderbirdMailbox::MessagesParsed();
    Rewrite(Mailbox({"one", "two", "three", "four"}));
    const auto records = ScanInbox();
    EXPECT_EQ(C_RJThunderbirdMailbox::MessagesParsed() - parsed, 1u);
    EXPECT_EQ(Subjects(records), QStringList({"one", "two", "three", "four"}));
    EXPECT_EQ(records[3].messageId, 600);
    EXPECT_EQ(SplitEscaped(StoreEntry(), '|').value(3), "4");
    EXPECT_EQ(scan->GetCount(), 4u);
    EXPECT_EQ(scan->GetTotal(), 800u);
}

TEST_F(ThunderbirdScan, MessageMarkedDeletedLeavesTheList)
{
    WriteAll(inbox, Mailbox({"one", "two", "three", "four"}));
    ScanInbox();
    QByteArray bytes = Mailbox({"one", "two", "three", "four"});
    bytes.replace(200 + 50, 4, "0009");   // the second message's status, in place
    ASSERT_TRUE(bytes.mid(200, 60).contains("X-Mozilla-Status: 0009"));
    Rewrite(bytes);
    const auto records = ScanInbox();
    QStringList subjects = Subjects(records);
    subjects.sort();
    EXPECT_EQ(subjects, QStringList({"four", "one", "three"}));
    EXPECT_EQ(ListLines(GetUserDataPath() + "MailsData/ThI0").size(), 3);
    EXPECT_EQ(SplitEscaped(StoreEntry(), '|').value(3), "3");
}

// Thunderbird rewrites a message's flags in place: one no longer marked
// deleted is listed at the next scan, also when mail arrived meanwhile.
TEST_F(ThunderbirdScan, AMessageNoLongerMarkedDeletedIsListedAgain)
{
    const QByteArray deleted = Message("one") + Message("two", "0009") + Message("three");
    QByteArray undeleted = deleted;
    undeleted.replace("X-Mozilla-Status: 0009", "X-Mozilla-Status: 0001");
    const struct {
        const char* what;
        QByteArray after;
        QStringList subjects;
    } cases[] = {
        {"undeleted: the same size", undeleted, {"one", "three", "two"}},
        {"undeleted, then new mail", undeleted + Message("four"), {"four", "one", "three", "two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(GetUserDataPath() + "MailsData").removeRecursively();
        WriteAll(inbox, deleted);
        EXPECT_EQ(Subjects(ScanInbox()), QStringList({"one", "three"}));
        Rewrite(c.after);
        QStringList subjects = Subjects(ScanInbox());
        subjects.sort();
        EXPECT_EQ(subjects, c.subjects);
        EXPECT_EQ(SplitEscaped(StoreEntry(), '|').value(3), QString::number(c.subjects.size()));
    }
}

// A cache entry and list written before lines carried marks are read, and
// replaced: the folder is parsed again and its records carry their marks.
TEST_F(ThunderbirdScan, ACacheOfTheFormerFormIsParsedAgain)
{
    WriteAll(inbox, Mailbox({"one", "two", "three"}));
    ScanInbox();
    const QString listPath = GetUserDataPath() + "MailsData/ThI0";
    {
        C_RJConfigFile store(GetUserDataPath() + "MailsData/ThIdx.dat");
        store.Load(true);
        QStringList entry = SplitEscaped(store.Get("Local Folders/Inbox/"), '|');
        ASSERT_EQ(entry.size(), 6);
        entry.removeLast();
        store.Set("Local Folders/Inbox/", entry.join('|'));
        store.Save(true);
        const QStringList lines = ListLines(listPath);
        StringFile list(listPath, true, false);
        for (const QString& line : lines)
            list.Add(line.section('|', 0, 6));
    }
    const quint64 parsed = C_RJThunderbirdMailbox::MessagesParsed();
    const auto records = ScanInbox();
    EXPECT_EQ(C_RJThunderbirdMailbox::MessagesParsed() - parsed, 3u);
    EXPECT_EQ(Subjects(records), QStringList({"one", "two", "three"}));
    for (const auto& r : records)
        EXPECT_EQ(r.mark.size(), 8) << r.subject.toStdString();
    EXPECT_EQ(SplitEscaped(StoreEntry(), '|').size(), 6);
}

// A save that finds its mailbox changed since the scan drops the folder's
// list, so that the next scan parses it afresh even when the mailbox shows
// the same size and time (a file system that keeps whole seconds).
TEST_F(ThunderbirdScan, ASaveThatFindsTheMailboxChangedDropsItsList)
{
    const QDateTime when(QDate(2024, 3, 6), QTime(10, 0, 0));
    const auto writeAt = [&](const QByteArray& bytes) {
        WriteAll(inbox, bytes);
        QFile f(inbox);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    writeAt(Mailbox({"one", "two"}));
    ScanInbox();
    writeAt(Mailbox({"two", "nine"}));
    EXPECT_FALSE(scan->GetContainer()->Get(0)->Save(env.Path("saved")));
    EXPECT_EQ(Subjects(ScanInbox()), QStringList({"two", "nine"}));
}

TEST_F(ThunderbirdScan, ChangedMailboxGetsANewList)
{
    // Two folders with lists ThI0 and ThI1.
    WriteAll(Local() + "Sent", Mailbox({"sent"}));
    WriteAll(inbox, Mailbox({"one", "two", "three"}));
    ScanInbox();
    Scan({"1|8|Local Folders/Sent"});
    const struct {
        const char* what;
        QStringList subjects;
    } cases[] = {
        {"compaction: smaller", {"two", "three"}},
        // Compacted, then new mail: every cached offset still lands on a
        // separator with the same sizes, only the texts tell.
        {"compaction and new mail", {"three", "four", "five"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rewrite(Mailbox(c.subjects));
        EXPECT_EQ(Subjects(ScanInbox()), c.subjects);
        const QString list = SplitEscaped(StoreEntry(), '|').value(2);
        EXPECT_EQ(list, GetUserDataPath() + "MailsData/ThI0");   // the old one deleted: the smallest free
        EXPECT_EQ(ListLines(list).size(), c.subjects.size());
        EXPECT_TRUE(QFileInfo::exists(GetUserDataPath() + "MailsData/ThI1"));
    }
    WriteAll(GetUserDataPath() + "MailsData/ThI0", "");   // a list that lost its lines
    WriteAll(GetUserDataPath() + "MailsData/ThI0.idx", "garbage");
    Rewrite(Mailbox({"three", "four", "five", "six"}));
    EXPECT_EQ(Subjects(ScanInbox()), QStringList({"three", "four", "five", "six"}));
}

TEST_F(ThunderbirdScan, StoreThatDoesNotDecipherIsRebuilt)
{
    WriteAll(inbox, Mailbox({"one", "two"}));
    WriteAll(Local() + "Sent", Mailbox({"sent"}));
    Scan({"1|8|Local Folders/Inbox/", "1|8|Local Folders/Sent/"});
    WriteAll(GetUserDataPath() + "MailsData/ThIdx.dat", QByteArray(64, '\x5a'));
    const quint64 parsed = C_RJThunderbirdMailbox::MessagesParsed();
    EXPECT_EQ(Subjects(ScanInbox()), QStringList({"one", "two"}));
    EXPECT_EQ(C_RJThunderbirdMailbox::MessagesParsed() - parsed, 2u);
    EXPECT_EQ(SplitEscaped(StoreEntry(), '|').value(3), "2");
    EXPECT_EQ(StoreEntry("Local Folders/Sent/"), "");
}

TEST_F(ThunderbirdScan, CancelKeepsTheLinesAndTheEntry)
{
    QStringList subjects;
    for (int i = 0; i < 15; ++i)
        subjects.append(QString("m%1").arg(i));
    WriteAll(inbox, Mailbox(subjects));
    ScanProgressLog progress;
    int reports = 0;
    progress.onReport = [&](const ScanProgressLog::Report& r) {
        if (r.id == 10015 && ++reports == 2)   // the 11th subject
            scan->Cancel(1);
    };
    Scan(kInboxOnly, &progress);
    ASSERT_EQ(progress.Of(10015).size(), 2u);
    EXPECT_EQ(progress.Of(10015)[0].text, "Local Folders/Inbox/m0");
    EXPECT_EQ(ListLines(GetUserDataPath() + "MailsData/ThI0").size(), 10);
    EXPECT_EQ(StoreEntry(), "");
    // The next scan starts afresh in a new list.
    EXPECT_EQ(Subjects(ScanInbox()), subjects);
    EXPECT_EQ(SplitEscaped(StoreEntry(), '|').value(2), GetUserDataPath() + "MailsData/ThI1");
}

// A selected folder whose mailbox is there but cannot be read (read as a
// user: root's read capabilities dropped) is a failed entry of the selection,
// not a folder without mail; one whose mailbox is gone is named as gone, and
// one whose mailbox is empty is neither.
TEST_F(ThunderbirdScan, AMailboxThatCannotBeReadIsAFailedEntry)
{
    const struct {
        const char* name;
        const char* path; // "inbox" or "folder"
        const char* mode; // "" removes the mailbox, "empty" empties it
        bool failed;
    } cases[] = {
        {"the mailbox of mode 000", "inbox", "000", true},
        {"its folder of mode 0644", "folder", "0644", true},
        {"the mailbox removed", "inbox", "", false},
        {"the mailbox emptied", "inbox", "empty", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(inbox, Mailbox({"one", "two"}));
        const QString target = QString(c.path) == "inbox" ? inbox : Local();
        const bool removed = !*c.mode;
        if (removed)
            ASSERT_TRUE(QFile::remove(inbox));
        else if (QString(c.mode) == "empty")
            WriteAll(inbox, "");
        else
            ASSERT_EQ(RunProgram("chmod", {c.mode, target}).exitCode, 0);
        RecordingLogger log;
        {
            ScopedNoDacOverride asAUser;
            ASSERT_TRUE(asAUser.Dropped());
            ScanInbox();
        }
        RunProgram("chmod", {"755", Local()});
        RunProgram("chmod", {"644", inbox});
        EXPECT_EQ(scan->GetContainer()->GetCount(), 0u);
        EXPECT_EQ(scan->GetSkippedKeys(), c.failed ? QStringList{"1|8|Local Folders/Inbox/"} : QStringList{});
        EXPECT_EQ(scan->GetGoneKeys(), removed ? QStringList{"1|8|Local Folders/Inbox/"} : QStringList{});
        EXPECT_EQ(log.Has("-Error-C_RJThunderbirdScan::Scan() > Dossier de messagerie introuvable : "
                          "Local Folders/Inbox/"),
                  removed)
            << log.Lines().join('\n').toStdString();
    }
}

// Messages and the address book are saved only from the files the scan
// read: a mailbox, a folder on its way or the address book put in place
// since (a copy whose texts differ, its messages at the same places) fails
// the save rather than giving another file's content.
TEST_F(ThunderbirdScan, SavedOnlyFromTheFilesTheScanRead)
{
    const QString elsewhere = env.Path("elsewhere/");
    const QString folder = Local().chopped(1);
    const QString book = C_RJThunderbird().GetAddressBookFile();
    const auto move = [](const QString& from, const QString& to) {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    // The file with every "Subject:" spelt otherwise, at the same length.
    const auto changed = [](const QString& from, const QString& to) {
        QByteArray bytes = ReadAll(from);
        WriteAll(to, bytes.replace("Subject:", "Subjekt:"));
    };
    const auto flagged = [&] {
        QByteArray bytes = ReadAll(inbox);
        WriteAll(inbox, bytes.replace("X-Mozilla-Status: 0001", "X-Mozilla-Status: 0009"));
    };
    const struct {
        const char* name;
        std::function<void()> swap;
        bool messagesSaved;
        bool bookSaved;
        bool rewritten = false; // the messages' bytes are others than the scan's
    } cases[] = {
        {"nothing changed", nullptr, true, true},
        {"the mailbox's folder becomes a link to a changed copy",
         [&] {
             ASSERT_EQ(RunProgram("cp", {"-a", folder, elsewhere + "copy"}).exitCode, 0);
             changed(inbox, elsewhere + "copy/Inbox");
             move(folder, elsewhere + "was");
             ASSERT_TRUE(QFile::link(elsewhere + "copy", folder));
         },
         false, true},
        {"the mailbox is replaced by a changed copy",
         [&] {
             changed(inbox, elsewhere + "Inbox");
             move(elsewhere + "Inbox", inbox);
         },
         false, true},
        {"the address book is replaced by another file",
         [&] {
             WriteAll(elsewhere + "abook.mab", QByteArray(int(ReadAll(book).size()), 'Z'));
             move(elsewhere + "abook.mab", book);
         },
         true, false},
        // The same file, each message now where the scan saw another.
        {"the mailbox rewritten in place, its first message gone",
         [&] {
             WriteAll(inbox, Mailbox({"two", "nine"}));
         },
         false, true, true},
        {"the messages' flags rewritten in place", flagged, true, true},
        {"a message appended", [&] { WriteAll(inbox, ReadAll(inbox) + Message("three")); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(TbFolder()).removeRecursively();
        QDir(GetUserDataPath() + "MailsData").removeRecursively();
        QDir(elsewhere).removeRecursively();
        QDir().mkpath(elsewhere);
        Generate();
        WriteAll(inbox, Mailbox({"one", "two"}));
        Scan(kInboxOnly + QStringList{"1|8|Carnet d'adresses"});
        ASSERT_EQ(scan->GetContainer()->GetCount(), 3u);
        if (c.swap)
            c.swap();
        RecordingLogger log;
        for (quint32 i = 0; i < 3; ++i) {
            const std::unique_ptr<I_RJData> item = scan->GetContainer()->Get(i);
            const C_RJDataMailInfo& r = dynamic_cast<C_RJDataMail&>(*item).Info();
            const bool isBook = r.folder == "$$Address Book";
            const QString out = env.Path(QStringLiteral("saved%1").arg(i));
            QFile::remove(out);
            const bool saved = isBook ? c.bookSaved : c.messagesSaved;
            EXPECT_EQ(item->Save(out), saved) << i;
            if (saved) {
                EXPECT_FALSE(ReadAll(out).contains("Subjekt:")) << i;
                EXPECT_FALSE(ReadAll(out).startsWith("ZZZZ")) << i;
                if (!isBook)
                    EXPECT_EQ(ReadAll(out), ReadAll(inbox).mid(r.messageId, r.size.toLongLong())) << i;
            } else {
                EXPECT_FALSE(QFileInfo::exists(out)) << i;
            }
        }
        EXPECT_EQ(log.Has("-Error-Impossible de sauver le message Thunderbird, " + inbox
                          + QString::fromUtf8(" modifié depuis l'analyse")),
                  c.rewritten)
            << log.Lines().join('\n').toStdString();
    }
}

namespace {

// The message cache on a disk of its own that fills up.
class ThunderbirdScanFullCache : public WithSmallDisks<ThunderbirdScan> {};

// A message list the cache's disk cannot hold fails its folder and leaves no
// list nor entry that a later scan would take as whole; with room again, the
// folder is listed in full.
TEST_F(ThunderbirdScanFullCache, AListTheCacheCannotHoldFailsItsFolder)
{
    QStringList subjects;
    for (int k = 0; k < 300; ++k)
        subjects << QStringLiteral("m%1").arg(k);
    WriteAll(inbox, Mailbox(subjects));
    SmallDisk disk(GetUserDataPath() + "MailsData", 1 << 20);
    ASSERT_TRUE(disk.Failure().isEmpty()) << disk.Failure().toStdString();
    ASSERT_TRUE(disk.LeaveFree(4096));

    EXPECT_TRUE(ScanInbox().empty());
    EXPECT_EQ(scan->GetSkippedKeys(), QStringList{"1|8|Local Folders/Inbox/"});
    EXPECT_EQ(StoreEntry(), "");
    EXPECT_TRUE(QDir(GetUserDataPath() + "MailsData").entryList({"ThI[0-9]*"}, QDir::Files).isEmpty());

    disk.Free();
    EXPECT_EQ(Subjects(ScanInbox()), subjects);
    EXPECT_TRUE(scan->GetSkippedKeys().isEmpty());
    EXPECT_FALSE(StoreEntry().isEmpty());
    EXPECT_EQ(Subjects(ScanInbox()), subjects) << "from the cache";
}

} // namespace
