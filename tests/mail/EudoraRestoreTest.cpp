/*
 * Checks how saved Eudora messages go back into a mailbox tree generated for each test. A package,
 * the message file as the backup left it, is given to a mail item's Restore, which moves it among
 * the attachments as an .eml copy and appends a short stub linking to that copy to the folder's
 * .mbx file. The tests compare both files byte by byte and look at what remains of the package and
 * the .toc index. Failed restores must leave the tree as it was. Preview, the address book archive
 * and the making of file names from subjects are covered too.
 */
#include "EudoraTestUtil.h"

#include "mail/DataMail.h"
#include "mail/Eudora.h"
#include "mail/EudoraStub.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/SeenNow.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray Lines(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines)
        text += line.toLatin1() + "\r\n";
    return text;
}

// Adds builders for a package, a mail item and the stub expected from it. SetUp generates the data
// folder afresh, so a test may change its mailboxes and maps freely.
class EudoraRestoreTest : public EudoraTest {
protected:
    void SetUp() override
    {
        EudoraTest::SetUp();
        Generate();
    }

    // A saved message as the backup wrote it: header lines, a lone LF, text.
    QString Package(const QStringList& header, const QByteArray& text = "body\r\n")
    {
        // The path is the same on each call, so a later package replaces the one before; tests
        // that need its bytes after a restore read them first.
        return Put(env.Path("download/pkg"), Lines(header) + "\n" + text);
    }

    // The record carries just enough for a restore: the folder decides the target mailbox, while
    // the stub's subject and the copy's name come from the package's header, not from the "s" set
    // here.
    static std::unique_ptr<C_RJDataMail> Item(const QString& folder)
    {
        auto record = std::make_unique<C_RJDataMailInfo>();
        record->code = 9;
        record->folder = folder;
        record->subject = "s";
        return NewMailItem(std::move(record));
    }

    static QByteArray Stub(const QStringList& header, const QString& copy)
    {
        // The expected stub in full: separator with the fixed 1970 date, the header, a blank line,
        // the notice, two blank lines and the link. Each line ends in CRLF, even where the package
        // had a lone LF after its header.
        return Lines(QStringList{"From ???@??? Wed Jan 01 00:00:00 1970"} + header
                     + QStringList{"", "Please open the attached file to see your message", "", "",
                                   "Attachment Converted: \"" + copy + "\""});
    }
};

TEST_F(EudoraRestoreTest, StubCarriesTheHeaderAndLinksTheCopy)
{
    // The pair of lines that stands in for the package's own Content-Type. It takes the place of
    // the old field together with its folded lines, or goes last when the header had none.
    const QStringList multipart{"Content-Type: multipart/mixed;", "  --=--NoBoundaryNeeded--=--"};
    const struct {
        const char* name;
        QStringList header;
        QStringList stubHeader;
    } cases[] = {
        {"no content type", {"From: a@b.c", "Subject: no type"}, QStringList{"From: a@b.c", "Subject: no type"} + multipart},
        {"one line", {"From: a@b.c", "Content-Type: text/plain", "Subject: one line"},
         QStringList{"From: a@b.c"} + multipart + QStringList{"Subject: one line"}},
        {"folded", {"Content-Type: multipart/mixed;", " boundary=\"b1\"", "\tcharset=x", "Subject: folded"},
         multipart + QStringList{"Subject: folded"}},
        {"lower case, last", {"Subject: lower", "content-type: text/html"}, QStringList{"Subject: lower"} + multipart},
    };
    const QString mailbox = base + "In.mbx";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful restore deletes the index, so each case needs a new one; otherwise the
        // check that it is gone would prove nothing from the second case on.
        Put(base + "In.toc", "toc");
        const QString package = Package(c.header);
        const QByteArray saved = ReadAll(package);
        const QByteArray before = ReadAll(mailbox);
        EXPECT_EQ("ok", Item("In/")->Restore(package, QString(), false));
        // Skipping the 9 characters of "Subject: " leaves the subject, which these cases choose so
        // that it is already a usable file name: "Subject: folded" gives folded.eml.
        const QString copy = attach + c.stubHeader.filter("Subject: ").first().mid(9) + ".eml";
        EXPECT_EQ(before + Stub(c.stubHeader, copy), ReadAll(mailbox));
        EXPECT_EQ(saved, ReadAll(copy));
        EXPECT_FALSE(QFile::exists(package));
        EXPECT_FALSE(QFile::exists(base + "In.toc"));
    }
}

