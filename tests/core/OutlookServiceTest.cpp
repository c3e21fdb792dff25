// Outlook folders and contacts through the real backup and restore actions,
// the built libRJOutlook.so and its object-model stand-in, against the HTTPS
// stand-in of the service: what the service stored is rebuilt by openssl and
// gzip (backup_rebuild.py) and read by Python's email module, restored
// messages are compared with cmp.
#include "MailServiceFixture.h"
#include "OutlookStoreFiles.h"
#include "OutlookStoreSeed.h"
#include "VCard.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kInbox = QString::fromUtf8("Dossiers personnels/Bo\u00eete de r\u00e9ception/");

class OutlookServiceTest : public MailServiceTest {
protected:
    void SetUp() override
    {
        MailServiceTest::SetUp();
        manifest = SeedOutlookStore(env, {"--odd"});
        LinkIntoProgramFolder(env, "libRJOutlook.so");
        for (const QJsonValue& f : manifest["folders"].toArray())
            if (f["path"].toString() + '/' == kInbox)
                inbox = f["id"].toInt();
        contacts = manifest["contacts"].toArray().at(0)["folder"].toInt();
        // The originals, kept apart: the test empties their folder.
        QDir().mkpath(env.Path("originals"));
        for (const QJsonValue& m : manifest["messages"].toArray()) {
            if (m["folder"].toInt() != inbox || m["class"].toInt() != 43)
                continue;
            const QString copy = env.Path("originals/%1.eml").arg(m["position"].toInt());
            QFile::copy(m["path"].toString(), copy);
            originals[m["subject"].toString()] = copy;
            senders[m["subject"].toString()] = m["sender"].toString();
        }
        ASSERT_EQ(originals.size(), 6);
        WriteAll(Data() + "dossiers.txt", QByteArray("RJ\x01\x01") + "1|7|" + kInbox.toUtf8() + "\n-1|7|"
                                              + kInbox.toUtf8() + "Projets/\n" + "1|7|Carnet d'adresses\n");
    }

    std::vector<int32_t> Ids(int folder)
    {
        return *outlookmodel::ReadIds(outlookmodel::FolderDir(folder) + "items.txt");
    }
    void Empty(int folder)
    {
        ASSERT_TRUE(outlookmodel::WriteIds(outlookmodel::FolderDir(folder) + "items.txt", {}));
    }
    QString ItemPath(int folder, int32_t id, const char* extension)
    {
        return QString::fromStdString(outlookmodel::ItemFile(folder, id, extension));
    }

    int FolderOf(const QString& path)
    {
        for (const QJsonValue& f : manifest["folders"].toArray())
            if (f["path"].toString() == path)
                return f["id"].toInt();
        return 0;
    }
    // The message files of a folder as the generator wrote them.
    QList<QByteArray> Originals(int folder)
    {
        QList<QByteArray> files;
        for (const QJsonValue& m : manifest["messages"].toArray())
            if (m["folder"].toInt() == folder)
                files << ReadAll(m["path"].toString());
        return files;
    }
    // The message files the folder holds now, in its order.
    QList<QByteArray> Held(int folder)
    {
        QList<QByteArray> files;
        for (int32_t id : Ids(folder))
            files << ReadAll(ItemPath(folder, id, ".eml"));
        return files;
    }
    void Select(const QStringList& folders)
    {
        QByteArray text("RJ\x01\x01");
        for (const QString& folder : folders)
            text += "1|7|Dossiers personnels/" + folder.toUtf8() + "\n";
        WriteAll(Data() + "dossiers.txt", text);
    }

    QJsonObject manifest;
    int inbox = 0, contacts = 0;
    QMap<QString, QString> originals, senders; // by subject
};

