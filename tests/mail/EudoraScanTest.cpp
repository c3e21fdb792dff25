/*
 * Checks how a selection file is turned into backup records by scanning a generated Eudora data
 * folder. Each test writes the selected lines, starts a new scan and compares the records in its
 * container, its counts, its lists of skipped or gone entries and the log with the manifest of
 * what was generated. Other tests feed it hostile or oversized mailboxes, unreadable folders and
 * files swapped between scan and save. The last one covers how ticked and excluded lines combine
 * into the folders to scan.
 */
#include "EudoraTestUtil.h"
#include "MailTestUtil.h"

#include "data/StringFile.h"
#include "mail/DataMail.h"
#include "mail/MailScanners.h"
#include "support/NoDacOverride.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/SeenNow.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

// Opens each message in the mailboxes built here, and belongs to it: offsets and sizes count from
// its first byte. Its date becomes the record's, written 03-06-2008 14:05:09.
const QByteArray kSeparator = "From ???@??? Tue Jun 03 14:05:09 2008\r\n";

// Holds the scan under test over a newly generated data folder. Start has to run before Scan or
// Records, since the scan does not exist until then.
class EudoraScanTest : public EudoraTest {
protected:
    void SetUp() override
    {
        EudoraTest::SetUp();
        Generate();
    }

    // Replaces any earlier scan, so counts, records and skipped entries never carry over from one
    // case to the next. A line reads state, code and folder path: 1 ticks the path and -1 excludes
    // it, and the code 9 returns in the records.
    void Start(const QStringList& lines, ScanProgressLog* progress = nullptr)
    {
        WriteSelection(env.Path("dossiers.txt"), lines);
        scan = std::make_unique<C_RJEudoraScan>();
        scan->SetReceiver(progress);
        scan->Init(env.Path("dossiers.txt"));
    }

    // Copies the records out, because each item fetched from the container lives just for one turn
    // of the loop. The cast to a reference throws if an item is of another kind, so a wrong type
    // cannot pass unnoticed.
    std::vector<C_RJDataMailInfo> Records()
    {
        std::vector<C_RJDataMailInfo> records;
        for (quint32 i = 0; i < scan->GetContainer()->GetCount(); ++i) {
            std::unique_ptr<I_RJData> item = scan->GetContainer()->Get(i);
            records.push_back(dynamic_cast<C_RJDataMail&>(*item).Info());
        }
        return records;
    }

    // Files outside the mailbox count a quarter more than their size, with the fraction dropped:
    // 1,000 bytes count 1,250, and 100 count 125. The message's own bytes are counted as they are.
    qint64 Estimated(const QJsonObject& m) const
    {
        const qint64 outside = m["outside"].toInteger();
        return m["size"].toInteger() + outside + outside / 4;
    }

    std::unique_ptr<C_RJEudoraScan> scan;
};

