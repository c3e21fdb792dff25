// Eudora's address book and messages through the real backup action against
// the HTTPS stand-in, where reading them goes wrong: a file of the address
// book that cannot be read, and files swapped between the scan and the read.
// What the service stored is deciphered by openssl and gunzipped
// (backup_rebuild.py); the address book's archive is unpacked by GNU tar.
#include "MailServiceFixture.h"
#include "mail/EudoraSeed.h"
#include "support/NoDacOverride.h"

#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>

namespace {

const QString kBookKey = QStringLiteral("1|9|$$Address Book/#mailwab9.w$$");
const QString kFriendKey = QStringLiteral("1|9|Perso/Amis//ami");
const QString kLastKey = QStringLiteral("1|9|Perso/Amis//last"); // names Attach/small.bin

class EudoraServiceTest : public MailServiceTest {
protected:
    void SetUp() override
    {
        MailServiceTest::SetUp();
        base = env.Path("Eudora/");
        const QJsonObject manifest = SeedEudora(base, {"--odd"});
        const QJsonObject book = manifest["addressBook"].toObject();
        for (auto it = book.begin(); it != book.end(); ++it)
            bookFiles.insert(it.key(), it.value().toString());
        WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|9|Perso/Amis/\n1|9|Carnet d'adresses\n");
    }

    // The run's item lines ("1|", "7|"), sorted.
    QStringList ItemLines(int action)
    {
        QStringList items = SentJournal(action).filter(QRegularExpression("^[17]\\|"));
        items.sort();
        return items;
    }

    // The stored address book, rebuilt: its plain bytes; "" when the service
    // holds none.
    QByteArray StoredBook()
    {
        Rebuild();
        for (const QString& line : MailLines())
            if (line.startsWith("1|9|$$Address Book|"))
                return Plain(line);
        return {};
    }

    // The entries of a tar archive unpacked by GNU tar: bare name and bytes.
    QMap<QString, QByteArray> Unpacked(const QByteArray& archive)
    {
        const QString folder = env.Path("unpacked/");
        RemoveTree(folder);
        QDir().mkpath(folder);
        WriteAll(env.Path("book.tar"), archive);
        const ProgramResult tar = RunProgram("tar", {"-xf", env.Path("book.tar"), "-C", folder});
        EXPECT_EQ(tar.exitCode, 0) << tar.err.toStdString();
        return ReadTree(folder);
    }

    // The address book's files as they are now, by bare name.
    QMap<QString, QByteArray> BookNow()
    {
        QMap<QString, QByteArray> files;
        for (auto it = bookFiles.begin(); it != bookFiles.end(); ++it)
            files.insert(it.key(), ReadAll(it.value()));
        return files;
    }

    // A message of `size` bytes exactly (200 or more), without a date, its
    // body naming its subject in brackets.
    static QByteArray Message(const QByteArray& subject, int size, const QByteArray& body = "")
    {
        const QByteArray head = "From ???@??? Tue Jun 03 14:05:09 2008\r\nFrom: sender@example.org\r\nSubject: "
                                + subject + "\r\n\r\nbody of [" + subject + "]" + body + "\r\n";
        return head + QByteArray(size - head.size() - 2, '.') + "\r\n";
    }
    // A mailbox of the data folder, named in its map.
    void AddMailbox(const QString& name, const QByteArray& bytes)
    {
        WriteAll(base + "descmap.pce",
                 ReadAll(base + "descmap.pce") + name.toUtf8() + "," + name.toUtf8() + ".mbx,M,N\r\n");
        WriteAll(base + name + ".mbx", bytes);
    }
    // The messages stored for a folder as the subjects that their rebuilt
    // bodies name, each under its record's subject; sorted.
    QStringList StoredIn(const QString& folder)
    {
        const QStringList lines = RebuiltLinesOf(folder);
        static const QRegularExpression named("body of \\[([^]]*)\\]");
        QStringList stored;
        for (const QString& line : lines) {
            QStringList bodies;
            for (const auto& match : named.globalMatch(QString::fromLatin1(Plain(line))))
                bodies << match.captured(1);
            stored << line.section('|', 4, 4) + " holds " + bodies.join(',');
        }
        stored.sort();
        return stored;
    }
    static QStringList Holding(const QStringList& subjects)
    {
        QStringList stored;
        for (const QString& subject : subjects)
            stored << subject + " holds " + subject;
        stored.sort();
        return stored;
    }

