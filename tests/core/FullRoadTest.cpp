// The whole road through commands only: a tree backed up twice by the backup
// action into the HTTPS stand-in, then what it stored restored under another
// folder and into the original places, checked with sha256sum, cmp and stat.
#include "BackupFixture.h"
#include "ChoiceList.h"
#include "base/CommandIds.h"
#include "data/StringFile.h"

#include <QFileInfo>
#include <QMap>

namespace {

class FullRoadTest : public BackupTest {
protected:
    // CMD_REQUEST_RESTORE: the listing, kept as "listvault" in the data folder.
    void RequestListing()
    {
        gui.Clear();
        RunCommand(C_RJCommand(CMD_REQUEST_RESTORE));
        ASSERT_EQ(gui.Sent().last(), "2[true]");
    }
    // The newest line of each stored file: a file sent by both backups is listed twice.
    QMap<QString, QString> NewestLines()
    {
        StringFile listing(Data() + "listvault", false, false);
        QMap<QString, QString> newest;
        for (quint32 i = 0; i < listing.GetCount(); ++i) {
            const QString line = listing.Get(i);
            const QString path = line.section('|', 2, 2);
            if (!newest.contains(path) || newest[path].section('|', 9, 9) < line.section('|', 9, 9))
                newest[path] = line;
        }
        return newest;
    }
    // CMD_RESTORE_LIST over the chosen lines.
    void Restore(bool replace, const QString& target, const QStringList& lines)
    {
        gui.Clear();
        service().log().Clear();
        WriteChoiceList(Data() + "torestore", lines);
        C_RJCommand start(CMD_RESTORE_LIST);
        start.AddBool(replace);
        start.AddQString(target);
        start.AddQString(Data() + "torestore");
        RunCommand(start);
    }
    int Downloads()
    {
        int count = 0;
        for (const svc::RequestRecord& r : service().log().Requests())
            count += r.path == "/cgi/download.cgi" ? 1 : 0;
        return count;
    }
    QByteArray Stat(const QString& path) { return RunProgram("stat", {"-c", "%a %i", path}).out; }
};

TEST_F(FullRoadTest, BackedUpTreeComesBackUnderAnotherFolderAndInItsPlace)
{
    Put("big random.bin", Random(3 * 1048576, 1));   // sent alone
    Put("text.txt", Text(20000, 2));
    Put("empty", "");
    Put("été: notes.txt", Text(5000, 3));
    Put("sub dir/photo.jpg", Random(20000, 4));
    Put("deep/a/b/c.dat", Random(5000, 5));
    for (int k = 0; k < 12; ++k)
        Put(QStringLiteral("mixed/f%1%2").arg(k).arg(k % 2 ? ".bin" : ".txt"),
            k % 2 ? Random(300 + 97 * k, quint32(k)) : Text(300 + 131 * k, k));
    Put("skip/secret.txt", "not to be sent");
    Select({"skip/"});
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    Put("text.txt", Text(777, 99), "2026-02-01 08:00:00");
    Put("mixed/new file.txt", Text(555, 98), "2026-02-01 08:00:00");
    TakeManifest();
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");

    RequestListing();
    const QMap<QString, QString> newest = NewestLines();
    const QStringList lines = newest.values();
    const int files = 19;
    ASSERT_EQ(lines.size(), files) << newest.keys().join(',').toStdString();
    EXPECT_FALSE(newest.contains(tree + "skip/secret.txt"));

    // Under another folder: every file, the tree left as it is.
    const QString other = env.Path("R");
    Restore(false, other + "/", lines);
    EXPECT_EQ(GuiOf({"18", "14"}), QStringList({"18[19]", "18[20]", "14[25]"}));
    EXPECT_EQ(gui.Sent().filter(QRegularExpression("^15\\[33\\]$")).size(), files);
    EXPECT_EQ(Downloads(), files);
    CheckManifest(other);
    CheckManifest(QString());
    const QStringList requests = Requests();
    ASSERT_GE(requests.size(), 4);
    EXPECT_TRUE(requests.first().startsWith("RESTORE_START&")) << requests.first().toStdString();
    EXPECT_TRUE(requests[1].startsWith("RESTORE_FTP&")) << requests[1].toStdString();
    EXPECT_EQ(requests.mid(requests.size() - 2), QStringList({"up jnl.3.jnl.gz", "RESTORE_END&action=3"}));
    const QStringList journal = SentJournal(3);
    QStringList keys{"HEURE_DEBUT"};
    for (int k = 0; k < files; ++k)
        keys << "3";
    keys << "HEURE_FIN" << "DUREE" << "NB_FICHIER" << "TAILLE" << "DEBIT" << "CODE" << "RESULTAT" << "DATE";
    EXPECT_EQ(Keys(journal), keys);
    EXPECT_TRUE(journal.contains(QStringLiteral("NB_FICHIER|%1").arg(files)));
    EXPECT_TRUE(journal.contains("CODE|30") && journal.contains("RESULTAT|JNL_RESTORE_OK"));
    EXPECT_TRUE(journal.contains("3|" + Key("été: notes.txt")));

    // In place: half the files deleted and one changed by the user.
    QStringList deleted;
    for (int k = 0; k < lines.size(); k += 2) {
        deleted << lines[k].section('|', 2, 2);
        ASSERT_TRUE(QFile::remove(deleted.last()));
    }
    const QString changed = lines[1].section('|', 2, 2);
    Put(changed.mid(tree.size()), "changed by the user\n", "2026-03-01 12:00:00");
    Restore(false, QString(), lines);
    EXPECT_EQ(gui.Sent().last(), "14[25]");
    EXPECT_EQ(Downloads(), deleted.size());   // the changed file is there: "exist", not fetched
    EXPECT_EQ(ReadAll(changed), QByteArray("changed by the user\n"));
    EXPECT_EQ(Keys(SentJournal(4)).count("3"), files);
    for (const QString& path : deleted)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // Replace set for that one file: the stored content comes back by a rename.
    const QByteArray before = Stat(changed);
    Restore(true, QString(), {lines[1]});
    EXPECT_EQ(gui.Sent().last(), "14[25]");
    EXPECT_NE(Stat(changed).split(' ').value(1), before.split(' ').value(1));
    CheckManifest(QString());
    const ProgramResult same = RunProgram("cmp", {changed, other + changed});
    EXPECT_EQ(same.exitCode, 0) << same.out.toStdString();
    EXPECT_EQ(ReadAll(tree + "skip/secret.txt"), QByteArray("not to be sent"));
}

} // namespace
