// Thunderbird folders and address book through the real backup and restore
// actions against the HTTPS stand-in: what the service stored is deciphered
// by openssl and gunzipped by gzip (backup_rebuild.py), restored mailboxes are
// read back by Python's mailbox module.
#include "MailServiceFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class ThunderbirdServiceTest : public MailServiceTest {
protected:
    void SetUp() override
    {
        MailServiceTest::SetUp();

        const QString tb = env.UserHome() + ".thunderbird/";
        const ProgramResult gen = RunProgram(
            PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/mail/mailgen.py",
                              "thunderbird", "--dotted", "--out", tb});
        ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
        manifest = QJsonDocument::fromJson(ReadAll(tb + "manifest.json")).object();
        local = manifest["local"].toString();
        addressBook = manifest["profile"].toString() + "/abook.mab";
        inbox = local + "Inbox";
        for (const QJsonValue& m : manifest["messages"].toArray()) {
            const QJsonObject message = m.toObject();
            if (message["mailbox"].toString() == inbox && message["status"].toString() == "0001") {
                slices << Slice(inbox, message["offset"].toInteger(), message["size"].toInteger());
                for (const QJsonValue& header : message["headers"].toArray())
                    if (header.toString().startsWith("Subject: "))
                        lastSubject = header.toString().mid(9);
            }
        }
        ASSERT_EQ(slices.size(), 2);
        WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                          "1|8|Local Folders/Inbox/\n-1|8|Local Folders/Inbox/Archives/\n"
                                          "1|8|Carnet d'adresses\n");
    }

    static QByteArray Slice(const QString& path, qint64 offset, qint64 size)
    {
        return ReadAll(path).mid(offset, size);
    }

    // A message of `size` bytes exactly (200 or more), its body made of its
    // subject and `body`.
    static QByteArray Message(const QByteArray& subject, int size, const QByteArray& status = "0001",
                              const QByteArray& body = "")
    {
        const QByteArray head = "From - Wed Mar 06 10:00:00 2024\nX-Mozilla-Status: " + status
                                + "\nFrom: sender@example.org\nDate: 2024-03-06T02:00:00Z\nSubject: " + subject
                                + "\n\nbody of " + subject + body + "\n";
        return head + QByteArray(size - head.size() - 2, '.') + "\n\n";
    }

    // The stored messages of a folder, rebuilt, by subject.
    QMap<QString, QList<QByteArray>> StoredIn(const QString& folder)
    {
        const QStringList lines = RebuiltLinesOf(folder);
        QMap<QString, QList<QByteArray>> stored;
        for (const auto& [key, messages] : PlainByFolderAndSubject(lines).asKeyValueRange())
            stored[key.mid(folder.size())] = messages;
        return stored;
    }
    // The messages of a mailbox by subject, in the same form.
    static QMap<QString, QList<QByteArray>> BySubject(const QList<QByteArray>& messages)
    {
        QMap<QString, QList<QByteArray>> bySubject;
        for (const QByteArray& m : messages)
            bySubject[QString::fromLatin1(m.split('\n').value(4).mid(9))] << m;
        for (QList<QByteArray>& list : bySubject)
            list = Sorted(list);
        return bySubject;
    }

    // The local mailbox a restore into the folder `target` makes: each part of
    // its path a folder of the one before.
    QString LocalMailboxOf(const QString& target) const
    {
        QString mailbox = local;
        const QStringList parts = target.mid(1).chopped(1).split('/');
        for (int i = 0; i < parts.size(); ++i)
            mailbox += parts[i] + (i + 1 < parts.size() ? ".sbd/" : "");
        return mailbox;
    }

    // Python's mailbox module: the count and the last message's subject.
    QString MailboxSummary(const QString& path)
    {
        const ProgramResult r = RunPython("import mailbox,sys\n"
                                          "mb = mailbox.mbox(sys.argv[1], create=False)\n"
                                          "print(len(mb), mb[len(mb) - 1]['Subject'], end='')\n",
                                          {path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }

    // The manifest's slices of a mailbox, in file order.
    QList<QByteArray> SlicesOf(const QString& mailbox) const
    {
        QList<QByteArray> found;
        for (const QJsonValue& m : manifest["messages"].toArray()) {
            const QJsonObject message = m.toObject();
            if (message["mailbox"].toString() == mailbox)
                found << Slice(mailbox, message["offset"].toInteger(), message["size"].toInteger());
        }
        return found;
    }

    QJsonObject manifest;
    QString local, inbox, addressBook, lastSubject;
    QList<QByteArray> slices;
};

TEST_F(ThunderbirdServiceTest, FoldersAndAddressBookGoToTheServiceOnceAndComeBack)
{
    const QByteArray inboxBefore = ReadAll(inbox);
    const QByteArray bookBefore = ReadAll(addressBook);

    Backup();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 3) << ReadAll(Folder() + "listing.txt").toStdString();
    Rebuild();   // also checks the order of each description's keys
    QList<QByteArray> stored;
    QStringList messageLines;
    for (const QString& line : lines) {
        const QByteArray desc = ReadAll(Folder() + "store/" + line.section('|', 8, 8) + ".desc");
        // A message's version carries its mark after the "2" that readers take.
        EXPECT_TRUE(QRegularExpression("^VERSION=2(#[0-9A-F]{8})?\nAOBJ=1\nASUB=8\n")
                        .match(QString::fromUtf8(desc))
                        .hasMatch())
            << desc.toStdString();
        EXPECT_EQ(desc.startsWith("VERSION=2\n"), line.startsWith("1|8|$$Address Book|")) << desc.toStdString();
        if (line.startsWith("1|8|$$Address Book|")) {
            EXPECT_EQ(Plain(line), bookBefore);
        } else {
            stored << Plain(line);
            messageLines << line;
            EXPECT_TRUE(line.startsWith("1|8|Local Folders/Inbox/|")) << line.toStdString();
        }
    }
    EXPECT_EQ(stored, slices);
    const QStringList journal = SentJournal(1);
    EXPECT_TRUE(journal.contains("NB_EMAILS|3")) << journal.join('\n').toStdString();
    EXPECT_TRUE(journal.contains("NB_FICHIER|3"));

    // Unchanged: only the journal goes.
    Backup();
    for (const QString& upload : Uploads())
        EXPECT_TRUE(upload.startsWith("up jnl.")) << upload.toStdString();
    EXPECT_EQ(MailLines(), lines);

    // Back into their folder, replacing the address book changed since.
    WriteAll(addressBook, "changed since the backup");
    Restore("", lines, true);
    EXPECT_EQ(ReadAll(addressBook), bookBefore);
    // Each stored message ends with its blank line: appended as it is.
    EXPECT_EQ(ReadAll(inbox), inboxBefore + stored[0] + stored[1]);
    EXPECT_EQ(MailboxSummary(inbox), "6 " + lastSubject);

    // Into a chosen folder: it becomes a new local folder.
    const QString target = env.Path("R/");
    Restore(target, messageLines);
    const QString created = LocalMailboxOf(target);
    EXPECT_EQ(ReadAll(created), stored[0] + stored[1]);
    EXPECT_EQ(MailboxSummary(created), "2 " + lastSubject);
}