TEST_F(OutlookServiceTest, FolderAndContactsGoToTheServiceAndComeBack)
{
    Backup();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 7) << ReadAll(Folder() + "listing.txt").toStdString();
    Rebuild();
    QStringList messageLines, bookLines;
    for (const QString& line : lines) {
        const QString plain = PlainPath(line);
        if (line.section('|', 2, 2) == "$$Address Book" && line.section('|', 4, 4) == "#mailwab7.w$$") {
            bookLines << line;
            EXPECT_EQ(ReadAll(plain), ReadAll(Data() + "#mailwab7.w$$"));
            continue;
        }
        messageLines << line;
        EXPECT_TRUE(line.startsWith("1|7|" + kInbox + '|')) << line.toStdString();
        // Python's email module reads each stored message as the fixture's.
        const ProgramResult parsed = RunPython(
            "import email, email.policy, email.utils, sys\n"
            "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)\n"
            "sys.stdout.write(str(m['Subject'] or '') + '\\n'\n"
            "                 + email.utils.parseaddr(str(m['From'] or ''))[1])\n",
            {plain});
        ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
        const QString subject = QString::fromUtf8(parsed.out).section('\n', 0, 0);
        ASSERT_TRUE(originals.contains(subject)) << subject.toStdString();
        EXPECT_EQ(QString::fromUtf8(parsed.out).section('\n', 1), senders[subject]);
        EXPECT_EQ(RunProgram("cmp", {plain, originals[subject]}).exitCode, 0) << subject.toStdString();
    }
    EXPECT_EQ(messageLines.size(), 6);
    ASSERT_EQ(bookLines.size(), 1);
    const ProgramResult tar = RunProgram("tar", {"-tvf", Data() + "#mailwab7.w$$"});
    EXPECT_TRUE(tar.out.contains(" contacts.toc\n") && tar.out.contains(" 1\n") && tar.out.contains(" 2\n"))
        << tar.out.toStdString();

    // Back into an emptied folder and contacts folder.
    const std::vector<int32_t> contactsBefore = Ids(contacts);
    std::map<std::string, std::string> cardsBefore;
    for (int32_t id : contactsBefore) {
        const VCard card(ReadAll(ItemPath(contacts, id, ".vcf")).toStdString());
        cardsBefore[card.Get("FN", -1)] = card.Text();
    }
    Empty(inbox);
    Empty(contacts);
    Restore("", lines);
    const std::vector<int32_t> restored = Ids(inbox);
    ASSERT_EQ(restored.size(), 6u);
    for (int32_t id : restored) {
        const QString subject = QString::fromStdString(
            outlookmodel::ReadMailProps(inbox, id).value_or(outlookmodel::MailProps{}).subject);
        ASSERT_TRUE(originals.contains(subject)) << subject.toStdString();
        EXPECT_EQ(RunProgram("cmp", {ItemPath(inbox, id, ".eml"), originals[subject]}).exitCode, 0);
    }
    ASSERT_EQ(Ids(contacts).size(), contactsBefore.size());
    for (int32_t id : Ids(contacts)) {
        const VCard card(ReadAll(ItemPath(contacts, id, ".vcf")).toStdString());
        const VCard before(cardsBefore[card.Get("FN", -1)]);
        for (const auto& [property, component] : std::vector<std::pair<std::string, int>>{
                 {"FN", -1}, {"N", 4}, {"ORG", 0}, {"ORG", 1}, {"TITLE", -1}, {"IMPP", -1}})
            EXPECT_EQ(card.Get(property, component), before.Get(property, component)) << property;
    }

    // Again, keeping what is there: the messages are found in their folder and
    // not fetched; the contacts package is restored again and adds nobody.
    service().log().Clear();
    Restore("", lines);
    EXPECT_EQ(Ids(inbox).size(), 6u);
    EXPECT_EQ(Ids(contacts).size(), contactsBefore.size());
    int downloads = 0;
    for (const svc::RequestRecord& r : service().log().Requests())
        downloads += r.path == "/cgi/download.cgi";
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(CoreLog().count(" existant."), 6);
    const QStringList journal = LastJournal();
    EXPECT_EQ(journal.filter(QRegularExpression("^3\\|")).size(), 7) << journal.join('\n').toStdString();

    // Into a chosen folder: below the first store, named after its path.
    const QString target = env.Path("R/");
    Restore(target, messageLines);
    QStringList path = ("Dossiers personnels" + target).split('/', Qt::SkipEmptyParts);
    int folder = 0;
    for (const QJsonValue& f : manifest["folders"].toArray())
        if (f["path"].toString() == path[0])
            folder = f["id"].toInt();
    for (qsizetype i = 1; i < path.size() && folder; ++i) {
        const int parent = folder;
        folder = 0;
        for (int32_t sub : *outlookmodel::ReadIds(outlookmodel::FolderDir(parent) + "folders.txt"))
            if (outlookmodel::ReadFolder(sub)->name == path[i].toStdString())
                folder = sub;
    }
    ASSERT_NE(folder, 0) << "no folder " << path.join('/').toStdString();
    EXPECT_EQ(Ids(folder).size(), 6u);
}

