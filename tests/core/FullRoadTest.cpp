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
#include <QThread>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <utility>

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

// A file written to after the scan (the compare starts then) is stored as it
// is when opened, listed with the size of its bytes, in the same run, and
// it comes back; the next backup has nothing to send.
TEST_F(FullRoadTest, AFileWrittenToSinceTheScanIsStoredAsOpenedAndComesBack)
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
        {"replaced by rename",
         [](const QString& path) {
             WriteAll(path + ".new", Random(7000, 4));
             ASSERT_TRUE(
                 std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData())
                 == 0);
         }},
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
        EXPECT_EQ(EndWord(), "BACKUP_END");
        QStringList items = SentJournal(++action).filter(QRegularExpression("^[127]\\|"));
        items.sort();
        EXPECT_EQ(items, QStringList({"1|" + Key("log.txt"), "1|" + Key("ok.txt")}));
        RequestListing();
        const QString line = NewestLines().value(log);
        EXPECT_EQ(line.section('|', 4, 4), QString::number(QFileInfo(log).size()));

        Restore(false, other + "/", {line});
        EXPECT_EQ(gui.Sent().last(), "14[25]");
        EXPECT_TRUE(SentJournal(++action).contains("RESULTAT|JNL_RESTORE_OK"));
        EXPECT_EQ(ReadAll(other + log), ReadAll(log));

        Backup();
        EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=5&error_str="); // nothing to send
        ++action;
    }
}

// A file rewritten at the same size right after its read, in the second of
// that read, keeps its date to the second and its size: the run looks at it
// again once that second is over and the next backup stores it, although
// the listing's date and size match. The run after that sends nothing.
TEST_F(FullRoadTest, AChangeInTheSecondOfTheReadIsStoredByTheNextRun)
{
    Put("ok.txt", Text(100, 1));
    Put("same.bin", Random(4096, 1));
    Select();
    const QString file = tree + "same.bin";
    const QByteArray last = Random(4096, 3);
    qint64 readSecond = -1, rewriteSecond = -2;
    gui.onSent = [&](const QString& text) {
        struct stat st {};
        if (text == "15[3]") {
            // Written at the start of a second, so that its read falls in it.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            QThread::msleep(quint64(1000 - now % 1000 + 5));
            WriteAll(file, Random(4096, 2));
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            readSecond = st.st_mtim.tv_sec;
        } else if (text == "16[" + file + "]") {
            WriteAll(file, last);
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
            rewriteSecond = st.st_mtim.tv_sec;
        }
    };
    Backup();
    gui.onSent = nullptr;
    ASSERT_EQ(EndWord(), "BACKUP_END");
    if (readSecond != rewriteSecond)
        GTEST_SKIP() << "the machine took more than the rest of the second to read the file";
    EXPECT_EQ(ReadAll(Data() + "arenvoyer.txt"), (Key("same.bin") + "\n").toUtf8());
    EXPECT_TRUE(CoreLog().contains("-Error-C_RJActionBackup::backup_execute() > Fichier modifie apres sa lecture, "
                                   "envoye a la prochaine sauvegarde : "
                                   + Key("same.bin")));

    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(SentJournal(2).filter(QRegularExpression("^[127]\\|")), QStringList({"2|" + Key("same.bin")}));
    EXPECT_FALSE(QFile::exists(Data() + "arenvoyer.txt"));
    // Two versions of one date and size: the one stored last is listed last.
    RequestListing();
    StringFile listing(Data() + "listvault", false, false);
    QStringList versions;
    for (quint32 i = 0; i < listing.GetCount(); ++i)
        if (listing.Get(i).section('|', 2, 2) == file)
            versions << listing.Get(i);
    ASSERT_EQ(versions.size(), 2);
    Restore(false, env.Path("R") + "/", {versions.last()});
    EXPECT_EQ(ReadAll(env.Path("R") + file), last);

    Backup();
    EXPECT_EQ(EndWord(), "BACKUP_ERROR_END&error_code=5&error_str=");
}

// Files in use while backups run: each backup stores each of them whole, as
// one version of it, and it comes back. `use` runs on its own thread from
// the first backup to the end of the last; `check` gets the restored copy.
class FilesInUseTest : public FullRoadTest {
protected:
    void BackUpWhileInUse(const QString& relative, int backups, const std::function<void(std::atomic<bool>&)>& use,
                          const std::function<void(const QByteArray&)>& check)
    {
        Select();
        const QString file = tree + relative;
        std::atomic<bool> stop{false};
        std::thread user([&] { use(stop); });
        for (int k = 1; k <= backups; ++k) {
            SCOPED_TRACE(k);
            Backup();
            const QStringList journal = SentJournal(2 * k - 1);
            EXPECT_TRUE(journal.contains((k == 1 ? "1|" : "2|") + Key(relative)));
            // Only a file the program makes and deletes as it goes (SQLite's
            // journal) may be gone by its packing, failing its item.
            const QStringList failed = journal.filter(QRegularExpression("^7\\|"));
            EXPECT_EQ(failed, failed.filter(QRegularExpression("-journal$")));
            EXPECT_EQ(EndWord(), failed.isEmpty() ? "BACKUP_END" : "BACKUP_ERROR_END&error_code=1&error_str=");
            RequestListing();
            const QString line = NewestLines().value(file);
            const QString other = env.Path(QStringLiteral("R%1").arg(k));
            Restore(false, other + "/", {line});
            EXPECT_EQ(gui.Sent().last(), "14[25]");
            const QByteArray restored = ReadAll(other + file);
            EXPECT_EQ(line.section('|', 4, 4), QString::number(restored.size()));
            check(restored);
        }
        stop = true;
        user.join();
    }
};