TEST_F(ThunderbirdServiceTest, AFolderWithDotsInItsNameIsStoredAndComesBackUnderItsName)
{
    // Three folders ticked one by one.
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Local Folders/Factures.2024/\n"
                                      "1|8|Local Folders/Projet v2.1/\n1|8|Local Folders/Projet v2.1/Notes/\n");
    const QString invoices = local + "Factures.2024";
    const QList<QByteArray> invoiceSlices = SlicesOf(invoices);
    ASSERT_EQ(invoiceSlices.size(), 2);

    Backup();
    const QStringList lines = MailLines();
    Rebuild();
    QStringList invoiceLines;
    QList<QByteArray> stored;
    QStringList folders;
    for (const QString& line : lines) {
        folders << line.section('|', 2, 2).section('/', 0, -2);
        if (line.startsWith("1|8|Local Folders/Factures.2024/|")) {
            invoiceLines << line;
            stored << Plain(line);
        }
    }
    EXPECT_EQ(stored, invoiceSlices) << ReadAll(Folder() + "listing.txt").toStdString();
    folders.removeDuplicates();
    folders.sort();
    EXPECT_EQ(folders, QStringList({"Local Folders/Factures.2024", "Local Folders/Projet v2.1",
                                    "Local Folders/Projet v2.1/Notes"}));
    EXPECT_TRUE(SentJournal(1).contains("NB_EMAILS|4")) << SentJournal(1).join('\n').toStdString();

    // Unchanged: nothing but the journal goes; a message added to the folder
    // goes alone.
    Backup();
    for (const QString& upload : Uploads())
        EXPECT_TRUE(upload.startsWith("up jnl.")) << upload.toStdString();
    const QByteArray added = "From - Wed Mar 06 10:00:00 2024\nX-Mozilla-Status: 0001\nFrom: shop@example.org\n"
                             "Subject: facture 3\n\nmontant\n";
    WriteAll(invoices, ReadAll(invoices) + added);
    Backup();
    QStringList newLines = MailLines();
    for (const QString& line : lines)
        newLines.removeOne(line);
    ASSERT_EQ(newLines.size(), 1) << newLines.join("").toStdString();
    EXPECT_TRUE(newLines[0].startsWith("1|8|Local Folders/Factures.2024/|")) << newLines[0].toStdString();
    EXPECT_EQ(newLines[0].section('|', 4, 4), "facture 3");

    // Into another folder: a mailbox named after its last part, read back by
    // Python's mailbox module.
    const QString target = env.Path("Autre/Factures.2024/");
    Restore(target, invoiceLines);
    const QString created = LocalMailboxOf(target);
    ASSERT_TRUE(created.endsWith("/Autre.sbd/Factures.2024")) << created.toStdString();
    EXPECT_EQ(ReadAll(created), stored[0] + stored[1]);
    EXPECT_EQ(MailboxSummary(created), "2 facture 2");
    EXPECT_TRUE(QFileInfo(created + ".sbd").isDir());

    // Back into its own place after the folder was lost: made again.
    QFile::remove(invoices);
    QDir(invoices + ".sbd").removeRecursively();
    Restore("", invoiceLines);
    EXPECT_EQ(ReadAll(invoices), stored[0] + stored[1]);
}

