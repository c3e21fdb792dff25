// The whole road through commands only: a tree backed up twice by the backup
// action into the HTTPS stand-in, then what it stored restored under another
// folder and into the original places, checked with sha256sum, cmp and stat.
#include "BackupFixture.h"
#include "ChoiceList.h"
#include "base/CommandIds.h"
#include "data/RecordNames.h"
#include "data/StringFile.h"
#include "support/DeepPath.h"
#include "support/NoDacOverride.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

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

// The version count the program sends holds at the service: a file changed
// before each of five backups keeps its last three stored versions, a file
// never changed its one, and the newest comes back byte for byte.
TEST_F(FullRoadTest, AFileChangedAtEachOfFiveBackupsKeepsItsLastVersionsUpToTheCount)
{
    C_RJCommand count(CMD_SEND_CONFIG);
    count.AddQString("&numversions=3");
    RunCommand(count);
    ASSERT_EQ(svc::ReadSettings(account).at("numversions"), "3");
    Put("same.txt", Text(1000, 1));
    Select();
    QByteArray newest;
    for (int k = 1; k <= 5; ++k) {
        newest = Random(4000 + 4 * k, quint32(k));
        Put("changed.bin", newest, qPrintable(QStringLiteral("2026-01-0%1 10:00:00").arg(k)));
        Backup();
        ASSERT_EQ(EndWord(), "BACKUP_END");
    }

    RequestListing();
    StringFile listing(Data() + "listvault", false, false);
    QStringList dates, unchanged;
    for (quint32 i = 0; i < listing.GetCount(); ++i) {
        const QString line = listing.Get(i);
        (line.section('|', 2, 2) == tree + "changed.bin" ? dates : unchanged) << line.section('|', 9, 9);
    }
    dates.sort();
    EXPECT_EQ(dates, QStringList({"2026-01-03 10:00:00", "2026-01-04 10:00:00", "2026-01-05 10:00:00"}));
    EXPECT_EQ(unchanged.size(), 1);
    EXPECT_EQ(QDir(Folder() + "store").entryList({"*.enc"}).size(), 4);

    const QString other = env.Path("R");
    Restore(false, other + "/", {NewestLines().value(tree + "changed.bin")});
    EXPECT_EQ(gui.Sent().last(), "14[25]");
    EXPECT_EQ(ReadAll(other + tree + "changed.bin"), newest);
}