TEST_F(EudoraRestoreTest, CopiesOfOneSubjectAreNumberedAndReadByPython)
{
    const QStringList header{"From: a@b.c", "Subject: =?iso-8859-1?Q?Re:_caf=E9?=",
                             "Content-Type: multipart/mixed;", " boundary=\"b\""};
    // The colon is dropped and =E9 decoded, then a name already taken gets a number before its
    // extension: the first copy has none, the second (1), the third (2).
    const QStringList names{"Re_caf\u00e9.eml", "Re_caf\u00e9(1).eml", "Re_caf\u00e9(2).eml"};
    for (const QString& name : names) {
        const QString package = Package(header, "--b\r\nContent-Type: text/plain\r\n\r\nhi " + name.toUtf8() + "\r\n--b--\r\n");
        const QByteArray saved = ReadAll(package);
        ASSERT_EQ("ok", Item("Perso/Amis/")->Restore(package, QString(), false));
        EXPECT_EQ(saved, ReadAll(attach + name));
    }
    // Amis.mbx ended without a line end: the stub still starts a line of its own
    const ProgramResult read = RunPython(R"(
import mailbox, sys
ms = list(mailbox.mbox(sys.argv[1], create=False))
m = ms[-1]
print(len(ms), m.get_from().strip(), m['Subject'], m['Content-Type'].split(';')[0])
sys.stdout.flush()
sys.stdout.buffer.write(m.get_payload(decode=True).strip().splitlines()[-1])
)",
                                         {base + "Perso.fol/Amis.mbx"});
    ASSERT_EQ(0, read.exitCode) << read.err.constData();
    const QList<QByteArray> out = read.out.split('\n');
    // Two messages were in the mailbox at the start, as the scan tests list them, and three stubs
    // were added, hence 5. The subject is still encoded, since the stub copies the header
    // unchanged.
    EXPECT_EQ("5 ???@??? Wed Jan 01 00:00:00 1970 =?iso-8859-1?Q?Re:_caf=E9?= multipart/mixed", out[0].toStdString());
    // The link is written in Latin-1, so the accent in the copy's name is a single byte here,
    // unlike in the UTF-8 body of the package.
    EXPECT_EQ(("Attachment Converted: \"" + attach + "Re_caf\u00e9(2).eml\"").toLatin1(), out[1]);
}