// Folders named like Thunderbird's own files are folders of the user's like
// any other: stored beside Sent, and each, emptied and restored into its own
// place, holds its old mailbox again byte for byte.
TEST_F(ThunderbirdServiceTest, FoldersNamedLikeThunderbirdsFilesAreStoredAndComeBackByteForByte)
{
    const QStringList names = {"Voyages.json", "Site.html", "Notes.log", "Sent"};
    QByteArray selection = "RJ\x01\x01";
    QMap<QString, QByteArray> before;
    for (const QString& name : names) {
        selection += "1|8|Local Folders/" + name.toUtf8() + "/\n";
        before[name] = ReadAll(local + name);
    }
    WriteAll(Data() + "dossiers.txt", selection);

    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_TRUE(SentJournal(1).contains("NB_EMAILS|6")) << SentJournal(1).join('\n').toStdString();
    const QStringList lines = MailLines();
    Rebuild();
    QMap<QString, QList<QByteArray>> stored;
    for (const QString& line : lines)
        stored[line.section('|', 2, 2).section('/', 1, 1)] << Plain(line);
    for (const QString& name : names)
        EXPECT_EQ(Sorted(stored.value(name)), Sorted(SlicesOf(local + name))) << name.toStdString();
    ASSERT_EQ(stored.value("Voyages.json").size(), 3);

    // The listing holds each folder's messages by subject, here their order
    // in the mailbox.
    for (const QString& name : names)
        WriteAll(local + name, "");
    Restore("", lines);
    EXPECT_EQ(EndWord(), "RESTORE_END");
    for (const QString& name : names)
        EXPECT_EQ(ReadAll(local + name), before[name]) << name.toStdString();
    EXPECT_EQ(MailboxSummary(local + "Voyages.json"), "3 retour");
}