// Two messages alike but for their bodies both go up and both come back
// into their emptied folder; folders whose names differ only by case each
// store and restore their own message. A second restore finds them all.
TEST_F(OutlookServiceTest, TwinsAndFoldersThatDifferOnlyByCaseEachComeBack)
{
    Select({"Amis/", "AMIS/", "Jumeaux/"});
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 4) << ReadAll(Folder() + "listing.txt").toStdString();
    Rebuild();
    const QMap<QString, QList<QByteArray>> stored = PlainByFolderAndSubject(lines);
    const int amis = FolderOf("Dossiers personnels/Amis"), upper = FolderOf("Dossiers personnels/AMIS"),
              twins = FolderOf("Dossiers personnels/Jumeaux");
    ASSERT_EQ(Originals(twins).size(), 2);
    EXPECT_EQ(stored.value("Dossiers personnels/Amis/pour Amis"), Originals(amis));
    EXPECT_EQ(stored.value("Dossiers personnels/AMIS/pour AMIS"), Originals(upper));
    EXPECT_EQ(stored.value("Dossiers personnels/Jumeaux/jumeau"), Sorted(Originals(twins)));

    for (int folder : {amis, upper, twins})
        Empty(folder);
    service().log().Clear();
    Restore("", lines);
    EXPECT_EQ(EndWord(), "RESTORE_END");
    EXPECT_EQ(CoreLog().count(" existant."), 0) << CoreLog().toStdString();
    EXPECT_EQ(Held(amis), Originals(amis));
    EXPECT_EQ(Held(upper), Originals(upper));
    EXPECT_EQ(Sorted(Held(twins)), Sorted(Originals(twins)));

    Restore("", lines);
    EXPECT_EQ(CoreLog().count(" existant."), 4);
    EXPECT_EQ(Ids(twins).size(), 2u);
    EXPECT_EQ(Ids(amis).size(), 1u);
    EXPECT_EQ(Ids(upper).size(), 1u);
}

// A ticked folder stands for the folders below it that no line leaves out
// (those made after the selection too), not for one no line can name.
TEST_F(OutlookServiceTest, AFolderBelowATickedOneIsStoredWithIt)
{
    Select({QString::fromUtf8("Bo\u00eete de r\u00e9ception/")});
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    QStringList folders;
    for (const QString& line : MailLines())
        folders << line.section('|', 2, 2);
    folders.removeDuplicates();
    EXPECT_EQ(folders, QStringList({kInbox, kInbox + "Projets/"}));
}

// A folder whose name holds '/' cannot be looked up by the selection's path:
// it is a failed entry of the run, while a folder removed since the
// selection is no error.
TEST_F(OutlookServiceTest, AFolderNamedWithASlashFailsAndAFolderGoneSinceIsNoError)
{
    const QString slash = QString::fromUtf8("Bo\u00eete de r\u00e9ception/x/y/");
    Select({slash, "Parti/", "Amis/"});
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    const QStringList journal = LastJournal();
    EXPECT_EQ(journal.filter(QRegularExpression("^7\\|")), QStringList({"7|1|7|Dossiers personnels/" + slash}))
        << journal.join('\n').toStdString();
    EXPECT_TRUE(
        CoreLog().contains("-Error-C_RJOutlookScan::Scan() > Dossier illisible : 7|Dossiers personnels/" + slash))
        << CoreLog().toStdString();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("1|7|Dossiers personnels/Amis/|")) << lines[0].toStdString();
}