TEST_F(EudoraRestoreTest, MissingFoldersAndMailboxAreMadeBelowTheChosenPlace)
{
    // Each level of the path becomes a .fol directory and the last name a .mbx file. A chosen
    // place goes in front of the record's own folder, and its leading slash makes no level:
    // /home/u/Restored with In/ ends in home.fol/u.fol/Restored.fol/In.mbx.
    const struct {
        const char* recordFolder;
        const char* place;
        const char* mailbox;
    } cases[] = {
        {"Nouveau/Boite/", "", "Nouveau.fol/Boite.mbx"},
        {"In/", "/home/u/Restored", "home.fol/u.fol/Restored.fol/In.mbx"},
        {"Perso/Amis/", "Archive/", "Archive.fol/Perso.fol/Amis.mbx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordFolder);
        const QString package = Package({"Subject: made"});
        EXPECT_EQ("ok", Item(c.recordFolder)->Restore(package, c.place, false));
        EXPECT_TRUE(ReadAll(base + c.mailbox).startsWith("From ???@???"));
    }
}

// A record of a mailbox whose display name holds '/' carries it doubled: it
// goes back into that mailbox, and when the map no longer names it nothing is
// made in its place, below the chosen place neither.
TEST_F(EudoraRestoreTest, MailboxNamedWithASlashTakesItsMessagesButIsNeverMade)
{
    const QByteArray map = ReadAll(base + "descmap.pce");
    // The map holds the name with a single slash, "a/b", where the record says "a//b/"; the
    // restore has to undo the doubling before it looks the name up.
    Put(base + "descmap.pce", map + "a/b,Slash.mbx,M,N\r\n");
    Put(base + "Slash.mbx", "");
    const QString package = Package({"Subject: slash"});
    ASSERT_EQ("ok", Item("a//b/")->Restore(package, QString(), false));
    EXPECT_TRUE(ReadAll(base + "Slash.mbx").startsWith("From ???@???"));

    Put(base + "descmap.pce", map);
    // Slash.mbx is still on disk though the map has lost it, so this listing includes it and
    // differs later only if a restore makes or removes something.
    const QStringList before = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const struct {
        const char* folder;
        const char* place;
    } cases[] = {{"a//b/", ""}, {"a//b/", "/x/Autre/"}, {"Perso/a//b/", ""}, {"Perso/c//d/Amis/", ""}};
    // The doubled slash is tried at the top, below a chosen place, inside an existing folder and
    // in the middle of a path. Each must fail with the package kept and both maps untouched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + std::string(" in ") + c.place);
        const QString again = Package({"Subject: slash"});
        RecordingLogger log;
        EXPECT_EQ("", Item(c.folder)->Restore(again, c.place, false));
        EXPECT_TRUE(log.Has("-Error-Unable to create Eudora folder: ")) << log.Lines().join('\n').toStdString();
        EXPECT_TRUE(log.Has("-Error-Unable to restore Eudora message, can't resolve "));
        EXPECT_TRUE(QFile::exists(again));
        EXPECT_EQ(before, QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
        EXPECT_EQ(map, ReadAll(base + "descmap.pce"));
        EXPECT_EQ(ReadAll(base + "Perso.fol/descmap.pce"), "Amis,Amis.mbx,M,N\r\n");
    }
}

TEST_F(EudoraRestoreTest, FailuresLeaveMailboxPackageAndAttachmentsAsTheyWere)
{
    // By default this signal ends the process, which would stop the whole test run.
    std::signal(SIGXFSZ, SIG_IGN);   // a write past the limit fails instead
    const QString mailbox = base + "In.mbx";
    const QByteArray before = ReadAll(mailbox);
    const QStringList attached = QDir(attach).entryList(QDir::Files);
    // The cases stop the restore at successive stages. In the last one the 516-byte package (15
    // for the subject line, 1 for the LF, 500 of text) still fits under the limit and is copied,
    // but the stub needs more than the 10 bytes left to the mailbox. Both the partial append and
    // the finished copy must then be undone.
    const struct {
        const char* name;
        QString attachPath;
        qint64 fileLimit;   // bytes any file may reach; 0 for none
        int packageBytes;
        const char* log;
    } cases[] = {
        {"no attachment folder", env.Path("nowhere/"), 0, 100, "no attachment folder"},
        {"disk full while copying", attach, 4000, 5000, "can't copy the message"},
        {"disk full while appending", attach, before.size() + 10, 500, "can't write to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeedAttachPath(c.attachPath);
        const QString package = Package({"Subject: full"}, QByteArray(c.packageBytes, 'x'));
        RecordingLogger log;
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        if (c.fileLimit > 0) {
            rlimit limit = old;
            // Lowering the soft limit alone lets the process raise it again afterwards; a lowered
            // hard limit could not be raised without privilege.
            limit.rlim_cur = rlim_t(c.fileLimit);
            ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
        }
        const QString answer = Item("In/")->Restore(package, QString(), false);
        // The limit applies to the whole process, so it is lifted before the checks, which may
        // themselves write output.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ("", answer);
        EXPECT_TRUE(log.Has(c.log));
        EXPECT_EQ(before, ReadAll(mailbox));
        EXPECT_TRUE(QFile::exists(package));
        EXPECT_TRUE(QFile::exists(base + "In.toc"));
        EXPECT_EQ(attached, QDir(attach).entryList(QDir::Files));
    }
}

TEST_F(EudoraRestoreTest, ItemSavesAndRestoresMessagesAndTheAddressBook)
{
    const QJsonObject m = Message("converted");
    auto record = std::make_unique<C_RJDataMailInfo>();
    record->code = 9;
    record->folder = "In/";
    record->mailbox = m["mailbox"].toString();
    record->messageId = m["start"].toInteger();
    record->size = QString::number(m["size"].toInteger());
    // Save compares the mailbox and the attachment with what the scan saw, so a record built by
    // hand needs their present identities.
    record->identity = SeenNow(record->mailbox);
    record->seenFiles.Add(attach + "report.pdf", SeenNow(attach + "report.pdf"));
    auto message = NewMailItem(std::move(record));
    const QString saved = env.Path("saved.eml");
    ASSERT_TRUE(message->Save(saved));
    // One entry of the list is left out of the count, so three are expected in all.
    EXPECT_EQ(2, ReadMime(saved)["parts"].toArray().size() - 1);   // the text and report.pdf
    EXPECT_FALSE(message->Exists(saved));

    // a preview only copies the file
    const QByteArray inbox = ReadAll(base + "In.mbx");
    // With the last argument true, the second one is the directory for the copy and the answer is
    // the copy's path instead of "ok".
    const QString preview = message->Restore(saved, env.Path(""), true);
    EXPECT_EQ(env.Path("preview.eml"), preview);
    EXPECT_EQ(ReadAll(saved), ReadAll(preview));
    EXPECT_EQ(inbox, ReadAll(base + "In.mbx"));
    EXPECT_EQ("", message->Restore(env.Path("gone.eml"), QString(), false));

    auto bookRecord = std::make_unique<C_RJDataMailInfo>(C_RJDataMailInfo::AddressBook(9, 0, {}));
    // The files have to be noted before the record is moved into the item, which then archives
    // them.
    ASSERT_TRUE(C_RJEudora::SeeAddressBook(base, bookRecord->seenFiles));
    auto book = NewMailItem(std::move(bookRecord));
    const QString archive = env.Path("book.tar");
    ASSERT_TRUE(book->Save(archive));
    const QByteArray txt = ReadAll(base + "NNdbase.txt");
    // Altering the file after the save shows that the restore really writes the archived content
    // back.
    Put(base + "NNdbase.txt", "changed");
    EXPECT_EQ("ok", book->Restore(archive, QString(), false));
    EXPECT_EQ(txt, ReadAll(base + "NNdbase.txt"));
    EXPECT_EQ("", book->Restore(env.Path("gone.tar"), QString(), false));
}

TEST(EudoraStubTest, SubjectBecomesAUsableFileName)
{
    // The cap is 150 bytes of UTF-8, not characters: 2000 times "a" is cut to 150, but "é" takes
    // two bytes, so 75 remain. Control characters and those unfit for file names vanish without a
    // replacement, and a charset marker is dropped even when it stands bare, as in ISO-8859-15Qy,
    // which leaves "y".
    const struct {
        QString subject;
        QString name;
    } cases[] = {
        {"=?iso-8859-1?Q?Re:_caf=E9?=", "Re_caf\u00e9"},
        {"a/b\\c|d<e>f*g:h\"i?j", "abcdefghij"},
        {"=?iso-8859-15?Q?x?= ISO-8859-15Qy", "x y"},
        {QString("tab\there") + QChar(1) + QChar(0x85) + "end", "tabhereend"},
        {QString(2000, 'a'), QString(150, 'a')},
        {QString(2000, QChar(0xe9)), QString(75, QChar(0xe9))},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, C_RJEudoraStub::CleanSubject(c.subject)) << c.subject.left(40).toStdString();
}

}  // namespace