    QString base;
    QMap<QString, QString> bookFiles; // bare name -> path
};

// A nickname file that is there but cannot be read fails the address book
// item, and the run ends with 1; nothing of the book is stored. Once the file
// can be read again, the next backup stores the book whole.
TEST_F(EudoraServiceTest, AnUnreadableAddressBookFileFailsTheItemUntilItCanBeRead)
{
    const QString locked = bookFiles.value("a.txt");
    ASSERT_EQ(RunProgram("chmod", {"000", locked}).exitCode, 0);
    {
        ScopedNoDacOverride asAUser;
        ASSERT_TRUE(asAUser.Dropped());
        Backup();
    }
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    EXPECT_EQ(ItemLines(1), QStringList({"1|" + kFriendKey, "1|" + kLastKey, "7|" + kBookKey}));
    EXPECT_TRUE(StoredBook().isEmpty());
    EXPECT_TRUE(CoreLog().contains("impossible de copier " + locked)) << CoreLog().toStdString();

    ASSERT_EQ(RunProgram("chmod", {"644", locked}).exitCode, 0);
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(ItemLines(2), QStringList({"1|" + kBookKey}));
    EXPECT_EQ(Unpacked(StoredBook()), BookNow());
}

// Between the scan and the read (the compare step starts then), a nickname
// file and the attachment a message names are each replaced by another file.
// Neither item stores what the paths now lead to: both fail, the message
// beside them goes up.
TEST_F(EudoraServiceTest, FilesReplacedSinceTheScanFailTheirItemsAndStoreNothing)
{
    const QByteArray secret = "put in place after the scan, never to be stored\n";
    const QString other = env.Path("other");
    BackupChangingAtTheCompare([&] {
        for (const QString& path : {bookFiles.value("b.txt"), base + "Attach/small.bin"}) {
            WriteAll(other, secret);
            ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        }
    });
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    EXPECT_EQ(ItemLines(1), QStringList({"1|" + kFriendKey, "7|" + kBookKey, "7|" + kLastKey}));
    EXPECT_TRUE(CoreLog().contains("Fichier remplace depuis l'analyse : " + bookFiles.value("b.txt")))
        << CoreLog().toStdString();
    EXPECT_TRUE(CoreLog().contains("Fichier remplace depuis l'analyse : " + base + "Attach/small.bin"));
    Rebuild();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1) << lines.join("").toStdString();
    EXPECT_TRUE(lines[0].startsWith("1|9|Perso/Amis/|")) << lines[0].toStdString();
    EXPECT_EQ(lines[0].section('|', 4, 4), "ami");
    EXPECT_FALSE(Plain(lines[0]).contains(secret.toBase64().left(40)));
}

// A mailbox whose display name holds '/' ("a/b", Slash.mbx) cannot be told by
// a selection line from a mailbox "b" in a folder "a": a line that names it
// fails its entry, alone or beside another mailbox. A line with the '/'
// doubled names it: its messages are stored, go back into Slash.mbx, and
// once the map no longer names it a restore fails rather than make another.
TEST_F(EudoraServiceTest, AMailboxNamedWithASlashFailsItsEntryAndItsStoredMessagesGoBackIntoIt)
{
    const QString failed = "7|1|9|a/b/";
    int run = 0;
    for (const QByteArray& selection : {QByteArray("1|9|a/b/\n"), QByteArray("1|9|a/b/\n1|9|Perso/Amis/\n")}) {
        SCOPED_TRACE(selection.toStdString());
        WriteAll(Data() + "dossiers.txt", "RJ\x01\x01" + selection);
        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
        EXPECT_EQ(ItemLines(++run).filter(QRegularExpression("^7\\|")), QStringList{failed});
        EXPECT_TRUE(CoreLog().contains("-Error-C_RJEudoraScan::Scan() > Dossier illisible : 9|a/b/"))
            << CoreLog().toStdString();
    }
    for (const QString& line : MailLines())
        EXPECT_TRUE(line.startsWith("1|9|Perso/Amis/|")) << line.toStdString();

    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|9|a//b/\n");
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    QStringList lines;
    for (const QString& line : MailLines())
        if (line.startsWith("1|9|a//b/|"))
            lines << line;
    ASSERT_EQ(lines.size(), 1) << ReadAll(Folder() + "listing.txt").toStdString();
    Rebuild();
    EXPECT_TRUE(Plain(lines[0]).contains("in a/b")) << Plain(lines[0]).toStdString();

    const QString slash = base + "Slash.mbx";
    const QByteArray before = ReadAll(slash);
    const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Restore("", lines);
    EXPECT_TRUE(SentJournal(4).contains("RESULTAT|JNL_RESTORE_OK")) << SentJournal(4).join('\n').toStdString();
    const QByteArray after = ReadAll(slash);
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.mid(before.size()).contains("Subject: slash")) << after.toStdString();
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);

    const QByteArray map = ReadAll(base + "descmap.pce");
    WriteAll(base + "descmap.pce", QByteArray(map).replace("a/b,Slash.mbx,M,N\r\n", ""));
    Restore("", lines);
    EXPECT_TRUE(SentJournal(5).contains("RESULTAT|JNL_RESTORE_ERRORS")) << SentJournal(5).join('\n').toStdString();
    EXPECT_TRUE(CoreLog().contains("-Error-Unable to create Eudora folder: a//b/")) << CoreLog().toStdString();
    EXPECT_EQ(ReadAll(slash), after);
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
}