// The contacts restore tells the truth and finds contacts by what they
// hold: with the store refusing to save, nothing comes back and the run ends
// with errors naming the contact; then a deleted namesake of a contact still
// there comes back, once. Restored to a chosen folder, the contacts are
// written there as vCard files and Outlook's are left alone.
TEST_F(OutlookServiceTest, TheContactsRestoreTellsItsFailuresAndBringsANamesakeBack)
{
    std::vector<int32_t> namesakes;
    for (const char* address : {"jean@ventes.example", "jean@atelier.example"}) {
        VCard card = VCard::Blank();
        card.Set("FN", -1, "Jean Martin");
        card.Set("EMAIL", -1, address);
        namesakes.push_back(outlookmodel::AddItem(contacts, {{".vcf", card.Text()}}));
    }
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|7|Carnet d'adresses\n");
    Backup();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1) << ReadAll(Folder() + "listing.txt").toStdString();
    const std::vector<int32_t> all = Ids(contacts);
    const auto cards = [&] {
        QStringList texts;
        for (int32_t id : Ids(contacts))
            texts << QString::fromUtf8(ReadAll(ItemPath(contacts, id, ".vcf")));
        texts.sort();
        return texts;
    };
    const QStringList before = cards();
    std::vector<int32_t> kept = all;
    kept.erase(std::find(kept.begin(), kept.end(), namesakes[1]));
    ASSERT_TRUE(outlookmodel::WriteIds(outlookmodel::FolderDir(contacts) + "items.txt", kept));

    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "Save\n");
    Restore("", lines);
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "");
    EXPECT_EQ(Ids(contacts), kept);
    EXPECT_TRUE(LastJournal().contains("RESULTAT|JNL_RESTORE_ERRORS")) << LastJournal().join('\n').toStdString();
    EXPECT_TRUE(CoreLog().contains("-Error-Impossible de restaurer 1 contact(s) Outlook : Jean Martin\r\n"))
        << CoreLog().toStdString();

    Restore("", lines);
    EXPECT_TRUE(LastJournal().contains("RESULTAT|JNL_RESTORE_OK"));
    EXPECT_EQ(cards(), before);
    Restore("", lines);
    EXPECT_EQ(cards(), before) << "nobody twice";

    const QString chosen = env.Path("Choisi/");
    QDir().mkpath(chosen);
    Rebuild();
    QDir().mkpath(env.Path("archive"));
    ASSERT_EQ(RunProgram("tar", {"-xf", PlainPath(lines[0]), "-C", env.Path("archive")}).exitCode, 0);
    QMap<QString, QByteArray> vcards;
    for (const QString& entry : QDir(env.Path("archive")).entryList(QDir::Files))
        if (entry != "contacts.toc")
            vcards.insert("Outlook - carnet d'adresses/" + entry + ".vcf", ReadAll(env.Path("archive/") + entry));
    ASSERT_EQ(vcards.size(), qsizetype(all.size()));
    Restore(chosen, lines);
    EXPECT_EQ(ReadTree(chosen), vcards);
    EXPECT_EQ(cards(), before);
    EXPECT_TRUE(LastJournal().contains("RESULTAT|JNL_RESTORE_OK"));
}

// A contacts folder that cannot be reached is a failed entry of the backup,
// with a line saying why, not a run with nothing to store.
TEST_F(OutlookServiceTest, AnUnreachableContactsFolderFailsItsEntry)
{
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|7|Carnet d'adresses\n");
    WriteAll(env.PlatformRoot() + "outlook/faults.txt", "GetDefaultFolder\n");
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    const QStringList journal = LastJournal();
    EXPECT_EQ(journal.filter(QRegularExpression("^7\\|")), QStringList({"7|1|7|Carnet d'adresses"}))
        << journal.join('\n').toStdString();
    EXPECT_TRUE(CoreLog().contains("-Error-Impossible de lire les contacts Outlook")) << CoreLog().toStdString();
}

} // namespace