// Trees as users have them: names of the longest lengths, a path deeper than
// 4096 bytes, private, shared and executable files, and plain files named
// like an address book. All come back whole with their modes and times, under
// another folder and in their place; the next backup then sends nothing, and
// a size changed within the same second is sent.
TEST_F(FullRoadTest, TreeEdgesComeBackWholeWithModesAndTimes)
{
    Put("long/" + QString(246, 'n') + ".txt", Text(3000, 1));
    Put("long/" + QString(251, 'm') + ".txt", Random(2000, 2));
    const QStringList modes{"600", "640", "755"};
    for (const QString& mode : modes) {
        Put("modes/" + mode, Text(400, mode.toInt()));
        ASSERT_EQ(RunProgram("chmod", {mode, tree + "modes/" + mode}).exitCode, 0);
    }
    for (const QString& name : {"#mailwab0.w$$", "#mailwab7.w$$", "copy of #mailwab.w$$ notes.txt"})
        Put("book/" + name, Text(300, name.size()));
    const QString deep = "deep/" + DeepFolders(22, 200) + "/bottom.bin";
    ASSERT_TRUE(WriteDeepFile(tree, deep, Random(4000, 3), 1767607200));
    TakeManifest("deep");
    const QByteArray deepHash = Sha256InDeepFolder(tree, deep, {"bottom.bin"}).out;
    ASSERT_TRUE(deepHash.endsWith(" bottom.bin\n"));
    QMap<QString, QByteArray> stats;   // `stat -c '%a %Y'` of the files with chosen modes
    for (const QString& mode : modes)
        stats[mode] = RunProgram("stat", {"-c", "%a %Y", tree + "modes/" + mode}).out;
    Select();
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");

    // GNU tar and Python's tarfile read the real modes and times in the packages.
    const ProgramResult listed =
        RunPython(ReadAll(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/core/backup_rebuild.py"),
                  {Folder(), kKey1, kKey2, "-"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    for (const QString& mode : modes) {
        const QStringList line =
            QString::fromUtf8(listed.out).split('\n').filter("|" + tree + "modes/" + mode + "|").value(0).split('|');
        ASSERT_EQ(line.size(), 4) << mode.toStdString();
        EXPECT_EQ(line[2] + "\n", stats[mode]);
        const QString permissions = mode == "600" ? "-rw-------" : mode == "640" ? "-rw-r-----" : "-rwxr-xr-x";
        EXPECT_TRUE(line[3].startsWith(permissions + " 0/0 ")) << line[3].toStdString();
        EXPECT_TRUE(line[3].endsWith(" 2026-01-05 10:00:00 Fic")) << line[3].toStdString();
    }

    // Every line stays a file line: no look-alike became an address book.
    RequestListing();
    const QStringList lines = NewestLines().values();
    ASSERT_EQ(lines.size(), 9);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("0|0|" + tree)) << line.toStdString();

    const QString other = env.Path("R");
    auto checkRestored = [&](const QString& root) {
        CheckManifest(root);
        EXPECT_EQ(Sha256InDeepFolder(root + tree, deep, {"-c", "-"}, deepHash).exitCode, 0);
        for (const QString& mode : modes)
            EXPECT_EQ(RunProgram("stat", {"-c", "%a %Y", root + tree + "modes/" + mode}).out, stats[mode]);
    };
    Restore(false, other + "/", lines);
    EXPECT_EQ(gui.Sent().last(), "14[25]");
    checkRestored(other);
    // Each item as the service sends it was checked against the listing
    // (small ones are downloaded into memory): Python's zlib agrees.
    for (const QString& line : lines)
        EXPECT_EQ(PythonCrc(Folder() + "store/" + line.section('|', 3, 3) + ".enc"), line.section('|', 7, 7));

    ASSERT_TRUE(RemoveTree(tree));
    Restore(false, QString(), lines);
    EXPECT_EQ(gui.Sent().last(), "14[25]");
    checkRestored(QString());

    // What came back is what was stored: nothing to send.
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=5&error_str=");
    EXPECT_EQ(Uploads().size(), 1);   // the journal

    // Rewritten within the same second: the date text is the same, the size is not.
    Put("modes/640", Text(401, 640));
    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_END");
    const QStringList sent = SentJournal(5).filter(QRegularExpression("^[127]\\|"));
    EXPECT_EQ(sent, QStringList({"2|" + Key("modes/640")}));
}

// Every name the backup stores comes back under that very name: punctuation,
// spaces at either end, leading dots and dashes, letters of any script, and
// control characters, a tab among them, in folders and files alike.
TEST_F(FullRoadTest, PunctuatedNamesComeBackNameForName)
{
    const QStringList names = {
        "tab\there.txt",
        "tab\tdir/inner\tfile",
        "bell\x07 ring",
        "esc\x1b[1m bold",
        QString("del") + QChar(0x7F),
        "a;b,c'd\"e`f.txt",
        " lead and trail space ",
        "#hash %pct &amp $dollar !bang.txt",
        "*star?q[br]{cu}(pa)~ti=eq+pl@at^ca.jpg",
        "-dash first",
        ".hidden",
        "...three dots",
        "trailing.",
        QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xc3\xbc \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80.txt"),
        "sub: colon/<lt>gt>.dat",
    };
    QMap<QString, QByteArray> stored;
    for (int k = 0; k < names.size(); ++k) {
        stored[names[k]] = k % 2 ? Random(3000 + 101 * k, quint32(k)) : Text(2000 + 97 * k, k);
        Put(names[k], stored[names[k]]);
    }
    Select();
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    RequestListing();
    const QStringList lines = NewestLines().values();
    ASSERT_EQ(lines.size(), names.size());

    // Each file under its name, and nothing else.
    const auto restoredAs = [&](const QString& root) {
        QStringList found;
        QDirIterator it(root + tree, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid((root + tree).size());
        found.sort();
        QStringList expected = names;
        expected.sort();
        EXPECT_EQ(found, expected);
        for (const QString& name : names)
            EXPECT_EQ(ReadAll(root + tree + name), stored[name]) << PrintableName(name).toStdString();
    };
    const QString other = env.Path("R");
    Restore(false, other + "/", lines);
    EXPECT_EQ(gui.Sent().last(), "14[25]");
    restoredAs(other);

    ASSERT_TRUE(RemoveTree(tree));
    Restore(false, QString(), lines);
    EXPECT_EQ(gui.Sent().last(), "14[25]");
    restoredAs(QString());
    EXPECT_FALSE(CoreLog().contains("Chemin refusé"));
}

// What the backup cannot take is a failed item, not a silent gap: a folder of
// mode 000 (read as a user, without root's read capabilities) and a file
// swapped for a link to a file outside the selection after the scan. The run
// ends with 1; the link's target is not stored.
TEST_F(FullRoadTest, AnUnreadableFolderAndALinkSwappedInAreFailedItems)
{
    Put("ok.txt", Text(100, 1));
    Put("locked/inside.txt", Text(100, 2));
    Put("swap/victim.txt", Text(100, 3));
    WriteAll(env.Path("outside/secret.txt"), "not in the selection");
    ASSERT_EQ(RunProgram("chmod", {"000", tree + "locked"}).exitCode, 0);
    Select();
    {
        ScopedNoDacOverride asAUser;
        // The file becomes a link once the scan is over.
        BackupChangingAtTheCompare([&] {
            QFile::remove(tree + "swap/victim.txt");
            QFile::link(env.Path("outside/secret.txt"), tree + "swap/victim.txt");
        });
    }
    RunProgram("chmod", {"755", tree + "locked"});
    EXPECT_TRUE(QFileInfo(tree + "swap/victim.txt").isSymLink());
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
    EXPECT_TRUE(gui.Sent().contains("13[22]"));
    const QStringList journal = SentJournal(1);
    QStringList items = journal.filter(QRegularExpression("^[127]\\|"));
    items.sort();
    EXPECT_EQ(items, QStringList({"1|" + Key("ok.txt"), "7|" + Key("locked"), "7|" + Key("swap/victim.txt")}));
    const QByteArray listing = ReadAll(Folder() + "listing.txt");
    EXPECT_EQ(listing.count('\n'), 1);
    EXPECT_TRUE(listing.contains(("|" + tree + "ok.txt|").toUtf8()));
}

// A file written to after the scan (the compare starts then) is not stored:
// its item fails, the run ends with errors and the log names it. The next
// backup scans it again and stores it, listed with the size of its bytes, and
// it comes back.
TEST_F(FullRoadTest, AFileWrittenToSinceTheScanIsStoredByTheNextBackupAndComesBack)
{
    const struct {
        const char* name;
        std::function<void(const QString&)> change;
    } cases[] = {
        {"appended to",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write("one more line\n"), 14);
         }},
        {"rewritten to the same size", [](const QString& path) { WriteAll(path, Random(5000, 3)); }},
        {"truncated", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 1000)); }},
    };
    const QString other = env.Path("R");
    int action = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree = env.Path(QStringLiteral("tree%1/").arg(action));
        Put("ok.txt", Text(100, 1));
        Put("log.txt", Text(5000, 2));
        Select();
        const QString log = tree + "log.txt";
        BackupChangingAtTheCompare([&] { c.change(log); });
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=1&error_str=");
        QStringList items = SentJournal(++action).filter(QRegularExpression("^[127]\\|"));
        items.sort();
        EXPECT_EQ(items, QStringList({"1|" + Key("ok.txt"), "7|" + Key("log.txt")}));
        EXPECT_TRUE(CoreLog().contains("-Error-C_RJDataFile::Save() > Fichier modifie depuis l'analyse : " + log));
        EXPECT_FALSE(ReadAll(Folder() + "listing.txt").contains(("|" + log + "|").toUtf8()));

        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_END");
        EXPECT_EQ(SentJournal(++action).filter(QRegularExpression("^[127]\\|")),
                  QStringList({"1|" + Key("log.txt")}));
        RequestListing();
        const QString line = NewestLines().value(log);
        EXPECT_EQ(line.section('|', 4, 4), QString::number(QFileInfo(log).size()));

        Restore(false, other + "/", {line});
        EXPECT_EQ(gui.Sent().last(), "14[25]");
        EXPECT_TRUE(SentJournal(++action).contains("RESULTAT|JNL_RESTORE_OK"));
        EXPECT_EQ(ReadAll(other + log), ReadAll(log));
    }
}

} // namespace