// The address book as a user restores it: a book changed since the backup
// is kept under "Conserver" and replaced under "Remplacer" (a nickname file
// added since stays either way); restored to a chosen folder its files lie
// there side by side and the live book is left alone.
TEST_F(EudoraServiceTest, TheAddressBookIsKeptUnlessReplacedAndGoesWhereItIsSent)
{
    WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|9|Carnet d'adresses\n");
    const QMap<QString, QByteArray> stored = BookNow();
    Backup();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1) << ReadAll(Folder() + "listing.txt").toStdString();
    const QString added = base + "NickName/c.txt";
    const auto changeTheBook = [&] {
        WriteAll(bookFiles.value("a.txt"), "alias a a@x\r\nalias neuf neuf@x\r\n");
        WriteAll(bookFiles.value("NNdbase.txt"), "alias bob bob@nouveau\r\n");
        WriteAll(added, "alias c c@x\r\n");
    };
    changeTheBook();
    const QMap<QString, QByteArray> newer = BookNow();

    Restore("", lines);
    EXPECT_EQ(BookNow(), newer);
    EXPECT_EQ(CoreLog().count(" existant."), 1);
    EXPECT_TRUE(LastJournal().contains("RESULTAT|JNL_RESTORE_OK"));

    Restore("", lines, true);
    EXPECT_EQ(BookNow(), stored);
    EXPECT_TRUE(QFile::exists(added));
    EXPECT_TRUE(LastJournal().contains("RESULTAT|JNL_RESTORE_OK"));

    changeTheBook();
    const QString chosen = env.Path("Choisi/");
    QDir().mkpath(chosen);
    Restore(chosen, lines);
    EXPECT_EQ(ReadTree(chosen + "Eudora - carnet d'adresses/"), stored);
    EXPECT_EQ(QDir(chosen).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"Eudora - carnet d'adresses"}));
    EXPECT_EQ(BookNow(), newer);
    EXPECT_TRUE(LastJournal().contains("RESULTAT|JNL_RESTORE_OK"));
}

// A data folder that cannot take the book (read-only, its NickName folder
// still writable) fails the restore, and the book is as it was, byte for
// byte, with nothing of the archive left beside it.
TEST_F(EudoraServiceTest, ARestoreThatCannotWriteTheBookLeavesItAsItWas)
{
    WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|9|Carnet d'adresses\n");
    Backup();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1);
    WriteAll(bookFiles.value("a.txt"), "alias a a@x\r\nalias neuf neuf@x\r\n");
    const QMap<QString, QByteArray> before = ReadTree(base);
    const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    ASSERT_EQ(RunProgram("chmod", {"555", base}).exitCode, 0);
    {
        ScopedNoDacOverride asAUser;
        ASSERT_TRUE(asAUser.Dropped());
        Restore("", lines, true);
    }
    ASSERT_EQ(RunProgram("chmod", {"755", base}).exitCode, 0);
    EXPECT_EQ(ReadTree(base), before);
    EXPECT_EQ(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), entries);
    const QStringList journal = LastJournal();
    EXPECT_TRUE(journal.contains("RESULTAT|JNL_RESTORE_ERRORS")) << journal.join('\n').toStdString();
    EXPECT_TRUE(journal.contains("6|" + kBookKey)) << journal.join('\n').toStdString();
    EXPECT_TRUE(CoreLog().contains("RestoreEudoraAddressBook -> Unable to write in " + base))
        << CoreLog().toStdString();
}

