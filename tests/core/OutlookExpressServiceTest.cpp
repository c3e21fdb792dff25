// Outlook Express folders through the real backup and restore actions, the
// store component and mail agent stand-ins, against the HTTPS stand-in of
// the service: what the service stored is rebuilt by openssl and gzip
// (backup_rebuild.py) and compared with the store's message files.
#include "MailServiceFixture.h"
#include "mail/OEStoreSeed.h"

#include <QJsonArray>

namespace {

constexpr int kAmis = 21, kAMIS = 22, kTwins = 24;

class OutlookExpressServiceTest : public MailServiceTest {
protected:
    void SetUp() override
    {
        MailServiceTest::SetUp();
        const QJsonObject manifest = SeedOEStore(env, {"--odd"});
        store = manifest["store"].toString();
        wab = manifest["wab"].toString();
        for (const QJsonValue& m : manifest["messages"].toArray())
            originals[m["folder"].toInt()] << ReadAll(m["path"].toString());
    }

    void Select(const QStringList& folders)
    {
        QByteArray text("RJ\x01\x01");
        for (const QString& folder : folders)
            text += "1|6|Dossiers locaux/" + folder.toUtf8() + "\n";
        WriteAll(Data() + "dossiers.txt", text);
    }
    // The message files the folder holds now, in its order.
    QList<QByteArray> Held(int folder)
    {
        QList<QByteArray> held;
        for (const QByteArray& line : ReadAll(store + QStringLiteral("f%1/index.txt").arg(folder)).split('\n'))
            if (!line.isEmpty())
                held << ReadAll(store
                                + QStringLiteral("f%1/%2.eml").arg(folder).arg(QString(line.split('\t')[0])));
        return held;
    }
    void Empty(int folder)
    {
        const QString dir = store + QStringLiteral("f%1/").arg(folder);
        for (const QString& name : QDir(dir).entryList({"*.eml"}, QDir::Files))
            QFile::remove(dir + name);
        WriteAll(dir + "index.txt", "");
    }

    QString store, wab;
    QMap<int, QList<QByteArray>> originals; // by store folder
};

// Two messages alike but for their bodies both go up and both come back
// into their emptied folder; folders whose names differ only by case each
// store and restore their own message. A second restore finds them all.
TEST_F(OutlookExpressServiceTest, TwinsAndFoldersThatDifferOnlyByCaseEachComeBack)
{
    Select({"Perso/Amis/", "Perso/AMIS/", "Jumeaux/"});
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 4) << ReadAll(Folder() + "listing.txt").toStdString();
    Rebuild();
    const QMap<QString, QList<QByteArray>> stored = PlainByFolderAndSubject(lines);
    EXPECT_EQ(stored.value("Dossiers locaux/Perso/Amis/pour Amis"), originals[kAmis]);
    EXPECT_EQ(stored.value("Dossiers locaux/Perso/AMIS/pour AMIS"), originals[kAMIS]);
    EXPECT_EQ(stored.value("Dossiers locaux/Jumeaux/jumeau"), Sorted(originals[kTwins]));

    for (int folder : {kAmis, kAMIS, kTwins})
        Empty(folder);
    service().log().Clear();
    Restore("", lines);
    EXPECT_EQ(EndWord(), "RESTORE_END");
    EXPECT_EQ(CoreLog().count(" existant."), 0) << CoreLog().toStdString();
    EXPECT_EQ(Held(kAmis), originals[kAmis]);
    EXPECT_EQ(Held(kAMIS), originals[kAMIS]);
    EXPECT_EQ(Sorted(Held(kTwins)), Sorted(originals[kTwins]));

    Restore("", lines);
    EXPECT_EQ(CoreLog().count(" existant."), 4);
    EXPECT_EQ(Held(kAmis).size(), 1);
    EXPECT_EQ(Held(kAMIS).size(), 1);
    EXPECT_EQ(Held(kTwins).size(), 2);
}

// A folder whose name holds '/' cannot be looked up by the selection's path:
// it is a failed entry of the run, while a folder removed since the
// selection is no error.
TEST_F(OutlookExpressServiceTest, AFolderNamedWithASlashFailsAndAFolderGoneSinceIsNoError)
{
    Select({"a/b/", "Parti/", "Perso/Amis/"});
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    const QStringList journal = SentJournal(1);
    EXPECT_EQ(journal.filter(QRegularExpression("^7\\|")), QStringList({"7|1|6|Dossiers locaux/a/b/"}))
        << journal.join('\n').toStdString();
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJOEScan::Scan() > Dossier illisible : 6|Dossiers locaux/a/b/"))
        << CoreLog().toStdString();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("1|6|Dossiers locaux/Perso/Amis/|")) << lines[0].toStdString();
}

// The address book as a user restores it: a WAB file changed since the
// backup is kept under "Conserver" and replaced under "Remplacer"; restored
// to a chosen folder it is written there and the live file is left alone.
TEST_F(OutlookExpressServiceTest, TheAddressBookIsKeptUnlessReplacedAndGoesWhereItIsSent)
{
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01"
                                      "1|6|Dossiers locaux/Carnet d'adresses\n");
    const QByteArray stored = ReadAll(wab);
    Backup();
    const QStringList lines = MailLines();
    ASSERT_EQ(lines.size(), 1) << ReadAll(Folder() + "listing.txt").toStdString();
    const QByteArray newer = stored + "entries added since the backup";
    WriteAll(wab, newer);

    Restore("", lines);
    EXPECT_EQ(ReadAll(wab), newer);
    EXPECT_EQ(CoreLog().count(" existant."), 1);

    const QString chosen = env.Path("Choisi/");
    QDir().mkpath(chosen);
    Restore(chosen, lines);
    EXPECT_EQ(ReadTree(chosen),
              (QMap<QString, QByteArray>{{"Outlook Express - carnet d'adresses/Carnet d'adresses.wab", stored}}));
    EXPECT_EQ(ReadAll(wab), newer);

    Restore("", lines, true);
    EXPECT_EQ(ReadAll(wab), stored);
    EXPECT_EQ(CoreLog().count(" existant."), 1);
    EXPECT_TRUE(LastJournal().contains("RESULTAT|JNL_RESTORE_OK"));
}

} // namespace