// The address book as a user restores it: a newer book is kept under
// "Conserver" (counted as there) and replaced under "Remplacer"; a missing
// one comes back either way. Restored to a chosen folder it is written there,
// under the same rule, and the live book is left alone.
TEST_F(ThunderbirdServiceTest, TheAddressBookIsKeptUnlessReplacedAndGoesWhereItIsSent)
{
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Carnet d'adresses\n");
    const QByteArray stored = ReadAll(addressBook);
    Backup();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1) << ReadAll(Folder() + "listing.txt").toStdString();
    const QByteArray newer = stored + "entries added since the backup";
    const QString chosen = env.Path("Choisi/");
    const QString copy = chosen + "Thunderbird - carnet d'adresses/abook.mab";
    QDir().mkpath(chosen);
    const struct {
        const char* name;
        QString target;
        bool replace;
        QString path;      // the book the restore reaches
        QByteArray before; // what it holds before, "" for none
        QByteArray after;
    } cases[] = {
        {"a newer book kept", "", false, addressBook, newer, newer},
        {"a newer book replaced", "", true, addressBook, newer, stored},
        {"a missing book", "", false, addressBook, "", stored},
        {"into a chosen folder", chosen, false, copy, "", stored},
        {"a copy there kept", chosen, false, copy, "edited copy", "edited copy"},
        {"a copy there replaced", chosen, true, copy, "edited copy", stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(addressBook, newer);
        if (c.before.isEmpty())
            QFile::remove(c.path);
        else
            WriteAll(c.path, c.before);
        const qsizetype kept = CoreLog().count(" existant.");
        Restore(c.target, lines, c.replace);
        EXPECT_EQ(ReadAll(c.path), c.after);
        if (c.path != addressBook)
            EXPECT_EQ(ReadAll(addressBook), newer) << "the live book is not touched";
        EXPECT_EQ(CoreLog().count(" existant.") - kept, c.after == c.before ? 1 : 0);
        const QStringList journal = LastJournal();
        EXPECT_TRUE(journal.contains("RESULTAT|JNL_RESTORE_OK")) << journal.join('\n').toStdString();
        EXPECT_TRUE(journal.contains("NB_FICHIER|1"));
        EXPECT_EQ(QDir(chosen).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList(c.path == copy ? QStringList{"Thunderbird - carnet d'adresses"} : QStringList{}));
    }
}

// A book that is gone at the backup fails its entry with a line saying why.
TEST_F(ThunderbirdServiceTest, AMissingAddressBookFailsItsEntry)
{
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Carnet d'adresses\n");
    QFile::remove(addressBook);
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    EXPECT_TRUE(SentJournal(1).contains("7|1|8|$$Address Book/#mailwab8.w$$"))
        << SentJournal(1).join('\n').toStdString();
    EXPECT_TRUE(CoreLog().contains("-Error-Impossible de sauver le carnet d'adresses Thunderbird, " + addressBook
                                   + " introuvable"))
        << CoreLog().toStdString();
}