// A book whose files are all gone is no empty book: its entry fails, with a
// line saying why, and nothing is stored.
TEST_F(EudoraServiceTest, ABookWithoutFilesFailsItsEntry)
{
    WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|9|Carnet d'adresses\n");
    for (const QString& path : bookFiles)
        QFile::remove(path);
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    EXPECT_EQ(ItemLines(1), QStringList({"7|" + kBookKey}));
    EXPECT_TRUE(MailLines().isEmpty()) << "nothing stored";
    EXPECT_TRUE(
        CoreLog().contains("-Error-Impossible de sauver le carnet d'adresses Eudora, aucun fichier dans " + base))
        << CoreLog().toStdString();
}

// A mailbox rewritten in place between the scan and the read holds other
// messages where the scan saw each one: none is stored under another's name,
// the changed items fail, and the next backup stores every message of the
// mailbox under its own record.
TEST_F(EudoraServiceTest, AMailboxRewrittenAfterTheScanStoresNoMessageUnderAnothersName)
{
    const struct {
        const char* name;
        QList<QByteArray> before, after;
        QStringList subjects; // of `after`
    } cases[] = {
        {"equal sizes",
         {Message("m1", 300), Message("m2", 300), Message("m3", 300)},
         {Message("m2", 300), Message("m3", 300), Message("m9", 300)},
         {"m2", "m3", "m9"}},
        {"equal sizes and an arrival",
         {Message("m1", 300), Message("m2", 300), Message("m3", 300)},
         {Message("m2", 300), Message("m3", 300), Message("m9", 300), Message("m10", 300)},
         {"m2", "m3", "m9", "m10"}},
        {"unequal sizes",
         {Message("m1", 600), Message("m2", 600), Message("m3", 300), Message("m4", 300), Message("m5", 1200)},
         {Message("m2", 600), Message("m3", 300), Message("m4", 300), Message("m5", 1200)},
         {"m2", "m3", "m4", "m5"}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Essai%1").arg(index++);
        AddMailbox(name, c.before.join(""));
        WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|9|" + name.toUtf8() + "/\n");
        BackupChangingAtTheCompare([&] { WriteAll(base + name + ".mbx", c.after.join("")); });
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
        EXPECT_TRUE(CoreLog().contains(QString::fromUtf8("modifié depuis l'analyse"))) << CoreLog().toStdString();
        for (const QString& stored : StoredIn(name + "/"))
            EXPECT_EQ(stored.section(" holds ", 0, 0), stored.section(" holds ", 1)) << stored.toStdString();

        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_END");
        EXPECT_EQ(StoredIn(name + "/"), Holding(c.subjects));
    }
}

// Messages alike in folder, subject, sender, size and date (none): one that
// arrives after the first was stored is stored too.
TEST_F(EudoraServiceTest, AMessageThatLooksLikeAStoredOneIsStored)
{
    const QByteArray first = Message("nightly report", 400, " 1");
    AddMailbox("Essai", first);
    WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|9|Essai/\n");
    Backup();
    WriteAll(base + "Essai.mbx", first + Message("nightly report", 400, " 2"));
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    Rebuild();
    QStringList bodies;
    for (const QString& line : MailLines())
        bodies << QString::fromLatin1(Plain(line)).section("body of [nightly report]", 1).left(2);
    bodies.sort();
    EXPECT_EQ(bodies, QStringList({" 1", " 2"}));
}

// A ticked mailbox that is gone is named in the log and left out in the
// journal; the run does not fail for it.
TEST_F(EudoraServiceTest, ATickedMailboxThatIsGoneIsNamedButFailsNothing)
{
    WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|9|Perso/Amis/\n1|9|Parti/\n");
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(ItemLines(1), QStringList({"1|" + kFriendKey, "1|" + kLastKey, "7|1|9|Parti/"}));
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJEudoraScan::Scan() > Dossier de messagerie introuvable : Parti/"))
        << CoreLog().toStdString();
}

} // namespace