// An editor's autosave: a whole new file renamed over the old one twice a second.
TEST_F(FilesInUseTest, AFileReplacedByRenameTwiceASecondIsStoredAsOneWholeVersion)
{
    const QString file = tree + "draft.txt";
    const auto version = [](int k) { return Text(20000 + 37 * k, k); };
    Put("draft.txt", version(0));
    BackUpWhileInUse(
        "draft.txt", 2,
        [&](std::atomic<bool>& stop) {
            for (int k = 1; !stop; ++k) {
                WriteAll(env.Path("draft.new"), version(k));
                ::rename(QFile::encodeName(env.Path("draft.new")).constData(),
                         QFile::encodeName(file).constData());
                QThread::msleep(500);
            }
        },
        [&](const QByteArray& restored) {
            const int k = restored.mid(5, restored.indexOf(' ', 5) - 5).toInt();
            EXPECT_EQ(restored, version(k));
        });
}

// A log appended every few milliseconds: each backup stores a whole prefix of it.
TEST_F(FilesInUseTest, ALogAppendedWithoutPauseIsStoredAsAPrefixAtEachBackup)
{
    const QString file = tree + "app.log";
    Put("app.log", Text(300000, 1));
    BackUpWhileInUse(
        "app.log", 3,
        [&](std::atomic<bool>& stop) {
            QFile out(file);
            if (!out.open(QIODevice::Append | QIODevice::Unbuffered))
                return;
            for (int k = 0; !stop; ++k) {
                out.write("entry " + QByteArray::number(k) + " of the log\n");
                QThread::msleep(3);
            }
        },
        [&](const QByteArray& restored) {
            EXPECT_GE(restored.size(), 300000);
            EXPECT_TRUE(ReadAll(file).startsWith(restored));
        });
}

// A database written by SQLite in bursts, as a mail client writes: each backup
// stores the database file. A copy from a read that settled between two
// commits passes SQLite's own check; a read that never settled (a slow machine
// may not find the pause) is told in the log and stored whole, as read.
TEST_F(FilesInUseTest, AnSQLiteDatabaseBeingWrittenIsStoredAtEachBackup)
{
    const QString writer = R"py(
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("pragma journal_mode=delete")
db.execute("create table if not exists t(k integer primary key, v text)")
while not os.path.exists(sys.argv[2]):
    db.execute("begin")
    for i in range(20):
        db.execute("insert into t(v) values(?)", ("x" * 300,))
    db.execute("commit")
    time.sleep(0.05)
)py";
    const QString check = R"py(
import sqlite3, sys
print(sqlite3.connect(sys.argv[1]).execute("pragma integrity_check").fetchone()[0])
)py";
    const QString file = tree + "mail.sqlite";
    QDir().mkpath(tree);
    ASSERT_EQ(
        RunPython(
            "import sqlite3, sys\nsqlite3.connect(sys.argv[1]).execute('create table t(k integer primary key, v text)')",
            {file})
            .exitCode,
        0);
    const QString stopFile = env.Path("stop-writing");
    BackUpWhileInUse(
        "mail.sqlite", 2,
        [&](std::atomic<bool>& stop) {
            std::thread python([&] { RunPython(writer, {file, stopFile}); });
            while (!stop)
                QThread::msleep(10);
            WriteAll(stopFile, "");
            python.join();
        },
        [&, unsettled = 0](const QByteArray& restored) mutable {
            const int told = CoreLog().count("Fichier modifie pendant la lecture : " + file);
            EXPECT_TRUE(restored.startsWith(QByteArray("SQLite format 3", 16)));
            if (std::exchange(unsettled, told) < told)
                return;
            WriteAll(env.Path("copy.sqlite"), restored);
            EXPECT_EQ(RunPython(check, {env.Path("copy.sqlite")}).out, "ok\n");
            QFile::remove(env.Path("copy.sqlite"));
        });
}

// Packages leave the temporary folder once sent.
TEST_F(FullRoadTest, SentPackagesLeaveTheTemporaryFolder)
{
    for (int k = 0; k < 600; ++k)
        Put(QStringLiteral("small/f%1.txt").arg(k), Text(200 + k, k));
    Select();
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    EXPECT_EQ(Uploads().filter("pqt").size(), 3);
    EXPECT_EQ(QDir(Tmp() + "Backup").entryList({"pqt*"}, QDir::Files), QStringList());
}

} // namespace
