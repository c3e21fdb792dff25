// Thunderbird folders and address book through the real backup and restore
// actions against the HTTPS stand-in: what the service stored is deciphered
// by openssl and gunzipped by gzip (backup_rebuild.py), restored mailboxes are
// read back by Python's mailbox module.
#include "MailServiceFixture.h"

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
        const ProgramResult gen = RunProgram(PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") +
                                                                   "/tests/fixtures/mail/mailgen.py",
                                                               "thunderbird", "--out", tb});
        ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
        const QJsonObject manifest = QJsonDocument::fromJson(ReadAll(tb + "manifest.json")).object();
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
        WriteAll(Data() + "dossiers.txt", "RJ\x01\x01" "1|8|Local Folders/Inbox/\n1|8|Carnet d'adresses\n");
    }

    static QByteArray Slice(const QString& path, qint64 offset, qint64 size)
    {
        return ReadAll(path).mid(offset, size);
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
        EXPECT_TRUE(desc.startsWith("VERSION=2\nAOBJ=1\nASUB=8\n")) << desc.toStdString();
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

    // Back into their folder, after the address book was changed.
    WriteAll(addressBook, "changed since the backup");
    Restore("", lines);
    EXPECT_EQ(ReadAll(addressBook), bookBefore);
    // A line feed goes before each message appended to a mailbox that is not empty.
    EXPECT_EQ(ReadAll(inbox), inboxBefore + "\n" + stored[0] + "\n" + stored[1]);
    EXPECT_EQ(MailboxSummary(inbox), "6 " + lastSubject);

    // Into a chosen folder: it becomes a new local folder.
    const QString target = env.Path("R/");
    Restore(target, messageLines);
    QString created = local;
    const QStringList parts = target.mid(1).chopped(1).split('/');
    for (int i = 0; i < parts.size(); ++i)
        created += parts[i] + (i + 1 < parts.size() ? ".sbd/" : "");
    EXPECT_EQ(ReadAll(created), stored[0] + "\n" + stored[1]);
    EXPECT_EQ(MailboxSummary(created), "2 " + lastSubject);
}

} // namespace