TEST_F(EudoraScanTest, RecordsOfTheSelectedMailboxesFollowTheManifest)
{
    const QDateTime older(QDate(2010, 1, 2), QTime(3, 4, 5));
    const QDateTime newest(QDate(2020, 5, 6), QTime(7, 8, 9));
    const auto touch = [&](const QString& file, const QDateTime& time) {
        // Opening for append leaves the content alone, and Qt can set a file's time only while it
        // is open.
        QFile f(base + file);
        return f.open(QIODevice::Append) && f.setFileTime(time, QFileDevice::FileModificationTime);
    };
    for (const QString& file : {"NNdbase.txt", "NNdbase.toc", "NickName/a.txt"})
        ASSERT_TRUE(touch(file, older));
    // The newest time goes to a file inside NickName, so the book's date comes out right only if
    // that folder is looked at along with the NNdbase pair.
    ASSERT_TRUE(touch("NickName/b.txt", newest));

    ScanProgressLog progress;
    // The five lines cover a top mailbox, a nested one, one named without its final slash, the
    // address book and the configuration. The last of these yields no record, which is why just
    // one is expected beyond the messages.
    Start({"1|9|In/", "1|9|Perso/Amis/", "1|9|Vieux", "1|9|Carnet d'adresses", "1|9|Configuration"}, &progress);
    scan->Scan();

    const struct {
        const char* name;
        const char* folder;
        const char* date;
        QString subject;
        const char* sender;
        // A flag, not a count: "html" refers to three pictures and still has 1.
        int attachment;
    } expected[] = {
        {"plain", "In/", "03-06-2008 14:05:09", "plain text", "jean@example.org", 0},
        {"mixed_b1", "In/", "03-06-2008 14:05:09", "caf\u00e9", "a@example.org", 1},
        {"unquoted_b2", "In/", "03-06-2008 14:05:09", "unquoted", "b@example.org", 1},
        {"converted", "In/", "03-06-2008 14:05:09", "converted", "c@example.org", 1},
        {"continued", "In/", "03-06-2008 14:05:09", "continued", "d@example.org", 1},
        {"html", "In/", "03-06-2008 14:05:09", "pictures", "e@example.org", 1},
        {"no_headers", "In/", "01-01-1970 00:00:00", "[no subject]", "[Unknown]", 0},
        {"friend", "Perso/Amis/", "03-06-2008 14:05:09", "ami", "ami@example.org", 0},
        {"last_line", "Perso/Amis/", "01-01-1970 00:00:00", "last", "ami2@example.org", 1},
        {"old", "Vieux/Vieux", "01-01-2001 10:00:00", "old", "old@example.org", 0},
    };
    const std::vector<C_RJDataMailInfo> records = Records();
    // Stops here on a wrong number, as the loop below pairs rows and records by index and would
    // read past the end. Records follow the order of the selection and, within a mailbox, the
    // order of the messages.
    ASSERT_EQ(std::size(expected) + 1, records.size());
    quint64 total = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.name);
        const QJsonObject m = Message(e.name);
        const C_RJDataMailInfo& r = records[i];
        EXPECT_EQ(9, r.code);
        EXPECT_EQ(e.folder, r.folder);
        EXPECT_EQ(m["start"].toInteger(), r.messageId);
        EXPECT_EQ(QString::number(m["size"].toInteger()), r.size);
        EXPECT_EQ(QString::number(Estimated(m)), r.estimatedSize);
        EXPECT_EQ(m["mailbox"].toString(), r.mailbox);
        EXPECT_EQ(e.date, r.date);
        EXPECT_EQ(e.subject, r.subject);
        EXPECT_EQ(e.sender, r.sender);
        EXPECT_EQ(e.attachment, r.attachment);
        EXPECT_EQ(0, r.folderId);
        // Summed from the manifest rather than from the records, so that the scan's own total is
        // checked against an independent figure.
        total += quint64(Estimated(m));
    }
    // what each save reads besides the mailbox, as the scan saw it
    const auto seen = [](const QStringList& paths) {
        // Flattens the files to alternating path and identity text, the form ToFields gives.
        QStringList fields;
        for (const QString& path : paths)
            fields << path << SeenNow(path).ToText();
        return fields;
    };
    EXPECT_TRUE(records[0].seenFiles.Entries().isEmpty());
    EXPECT_EQ(seen({attach + "report.pdf"}), records[1].seenFiles.ToFields());
    EXPECT_EQ(seen({attach + "report.pdf"}), records[4].seenFiles.ToFields()); // its path on two lines
    EXPECT_EQ(seen({base + "Embedded/pic1.jpg", base + "Embedded/pic2.jpg", base + "Embedded/pic3.jpg"}),
              records[5].seenFiles.ToFields());
    // a 1,000-byte attachment named in a 2,000-byte message
    EXPECT_EQ(2000, Message("converted")["size"].toInteger());
    // 2000 bytes of message, 1000 of attachment and a quarter of those 1000 make 3250.
    EXPECT_EQ("3250", records[3].estimatedSize);
    // the mailbox's last line, without its line end, belongs to the last message
    const QJsonObject last = Message("last_line");
    EXPECT_EQ(QFileInfo(last["mailbox"].toString()).size(), last["start"].toInteger() + last["size"].toInteger());

    const C_RJDataMailInfo& book = records.back();
    EXPECT_EQ("$$Address Book", book.folder);
    EXPECT_EQ("#mailwab9.w$$", book.subject);
    EXPECT_EQ(".", book.sender);
    EXPECT_EQ(".", book.mailbox);
    qint64 bookSize = 0;
    // The book's size is the plain sum of its files. Unlike for a message, no quarter is added, so
    // the estimate equals the size.
    for (const QJsonValue& path : manifest["addressBook"].toObject())
        bookSize += QFileInfo(path.toString()).size();
    EXPECT_EQ(QString::number(bookSize), book.size);
    EXPECT_EQ(book.size, book.estimatedSize);
    // The book's date starts with the year, whereas the dates of messages start with the day.
    EXPECT_EQ(newest.toString("yyyy-MM-dd hh:mm:ss"), book.date);

    // The address book counts as one entry here but adds nothing to the total, which covers the
    // messages alone.
    EXPECT_EQ(std::size(expected) + 1, scan->GetCount());
    EXPECT_EQ(total, scan->GetTotal());
    const auto subjects = progress.Of(10015);
    ASSERT_FALSE(subjects.empty());
    // The progress text joins the folder path, with its slash, and the subject.
    EXPECT_EQ("In/plain text", subjects.front().text);
    const auto totals = progress.Of(10012);
    ASSERT_FALSE(totals.empty());
    EXPECT_EQ(total, totals.back().total);
    EXPECT_EQ(scan->GetCount(), totals.back().count);
    // the work lists are gone
    EXPECT_TRUE(QDir(StringFile::TempFolder()).entryList({"eumsg*"}, QDir::Files).isEmpty());
}