// A mailbox rewritten in place between the scan and the read (Thunderbird
// compacting it) holds other messages where the scan saw each one: none is
// stored under another's name, the changed items fail, and the next backup
// stores every message of the mailbox under its own record.
TEST_F(ThunderbirdServiceTest, AMailboxRewrittenAfterTheScanStoresNoMessageUnderAnothersName)
{
    const auto message = [](const char* subject, int size) { return Message(subject, size); };
    const struct {
        const char* name;
        QList<QByteArray> before, after;
    } cases[] = {
        {"equal sizes",
         {message("m1", 300), message("m2", 300), message("m3", 300)},
         {message("m2", 300), message("m3", 300), message("m9", 300)}},
        {"equal sizes and an arrival",
         {message("m1", 300), message("m2", 300), message("m3", 300)},
         {message("m2", 300), message("m3", 300), message("m9", 300), message("m10", 300)}},
        {"unequal sizes",
         {message("m1", 600), message("m2", 600), message("m3", 300), message("m4", 300), message("m5", 1200)},
         {message("m2", 600), message("m3", 300), message("m4", 300), message("m5", 1200)}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Case%1").arg(index++);
        const QString folder = "Local Folders/" + name + "/";
        WriteAll(local + name, c.before.join(""));
        WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|8|" + folder.toUtf8() + "\n");
        BackupChangingAtTheCompare([&] { WriteAll(local + name, c.after.join("")); });
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
        EXPECT_TRUE(CoreLog().contains(QString::fromUtf8("modifié depuis l'analyse"))) << CoreLog().toStdString();
        // What went up holds the message of its record's subject.
        const QMap<QString, QList<QByteArray>> bySubject = BySubject(c.before + c.after);
        const QMap<QString, QList<QByteArray>> stored = StoredIn(folder);
        for (const auto& [subject, messages] : stored.asKeyValueRange())
            EXPECT_EQ(messages, bySubject.value(subject)) << subject.toStdString();

        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_END");
        EXPECT_EQ(StoredIn(folder), BySubject(c.after));
    }
}

// What Thunderbird does to a mailbox while it is backed up without moving
// its messages keeps the run whole: a message appended is left for the next
// backup, flags rewritten in place are stored as read, and the same
// messages with other flags are not sent again.
TEST_F(ThunderbirdServiceTest, ChangesThatKeepTheMessagesInPlaceLeaveTheRunWhole)
{
    const QList<QByteArray> messages = {Message("m1", 300), Message("m2", 300), Message("m3", 300)};
    QList<QByteArray> flagged;
    for (QByteArray m : messages)
        flagged << m.replace("X-Mozilla-Status: 0001", "X-Mozilla-Status: 0003");
    const struct {
        const char* name;
        QList<QByteArray> after;
        const char* secondEnd;
    } cases[] = {
        {"a message appended", messages + QList<QByteArray>{Message("m4", 300)}, "BACKUP_END"},
        {"flags rewritten in place", flagged, "BACKUP_ERROR_END&error_code=5&error_str="},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Case%1").arg(index++);
        const QString folder = "Local Folders/" + name + "/";
        WriteAll(local + name, messages.join(""));
        WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|8|" + folder.toUtf8() + "\n");
        BackupChangingAtTheCompare([&] { WriteAll(local + name, c.after.join("")); });
        EXPECT_EQ(EndWord(), "BACKUP_END");
        // The three messages scanned, as they were read.
        EXPECT_EQ(StoredIn(folder), BySubject(c.after.mid(0, 3)));

        Backup();
        EXPECT_EQ(EndWord(), c.secondEnd);
        EXPECT_EQ(StoredIn(folder), BySubject(c.after));
    }
}

// A message marked deleted when it was backed up, then marked not deleted
// in place (the mailbox keeps its size), is stored by the next backup.
TEST_F(ThunderbirdServiceTest, AMessageMarkedNotDeletedAfterABackupIsStoredByTheNext)
{
    const QList<QByteArray> messages = {Message("one", 300), Message("two", 300, "0009"), Message("three", 300)};
    WriteAll(inbox, messages.join(""));
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Local Folders/Inbox/\n");
    Backup();
    EXPECT_EQ(StoredIn("Local Folders/Inbox/").keys(), QStringList({"one", "three"}));

    QByteArray undeleted = ReadAll(inbox);
    WriteAll(inbox, undeleted.replace("X-Mozilla-Status: 0009", "X-Mozilla-Status: 0001"));
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(StoredIn("Local Folders/Inbox/"),
              BySubject({Message("one", 300), Message("two", 300), Message("three", 300)}));
}

// "Nightly report" mails: same folder, subject, sender and size, and dates
// read alike (an ISO form the scan does not read). One that arrives after
// the first was stored is stored too, and then only the journal goes.
TEST_F(ThunderbirdServiceTest, AMessageThatLooksLikeAStoredOneIsStored)
{
    const QByteArray first = Message("nightly report", 400, "0001", " 1");
    const QByteArray second = Message("nightly report", 400, "0001", " 2");
    WriteAll(inbox, first);
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Local Folders/Inbox/\n");
    Backup();
    WriteAll(inbox, first + second);
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(StoredIn("Local Folders/Inbox/").value("nightly report"), Sorted({first, second}));
    Backup();
    for (const QString& upload : Uploads())
        EXPECT_TRUE(upload.startsWith("up jnl.")) << upload.toStdString();
}

// A folder made, ticked and backed up seconds after the previous backup
// (within the minute its folder list is kept) is stored. The clock is the
// system's: the test's virtual one would let that minute pass during a run.
TEST_F(ThunderbirdServiceTest, AFolderTickedSecondsAfterTheLastBackupIsStored)
{
    plat::SetClock(nullptr);
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Local Folders/Inbox/\n");
    Backup();
    const QByteArray message = Message("nouveau", 300);
    WriteAll(local + "Nouveau", message);
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Local Folders/Inbox/\n1|8|Local Folders/Nouveau/\n");
    Backup();
    plat::SetClock(&clock);
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(StoredIn("Local Folders/Nouveau/").value("nouveau"), QList<QByteArray>{message});
}

// Thunderbird ticked whole but Sent: a folder made after the selection was
// saved is stored by the next backup where a ticked row stands above it, and
// not under Sent.
TEST_F(ThunderbirdServiceTest, AFolderMadeUnderATickedRowIsStoredByTheNextBackup)
{
    WriteAll(Data() + "dossiers.txt",
             "RJ\x01\x01"
             "1|8|\n1|8|Local Folders/\n1|8|Local Folders/Inbox/\n-1|8|Local Folders/Sent/\n"
             "1|8|Carnet d'adresses\n");
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    const int before = MailLines().size();
    const QByteArray made = Message("nouveau", 300);
    const QByteArray under = Message("sous", 300);
    const QByteArray below = Message("plus bas", 300);
    WriteAll(local + "Nouveau", made);
    WriteAll(local + "Inbox.sbd/Plus", below);
    WriteAll(local + "Sent.sbd/Sous", under);
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(StoredIn("Local Folders/Nouveau/").value("nouveau"), QList<QByteArray>{made});
    EXPECT_EQ(StoredIn("Local Folders/Inbox/Plus/").value("plus bas"), QList<QByteArray>{below});
    EXPECT_EQ(MailLines().size(), before + 2) << "nothing of Sent or below it";
    for (const QString& line : MailLines())
        EXPECT_FALSE(line.startsWith("1|8|Local Folders/Sent/")) << line.toStdString();
}

// A ticked folder that is gone (removed, or renamed in Thunderbird) is named
// in the log and left out in the journal; the run does not fail for it.
TEST_F(ThunderbirdServiceTest, ATickedFolderThatIsGoneIsNamedButFailsNothing)
{
    const struct {
        const char* name;
        QByteArray selection;
        const char* end;
    } cases[] = {
        {"beside a folder stored", "1|8|Local Folders/Inbox/\n1|8|Local Folders/Parti/\n", "BACKUP_END"},
        {"alone", "1|8|Local Folders/Parti/\n", "BACKUP_ERROR_END&error_code=5&error_str="},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Data() + "dossiers.txt", "RJ\x01\x01" + c.selection);
        Backup();
        EXPECT_EQ(EndWord(), c.end);
        EXPECT_TRUE(SentJournal(++run).contains("7|1|8|Local Folders/Parti/"))
            << SentJournal(run).join('\n').toStdString();
        EXPECT_EQ(CoreLog().count("-Error-C_RJThunderbirdScan::Scan() > Dossier de messagerie introuvable : "
                                  "Local Folders/Parti/"),
                  run);
    }
}

// A last message still being written when the scan reads the mailbox, whose
// rest comes before the read, is not stored cut short: its item fails and
// the next backup stores it whole, once.
TEST_F(ThunderbirdServiceTest, AMessageStillBeingWrittenIsNotStoredUntilWhole)
{
    const QByteArray first = Message("first", 300);
    const QByteArray whole = Message("written", 2000);
    WriteAll(inbox, first + whole.left(900));
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|8|Local Folders/Inbox/\n");
    BackupChangingAtTheCompare([&] { WriteAll(inbox, first + whole); });
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    EXPECT_EQ(StoredIn("Local Folders/Inbox/").keys(), QStringList{"first"});
    Backup();
    EXPECT_EQ(StoredIn("Local Folders/Inbox/"), BySubject({first, whole}));
}

} // namespace