// The address book's record carries the files it is made of, as seen. A
// NickName folder whose files cannot be listed or looked at fails the entry
// rather than leaving them out; a missing one only has none.
TEST_F(EudoraScanTest, AddressBookFilesThatCannotBeLookedAtFailTheEntry)
{
    const QString nickNames = base + "NickName";
    const QStringList pair{base + "NNdbase.toc", base + "NNdbase.txt"};
    // On a directory, read permission gives the names and execute permission gives access to the
    // files behind them. Mode 000 therefore fails at the listing, while 644 lists a.txt and b.txt
    // but refuses to examine them, and each has its own message in the log.
    const struct {
        const char* name;
        const char* mode;  // of the NickName folder; null: removed
        QStringList files; // the record's; none when the entry fails
    } cases[] = {
        {"readable", "755", QStringList{nickNames + "/a.txt", nickNames + "/b.txt"} + pair},
        {"no NickName folder", nullptr, pair},
        {"a folder that cannot be listed", "000", {}},
        {"a folder whose files cannot be looked at", "644", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back the NickName folder that the previous case may have removed.
        Generate();
        if (c.mode)
            ASSERT_EQ(RunProgram("chmod", {c.mode, nickNames}).exitCode, 0);
        else
            RunProgram("rm", {"-rf", nickNames});
        RecordingLogger log;
        Start({"1|9|Carnet d'adresses"});
        {
            // A process running as root passes over permission bits, and the unreadable cases
            // would then succeed. The override is dropped for the scan alone, so the setup and
            // cleanup around it keep their rights.
            ScopedNoDacOverride asAUser;
            ASSERT_TRUE(asAUser.Dropped());
            scan->Scan();
        }
        // Makes the folder accessible again before the next case generates its files; where it was
        // removed, the command fails and the result is not looked at.
        RunProgram("chmod", {"755", nickNames});
        const std::vector<C_RJDataMailInfo> records = Records();
        if (c.files.isEmpty()) {
            EXPECT_TRUE(records.empty());
            // A skipped entry is named by code and folder, without the leading state of its
            // selection line.
            EXPECT_EQ(QStringList{"9|Carnet d'adresses"}, scan->GetSkipped());
            EXPECT_TRUE(log.Has(c.mode == QByteArray("000") ? "Impossible de lire le dossier " + nickNames
                                                            : "Impossible d'examiner " + nickNames))
                << log.Lines().join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(1u, records.size());
        QStringList files;
        for (const C_RJSeenFiles::Entry& file : records[0].seenFiles.Entries()) {
            files << file.path;
            EXPECT_EQ(SeenNow(file.path), file.identity) << file.path.toStdString();
        }
        // Both lists are sorted because the order in which files are noted is not part of what is
        // checked.
        files.sort();
        QStringList expected = c.files;
        expected.sort();
        EXPECT_EQ(expected.join('\n').toStdString(), files.join('\n').toStdString());
        EXPECT_TRUE(scan->GetSkipped().isEmpty());
    }
}

TEST_F(EudoraScanTest, CountingModeOnlyCountsTheMessages)
{
    ScanProgressLog progress;
    Start({"1|9|In/", "1|9|Carnet d'adresses"}, &progress);
    // Counts without building records. The address book is selected as well, yet neither the count
    // nor the total includes it, unlike with Scan.
    scan->ScanWithProgress();
    EXPECT_EQ(0u, scan->GetContainer()->GetCount());
    quint64 total = 0;
    quint32 count = 0;
    for (const QJsonValue& m : manifest["messages"].toArray()) {
        if (m["mailbox"].toString() == base + "In.mbx") {
            total += quint64(Estimated(m.toObject()));
            ++count;
        }
    }
    EXPECT_EQ(count, scan->GetCount());
    EXPECT_EQ(total, scan->GetTotal());
    EXPECT_TRUE(progress.Of(10015).empty());
    const auto totals = progress.Of(10012);
    // The inbox has seven messages, so eight reports come.
    ASSERT_EQ(count + 1, totals.size());   // one per message, one at the mailbox's end
    EXPECT_EQ(total, totals.back().total);
}

TEST_F(EudoraScanTest, FoldersWithoutAListableMailboxGiveNoList)
{
    // The first line is not a separator, which rules the mailbox out even though a proper message
    // follows.
    Put(base + "Bad.mbx", "Hello\r\nFrom ???@??? Tue Jun 03 14:05:09 2008\r\n\r\nbody\r\n");
    // The content is valid this time; what rules it out is that the map names a file that is not
    // an .mbx.
    Put(base + "Notes.txt", kSeparator + "\r\nbody\r\n");
    QFile map(base + "descmap.pce");
    ASSERT_TRUE(map.open(QIODevice::Append));
    map.write("Bad,Bad.mbx,M,N\r\nNotes,Notes.txt,M,N\r\n");
    map.close();
    C_RJEudoraScan scanner;
    for (const char* folder : {"Bad/", "Absent/", "Perso/", "Nope/", "Notes/"}) {
        SCOPED_TRACE(folder);
        const QString list = env.Path("list");
        // A refusal must not leave a list file behind, not even an empty one, and must not change
        // the count.
        EXPECT_FALSE(scanner.ListMessages(folder, list));
        EXPECT_FALSE(QFile::exists(list));
    }
    EXPECT_EQ(0u, scanner.GetCount());
    // Scanned, a mailbox the maps no longer name is named as gone; a folder,
    // or a mailbox there that lists nothing, is not.
    RecordingLogger log;
    Start({"1|9|Bad/", "1|9|Absent/", "1|9|Perso/", "1|9|Perso/Nope/", "1|9|Notes/"});
    scan->Scan();
    // Gone keys repeat the whole selection line, state included, so they can be matched with it.
    // Bad/ and Notes/ are still in the map and Perso/ is a folder, so none of them is reported.
    EXPECT_EQ(scan->GetGoneKeys(), QStringList({"1|9|Absent/", "1|9|Perso/Nope/"}));
    EXPECT_TRUE(scan->GetSkippedKeys().isEmpty());
    EXPECT_TRUE(log.Has("-Error-C_RJEudoraScan::Scan() > Dossier de messagerie introuvable : Perso/Nope/"))
        << log.Lines().join('\n').toStdString();
    // without a data folder nothing resolves
    SeedCommandLine("/opt/eudora/Eudora.exe " + env.Path("gone") + " x.ini");
    EXPECT_FALSE(scanner.ListMessages("In/", env.Path("list")));
}

// Attachment names come from the text of a message, so they may name anything. Opening a pipe
// without a writer would block, and reading /dev/zero would never end; a scan that tried either
// would hang here.
TEST_F(EudoraScanTest, NamesFromTheMailNeitherHangNorCount)
{
    const QString fifo = env.Path("pipe");
    ASSERT_EQ(0, mkfifo(fifo.toUtf8().constData(), 0600));
    // The file really exists where ../secret.txt leads from the Embedded folder, so it is left out
    // because of its name and not because it is missing.
    Put(base + "secret.txt", QByteArray(500, 's'));
    const QByteArray longSubject(2000, 'S');
    const QByteArray mailbox = kSeparator
                               + "From: a@x\r\nSubject: devices\r\n\r\nAttachment Converted: \"/dev/zero\"\r\n"
                                 "Attachment Converted: \""
                               + fifo.toUtf8()
                               + "\"\r\nEmbedded Content: ../secret.txt:0.1\r\n"
                                 "Attachment Converted: \""
                               + attach.toUtf8() + "small.bin" + QByteArray(1, '\0') + "x\"\r\n" + kSeparator
                               + "From: b@x\r\nSubject: " + longSubject + "\r\n\r\ntext\r\n" + kSeparator
                               + "From: c@x\r\nSubject: truncated in its hea";
    const QString path = Put(base + "In.mbx", mailbox);
    RecordingLogger log;
    Start({"1|9|In/"});
    scan->Scan();
    const std::vector<C_RJDataMailInfo> records = Records();
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("devices", records[0].subject);
    EXPECT_EQ(0, records[0].attachment);
    // None of the four names adds to the estimate.
    EXPECT_EQ(records[0].size, records[0].estimatedSize);
    EXPECT_TRUE(records[0].seenFiles.Entries().isEmpty());
    EXPECT_TRUE(log.Has("embedded name ignored: ../secret.txt"));
    // A 2,000-character subject is kept to its first 1,000.
    EXPECT_EQ(1000, records[1].subject.size());
    // The third message breaks off inside its header, so it has no blank line and no body. It
    // still gets a record, which runs to the end of the file.
    EXPECT_EQ(QString::number(mailbox.size() - records[2].messageId), records[2].size);
    EXPECT_EQ(path, records[2].mailbox);
}

TEST_F(EudoraScanTest, LinesLongerThanTheReadBufferKeepMessagesApart)
{
    // a body line of 3 MiB whose pieces could be taken for line starts
    QByteArray longLine = QByteArray(1 << 20, 'a') + "From ???@??? not a separator";
    longLine += QByteArray((3 << 20) - longLine.size(), 'b') + "\r\n";
    // The attachment line after the long one shows that the reader finds true line starts again:
    // its 100 bytes have to appear in the estimate.
    const QByteArray first = kSeparator + "From: a@x\r\nSubject: long\r\n\r\n" + longLine
                             + "Attachment Converted: \"" + attach.toUtf8() + "small.bin\"\r\n";
    // Here the oversized line is a header field, so the same must hold before the body begins.
    const QByteArray second = kSeparator + "From: b@x\r\nSubject: " + QByteArray(2 << 20, 's') + "\r\n\r\nshort\r\n";
    Put(base + "In.mbx", first + second);
    Start({"1|9|In/"});
    scan->Scan();
    const std::vector<C_RJDataMailInfo> records = Records();
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(QString::number(first.size()), records[0].size);
    // small.bin adds its 100 bytes and a quarter of them, 25.
    EXPECT_EQ(QString::number(first.size() + 100 + 25), records[0].estimatedSize);
    // The second message begins where the first ends; one byte lost or counted twice in the long
    // line would shift this offset.
    EXPECT_EQ(first.size(), records[1].messageId);
    EXPECT_EQ(QString::number(second.size()), records[1].size);
}

}  // namespace

// A message is saved only from the mailbox the scan read: a mailbox or the
// data folder put in place since (a copy whose texts differ, its messages at
// the same places) fails the save rather than giving another file's content.
TEST_F(EudoraScanTest, MessagesAreSavedOnlyFromTheMailboxTheScanRead)
{
    const QString elsewhere = env.Path("elsewhere/");
    const QString mailbox = base + "In.mbx";
    const auto move = [](const QString& from, const QString& to) {
        // The C call replaces an existing target in one step, which the case of the replaced
        // mailbox needs; QFile::rename refuses to overwrite.
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    };
    // The file with every "Subject:" spelt otherwise, at the same length.
    const auto changed = [](const QString& from, const QString& to) {
        QByteArray bytes = ReadAll(from);
        // Both spellings have eight characters, so sizes and offsets stay the same and cannot give
        // the swap away. The altered word also shows in a saved file if the wrong content was
        // read.
        Put(to, bytes.replace("Subject:", "Subjekt:"));
    };
    // A save depends on the file being the same one and on the message's bytes being unchanged.
    // Growth at the end meets both conditions and is accepted, though the mailbox's size and time
    // differ from the scan's.
    const struct {
        const char* name;
        std::function<void()> swap;
        bool saved;
        bool rewritten = false; // the message's bytes are others than the scan's
    } cases[] = {
        {"nothing changed", nullptr, true},
        // The same file, its texts changed at the same length.
        {"the mailbox rewritten in place",
         [&] {
             QByteArray bytes = ReadAll(mailbox);
             WriteAll(mailbox, bytes.replace("Subject:", "Subjekt:"));
         },
         false, true},
        {"a message appended",
         [&] { WriteAll(mailbox, ReadAll(mailbox) + kSeparator + "From: z@x\r\nSubject: new\r\n\r\nnew\r\n"); },
         true},
        {"the data folder becomes a link to a changed copy",
         [&] {
             ASSERT_EQ(RunProgram("cp", {"-a", base.chopped(1), elsewhere + "copy"}).exitCode, 0);
             changed(mailbox, elsewhere + "copy/In.mbx");
             move(base.chopped(1), elsewhere + "was");
             // The path of the mailbox stays valid and leads through the link to another file, so
             // comparing paths would not notice the change.
             ASSERT_TRUE(QFile::link(elsewhere + "copy", base.chopped(1)));
         },
         false},
        {"the mailbox is replaced by a changed copy",
         [&] {
             changed(mailbox, elsewhere + "In.mbx");
             move(elsewhere + "In.mbx", mailbox);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the link an earlier case may have left in place of the data folder. On a real
        // directory this call does nothing, and the next line deletes the tree.
        QFile::remove(base.chopped(1));
        RunProgram("rm", {"-rf", base, elsewhere});
        QDir().mkpath(elsewhere);
        QDir().mkpath(attach);
        Generate();
        Start({"1|9|In/"});
        scan->Scan();
        ASSERT_EQ(scan->GetContainer()->GetCount(), 7u);
        // The swap comes between scan and save. The item is fetched only afterwards, but its
        // record dates from the scan, so it still holds what was seen then.
        if (c.swap)
            c.swap();
        const std::unique_ptr<I_RJData> item = scan->GetContainer()->Get(0);
        const QString out = env.Path("saved.eml");
        // A file saved by the previous case would otherwise make a refused save look as if it had
        // written something.
        QFile::remove(out);
        RecordingLogger log;
        EXPECT_EQ(item->Save(out), c.saved);
        if (c.saved)
            EXPECT_FALSE(ReadAll(out).contains("Subjekt:"));
        else
            EXPECT_FALSE(QFile::exists(out));
        // This message belongs to the same file with other bytes. Where a different file has taken
        // its place the save fails too, but without this line in the log.
        EXPECT_EQ(log.Has("-Error-C_RJEudora > " + mailbox + QString::fromUtf8(" modifié depuis l'analyse")),
                  c.rewritten)
            << log.Lines().join('\n').toStdString();
    }
}

// A ticked line stands for every folder below it, those made after it too,
// down to a nearer line: what the tree shows ticked is what is scanned.
TEST_F(EudoraScanTest, ATickedLineTakesTheFoldersBelowItDownToANearerLine)
{
    // Two mailboxes made after the selection was saved, one at the top, one in Perso.
    for (const auto& [folder, name] : {std::pair{QString(), "Neuf"}, std::pair{QString("Perso.fol/"), "Tard"}}) {
        Put(base + folder + name + ".mbx", kSeparator + "\r\nbody\r\n");
        QFile map(base + folder + "descmap.pce");
        ASSERT_TRUE(map.open(QIODevice::Append));
        map.write(QByteArray(name) + "," + name + ".mbx,M,N\r\n");
    }
    // For each folder the nearest line at or above it decides. With the client ticked, Perso/
    // excluded and Perso/Amis/ ticked, Amis is taken by its own line, Tard is left out by Perso's,
    // and In/ falls back to the client's. The result follows the order of the maps, so Neuf/,
    // added last, comes last.
    const struct {
        const char* what;
        QStringList lines;
        QStringList folders;
    } cases[] = {
        {"the client",
         {"1|9|"},
         {"Perso/", "Perso/Amis/", "Perso/Tard/", "In/", "Out/", "Vieux/", "Fact,ures/", "Neuf/"}},
        {"the client but a folder", {"1|9|", "-1|9|Perso/"}, {"In/", "Out/", "Vieux/", "Fact,ures/", "Neuf/"}},
        {"a nearer tick under an exclusion",
         {"1|9|", "-1|9|Perso/", "1|9|Perso/Amis/"},
         {"Perso/Amis/", "In/", "Out/", "Vieux/", "Fact,ures/", "Neuf/"}},
        {"a folder", {"1|9|Perso/"}, {"Perso/", "Perso/Amis/", "Perso/Tard/"}},
        {"a folder but one below", {"1|9|Perso/", "-1|9|Perso/Amis/"}, {"Perso/", "Perso/Tard/"}},
        {"a mailbox named without its last '/', taken once", {"1|9|Vieux"}, {"Vieux/Vieux"}},
        {"nothing ticked", {"-1|9|Perso/"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.lines);
        // GetFolders answers right after Start, as the folders are worked out from the selection
        // without scanning a mailbox.
        EXPECT_EQ(scan->GetFolders(), c.folders) << scan->GetFolders().join(" ; ").toStdString();
    }
    // Scanned, the mailboxes made later give their message.
    Start({"1|9|"});
    scan->Scan();
    QStringList folders;
    for (const C_RJDataMailInfo& record : Records())
        folders << record.folder;
    EXPECT_TRUE(folders.contains("Neuf/")) << folders.join(" ; ").toStdString();
    EXPECT_TRUE(folders.contains("Perso/Tard/")) << folders.join(" ; ").toStdString();
}
