// Listing request and restore runs through their commands, against the HTTPS
// stand-in; restored trees checked with sha256sum, cmp and stat.
#include "ActionFixture.h"

#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "base/Utils.h"
#include "core/ActionRequestList.h"
#include "core/ActionRestoreList.h"
#include "data/RecordNames.h"
#include "data/StagedFiles.h"
#include "data/StringFile.h"
#include "support/FakeClock.h"
#include "support/NoDacOverride.h"
#include "support/Process.h"
#include "support/RecordingSink.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Text(int lines, const char* word)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += QByteArray(word) + " line " + QByteArray::number(i) + "\n";
    return text;
}

QByteArray Random(int size, unsigned seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 16);
    }
    return bytes;
}

class RestoreTest : public ActionTest {
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        tree = env.Path("tree/");
        const std::vector<std::pair<QString, QByteArray>> files = {
            {"a.txt", Text(3000, "alpha")},
            {"B.bin", Random(70000, 1)},
            {QString::fromUtf8("sub dir/\xc3\xa9t\xc3\xa9 : note.txt"), Text(10, "accent")},
            {"sub dir/empty", {}},
            {"sub dir/deep/c.dat", Random(300000, 2)},
        };
        for (size_t i = 0; i < files.size(); ++i) {
            const QString path = tree + files[i].first;
            QDir().mkpath(QFileInfo(path).path());
            WriteAll(path, files[i].second);
            paths << path;
            lines << StoreFile(path, i % 2 == 0);
        }
        list = DataFolder() + "torestore";
        WriteChoiceList(list, lines);
        ASSERT_EQ(Sha256(), 0);
    }

    // sha256sum of every file of the tree, written to the manifest.
    int Sha256()
    {
        const ProgramResult r = RunProgram("sha256sum", paths);
        WriteAll(env.Path("manifest"), r.out);
        return r.exitCode;
    }
    // sha256sum -c of the manifest, its paths moved under `root` when given.
    ProgramResult Check(const QString& root = QString())
    {
        QByteArray manifest = ReadAll(env.Path("manifest"));
        if (!root.isEmpty())
            manifest.replace("  /", ("  " + root).toUtf8());
        return RunProgram("sha256sum", {"-c", "--strict", "-"}, manifest);
    }
    C_RJCommand Restore(bool replace, const QString& target, const QString& listPath)
    {
        C_RJCommand start(CMD_RESTORE_LIST);
        start.AddBool(replace);
        start.AddQString(target);
        start.AddQString(listPath);
        return start;
    }
    // The journal the stand-in received last, one key a line.
    QStringList JournalKeys(QString* text = nullptr)
    {
        QDir journals(AccountFolder() + "journals");
        const QStringList names = journals.entryList({"jnl.*.jnl"}, QDir::Files, QDir::Time);
        if (names.isEmpty())
            return {};
        const QString whole = QString::fromUtf8(ReadAll(journals.filePath(names.first())));
        if (text)
            *text = whole;
        QStringList keys;
        for (const QString& line : whole.split('\n', Qt::SkipEmptyParts))
            keys << line.section('|', 0, 0);
        return keys;
    }
    int Downloads()
    {
        return RequestPaths().count("/cgi/download.cgi");
    }
    // Cancels the run once `stalled` holds: it ends within a few seconds (a
    // stalled download ends at its next progress call, about a second), after
    // one download, with one failed entry in the journal, the end request sent
    // and nothing left in the Backup folder.
    void CancelOnceStalled(C_RJAction& action, const std::function<bool()>& stalled)
    {
        for (int i = 0; i < 1200 && !stalled(); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(stalled());
        QElapsedTimer timer;
        timer.start();
        action.Cancel(0);
        ASSERT_TRUE(action.wait(QDeadlineTimer(10000)));
        EXPECT_LT(timer.elapsed(), 4000);
        EXPECT_EQ(gui.Texts().last(), "14[27]");
        EXPECT_EQ(gui.Texts().count("15[13]"), 1);
        const QDir backup(GetAppCenter()->GetBackupPath());
        EXPECT_TRUE(backup.entryList(QDir::Files).isEmpty()) << backup.entryList(QDir::Files).join(' ').toStdString();
        QString journal;
        EXPECT_EQ(JournalKeys(&journal), QStringList({"HEURE_DEBUT", "6", "HEURE_FIN", "DUREE", "NB_FICHIER",
                                                      "TAILLE", "DEBIT", "CODE", "RESULTAT", "DATE"}));
        EXPECT_TRUE(journal.contains("\nNB_FICHIER|0\nTAILLE|0\n")) << journal.toStdString();
        EXPECT_TRUE(journal.contains("\nCODE|35\nRESULTAT|CANCELED_BYUSER\n")) << journal.toStdString();
        EXPECT_TRUE(ScriptBodies().last().startsWith("commande=RESTORE_END&"));
    }
    // Restores the list under `root` and cancels it while the first command
    // shown as `shown` is held; the run ends cancelled.
    void CancelAt(const QString& shown, const QString& root, const QString& choice)
    {
        gui.HoldAt(shown);
        C_RJActionRestoreList prototype;
        auto action = Launch(prototype, Restore(false, root, choice));
        ASSERT_TRUE(gui.WaitHeld(120000));
        action->Cancel(0);
        gui.Release();
        ASSERT_TRUE(action->wait(QDeadlineTimer(120000)));
        EXPECT_EQ(gui.Texts().last(), "14[27]");
    }
    // The files of the Backup folder, hidden ones too.
    QStringList BackupFiles() const
    {
        return QDir(GetAppCenter()->GetBackupPath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // Entries one after the other: the stand-in's faults that count requests
    // then meet the entries in list order.
    void OneLane() { core->GetConfig().Set("backup_threads", "1"); }
    QStringList WithoutProgress()
    {
        QStringList texts = gui.Texts();
        texts.removeIf([](const QString& t) { return t.startsWith("17["); });
        return texts;
    }

    QString tree, list;
    QStringList paths, lines;
};

TEST_F(RestoreTest, ListingRequestFetchesAndSortsWithoutRegardToCase)
{
    C_RJActionRequestRestore prototype;
    Run(prototype, C_RJCommand(CMD_REQUEST_RESTORE));
    EXPECT_EQ(gui.Texts(), QStringList({"15[11]", "2[true]"}));
    EXPECT_TRUE(ScriptBodies().value(0).startsWith("commande=RESTORE_GETLIST&"));
    EXPECT_TRUE(RequestPaths().contains("/cgi/getlist.cgi"));

    StringFile listing(DataFolder() + "listvault", false, false);
    ASSERT_EQ(listing.GetCount(), quint32(lines.size()));
    QStringList names;
    for (quint32 i = 0; i < listing.GetCount(); ++i)
        names << listing.Get(i).section('|', 2, 2).mid(tree.size());
    EXPECT_EQ(names, QStringList({"a.txt", "B.bin", "sub dir/deep/c.dat", "sub dir/empty",
                                  QString::fromUtf8("sub dir/\xc3\xa9t\xc3\xa9 : note.txt")}));
}

TEST_F(RestoreTest, ListingRequestFailuresAnswerFalse)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(C_RJCommand&)> fields;
        int requests;
    };
    const Case cases[] = {
        {"refused", [&] { service().script().ErrorCode("RESTORE_GETLIST", 3, 1); }, [](C_RJCommand&) {}, 1},
        {"500 on the listing", [&] { service().faults().Add({svc::Fault::Kind::Status, "/cgi/getlist.cgi", 1}); },
         [](C_RJCommand&) {}, 2},
        {"wrong password", [&] {
             svc::Account account = *svc::ReadAccount(ServiceDir(), "TEST0001");
             account.values["restore_pass"] = "right";
             ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
         }, [](C_RJCommand& c) { c.AddQString("nope"); }, 1},
        {"two fields", [&] {}, [](C_RJCommand& c) { c.AddQString("a"); c.AddQString("b"); }, 0},
        {"a field that is no text", [&] {}, [](C_RJCommand& c) { c.AddUInt32(7); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui.Clear();
        service().log().Clear();
        c.arrange();
        C_RJCommand start(CMD_REQUEST_RESTORE);
        c.fields(start);
        C_RJActionRequestRestore prototype;
        Run(prototype, start);
        EXPECT_EQ(gui.Texts().filter(QRegularExpression("^2\\[")), QStringList({"2[false]"}));
        EXPECT_EQ(int(service().log().Count()), c.requests);
    }
}

// Whatever comes in place of the listing, the page hears that none came.
TEST_F(RestoreTest, ListingThatCannotBeReadAnswersFalse)
{
    const struct {
        const char* name;
        svc::Fault fault;
        int requests;
        int moreRequests = 0; // that many more may come
    } cases[] = {
        {"a page", {svc::Fault::Kind::Status, "/cgi/getlist.cgi", 1, 200}, 2},
        {"redirected", {svc::Fault::Kind::Status, "/cgi/getlist.cgi", 1, 302}, 2},
        {"cut", {svc::Fault::Kind::Cut, "/cgi/getlist.cgi", 1, 500, 20}, 2},
        // A kept connection closed unanswered is opened again once by the
        // HTTP library; whether the one used was kept depends on the cases
        // before.
        {"reset", {svc::Fault::Kind::Close, "/cgi/getlist.cgi", 2}, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui.Clear();
        service().log().Clear();
        service().faults().Add(c.fault);
        C_RJActionRequestRestore prototype;
        Run(prototype, C_RJCommand(CMD_REQUEST_RESTORE));
        EXPECT_EQ(gui.Texts(), QStringList({"15[11]", "2[false]"}));
        EXPECT_GE(int(service().log().Count()), c.requests);
        EXPECT_LE(int(service().log().Count()), c.requests + c.moreRequests);
    }
}

TEST_F(RestoreTest, PasswordIsEncodedOnTheWireAndMaskedInTheLog)
{
    svc::Account account = *svc::ReadAccount(ServiceDir(), "TEST0001");
    account.values["restore_pass"] = "p&w+";
    ASSERT_TRUE(svc::WriteAccount(ServiceDir(), account));
    C_RJCommand start(CMD_REQUEST_RESTORE);
    start.AddQString("p&w+");
    C_RJActionRequestRestore prototype;
    Run(prototype, start);
    EXPECT_EQ(gui.Texts().last(), "2[true]");
    const QString body = ScriptBodies().value(0);
    EXPECT_TRUE(body.startsWith("commande=RESTORE_REQUEST_GO&restore_pass=p%26w%2B&")) << body.toStdString();
    const ProgramResult pairs = RunPython(
        "import sys, urllib.parse\nprint(dict(urllib.parse.parse_qsl(sys.argv[1]))['restore_pass'])", {body});
    EXPECT_EQ(pairs.out.trimmed(), QByteArray("p&w+"));
    const QByteArray log = ReadAll(env.Home() + "Log/Core.log");
    EXPECT_TRUE(log.contains("restore_pass=***"));
    EXPECT_FALSE(log.contains("p%26w%2B"));
}

TEST_F(RestoreTest, UnderAnotherFolder)
{
    const QString root = env.Path("R/");
    OneLane();
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(false, root, list));

    QStringList expected = {"18[19]"};
    quint64 before = 0, total = 0;
    for (const QString& path : paths)
        total += QFileInfo(path).size();
    for (int i = 0; i < paths.size(); ++i) {
        const quint64 size = QFileInfo(paths[i]).size();
        expected << QStringLiteral("16[%1,%2,%3,%4,%5,%6]").arg(paths[i]).arg(i + 1).arg(paths.size()).arg(before)
                        .arg(size).arg(total)
                 << "15[13]" << "15[5]" << "15[8]" << "15[33]";
        before += size;
    }
    expected << "18[20]" << "14[25]";
    EXPECT_EQ(WithoutProgress(), expected);
    EXPECT_TRUE(gui.Texts().contains("17[100]"));

    const ProgramResult check = Check(root);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    const QStringList bodies = ScriptBodies();
    ASSERT_GE(bodies.size(), 3);
    EXPECT_TRUE(bodies[0].startsWith("commande=RESTORE_START&"));
    EXPECT_TRUE(bodies[1].startsWith("commande=RESTORE_FTP&action="));
    EXPECT_TRUE(bodies.last().startsWith("commande=RESTORE_END&action="));
    QStringList downloads;
    for (const svc::RequestRecord& r : service().log().Requests())
        if (r.path == "/cgi/download.cgi")
            downloads << QString::fromStdString(r.body);
    QStringList wanted;
    for (const QString& line : lines)
        wanted << "fichier=" + line.section('|', 3, 3) + ".enc";
    EXPECT_EQ(downloads, wanted);
    EXPECT_EQ(RequestPaths().filter("uploadv4").size(), 1);

    QString journal;
    QStringList keys = JournalKeys(&journal);
    EXPECT_EQ(keys, QStringList({"HEURE_DEBUT", "3", "3", "3", "3", "3", "HEURE_FIN", "DUREE", "NB_FICHIER",
                                 "TAILLE", "DEBIT", "CODE", "RESULTAT", "DATE"}));
    EXPECT_TRUE(journal.contains(QStringLiteral("\nNB_FICHIER|5\nTAILLE|%1\n").arg(total)));
    EXPECT_TRUE(journal.contains("\nCODE|30\nRESULTAT|JNL_RESTORE_OK\n"));
    EXPECT_TRUE(journal.contains("\n3|0|0|" + paths[0] + "\n"));
}

// A file that a killed run staged on a drive absent at the start goes at the
// next restore, before it stages anything; the run leaves no file of the
// program's form and an empty record.
TEST_F(RestoreTest, ALeftoverOutOfReachAtTheStartGoesAtTheNextRestore)
{
    const QString root = env.Path("R/");
    const QString leftover = root + "sub dir/.solvanta-restore-K1lled";
    ASSERT_TRUE(QDir().mkpath(root + "sub dir"));
    WriteAll(leftover, "half");
    WriteAll(env.Home() + "staged.lst", "+" + QFile::encodeName(leftover).toPercentEncoding("/") + "\n");
    ASSERT_TRUE(QDir().rename(root, env.Path("R-away/")));
    C_RJStagedFiles::Start(env.Home());
    ASSERT_TRUE(QDir().rename(env.Path("R-away/"), root));

    C_RJActionRestoreList prototype;
    Run(prototype, Restore(false, root, list));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    EXPECT_FALSE(QFile::exists(leftover));
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        EXPECT_FALSE(C_RJStagedFiles::IsStagedName(QFile::encodeName(QFileInfo(files.next()).fileName())));
    EXPECT_FALSE(QFile::exists(env.Home() + "staged.lst"));
    const ProgramResult check = Check(root);
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

TEST_F(RestoreTest, ToTheOriginalPlace)
{
    QFile::remove(paths[1]);
    QFile::remove(paths[4]);
    WriteAll(paths[0], "changed by the user\n");
    ASSERT_EQ(RunProgram("touch", {"-d", "2026-02-01 12:00:00", paths[0]}).exitCode, 0);
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(false, "", list));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    EXPECT_EQ(Downloads(), 2);   // only the deleted files; the changed one is already there
    EXPECT_EQ(ReadAll(paths[0]), QByteArray("changed by the user\n"));
    EXPECT_EQ(JournalKeys().count("3"), 5);
    EXPECT_NE(Check().exitCode, 0);

    const QByteArray before = RunProgram("stat", {"-c", "%a %i", paths[0]}).out;
    const QString one = DataFolder() + "torestore1";
    WriteChoiceList(one, {lines[0]});
    Run(prototype, Restore(true, "", one));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    const QByteArray after = RunProgram("stat", {"-c", "%a %i", paths[0]}).out;
    EXPECT_NE(after.split(' ').value(1), before.split(' ').value(1));   // renamed into place
    const ProgramResult check = Check();
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}

// Every failed entry leaves the file that is there byte for byte, under
// another folder and in place; the others are restored. Damaged bytes are
// caught by the listed size and CRC-32 before anything is deciphered, also
// for an item stored without compression (no gzip check of its own), while
// the other entries are fetched at the same time. Faults that count requests
// need the entries one after the other.
TEST_F(RestoreTest, DownloadFaultsLeaveExistingFilesAlone)
{
    const QString root = env.Path("R/");
    const QString damaged = " : Fichier reçu endommagé";
    auto damage = [&](int entry, svc::ServedDamage::Kind kind) {
        return [&, entry, kind] { service().damage().Add(lines[entry].section('|', 3, 3).toStdString() + ".enc", kind); };
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int failed;           // entry that fails
        int downloads;        // its download requests
        QString reason;       // after its journal key
        bool inPlace;
        bool oneLane = false;
    };
    const Case cases[] = {
        {"500 on a download", [&] { service().faults().Add({svc::Fault::Kind::Status, "/cgi/download.cgi", 3}); }, 0, 3, "",
         false, true},
        {"connection cut", [&] {
             svc::Fault cut;
             cut.kind = svc::Fault::Kind::Cut;
             cut.prefix = "/cgi/download.cgi";
             cut.count = 3;
             cut.afterBytes = 1000;
             service().faults().Add(cut);
         }, 0, 3, "", false, true},
        {"byte flipped, compressed", damage(2, svc::ServedDamage::Kind::Flip), 2, 3, damaged, false},
        {"byte flipped, stored plain", damage(1, svc::ServedDamage::Kind::Flip), 1, 3, damaged, false},
        {"byte flipped, stored plain, in place", damage(1, svc::ServedDamage::Kind::Flip), 1, 3, damaged, true},
        {"byte flipped in an empty file's item", damage(3, svc::ServedDamage::Kind::Flip), 3, 3, damaged, true},
        {"truncated", damage(4, svc::ServedDamage::Kind::Truncate), 4, 3, damaged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(root);
        QList<QByteArray> stored;
        for (const QString& path : paths)
            stored << ReadAll(path);
        auto target = [&](int i) { return c.inPlace ? paths[i] : root + paths[i].mid(1); };
        for (int i = 0; i < paths.size(); ++i) {
            if (c.inPlace && i != c.failed)
                continue;
            QDir().mkpath(QFileInfo(target(i)).path());
            WriteAll(target(i), "the user's own copy");
        }
        gui.Clear();
        service().log().Clear();
        service().faults().Clear();
        service().damage().Clear();
        QDir(AccountFolder() + "journals").removeRecursively();
        c.arrange();
        core->GetConfig().Set("backup_threads", c.oneLane ? "1" : "4");
        RecordingLogger log(2);
        FakeClock clock;
        const qint64 start = clock.MonotonicMs();
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(true, c.inPlace ? QString() : root, list));
        EXPECT_EQ(gui.Texts().last(), "14[24]");
        for (int i = 0; i < paths.size(); ++i)
            EXPECT_EQ(ReadAll(target(i)), i == c.failed ? QByteArray("the user's own copy") : stored[i]) << i;
        // Three tries at once: no pause of a second (requests only wait a few ms).
        EXPECT_LT(clock.MonotonicMs() - start, 1000);
        QString journal;
        QStringList keys = JournalKeys(&journal);
        EXPECT_TRUE(journal.contains("\n6|0|0|" + paths[c.failed] + c.reason + "\n")) << journal.toStdString();
        EXPECT_TRUE(journal.contains("\nCODE|35\nRESULTAT|JNL_RESTORE_ERRORS\n"));
        EXPECT_EQ(keys.count("3"), paths.size() - 1);
        EXPECT_EQ(Downloads(), paths.size() - 1 + c.downloads);
        EXPECT_EQ(log.Has("-Error-C_RJActionRestore::restore_file() > Fichier reçu endommagé : " + paths[c.failed]),
                  !c.reason.isEmpty());
        EXPECT_FALSE(log.Has("intégrité non vérifiable"));
        if (c.inPlace)
            WriteAll(paths[c.failed], stored[c.failed]);
    }
    EXPECT_EQ(Sha256(), 0);
}

// The listing's size and CRC fields count only in the form the backup writes
// them: other texts leave the item unverified (restored, with a level-2 line);
// a check of that form that the stored item does not meet refuses it.
TEST_F(RestoreTest, ListedSizeAndCrcDecideWhenTheyHaveTheBackupsForm)
{
    const QString root = env.Path("R/");
    const QString crc = lines[1].section('|', 7, 7), size = lines[1].section('|', 5, 5);
    ASSERT_EQ(crc, PythonCrc(StoredItem(lines[1])));
    // A CRC of decimal digits only reads the same in lower case: one letter then.
    QString lower = crc.toLower();
    if (lower == crc)
        lower.back() = QLatin1Char('a');
    struct Case {
        const char* name;
        QString size, crc;
        bool verified, restored;
    } cases[] = {
        {"as the backup wrote them", size, crc, true, true},
        {"old short CRC", size, "$0", false, true},
        {"lower-case digits", size, lower, false, true},
        {"no '$'", size, crc.mid(1) + "0", false, true},
        {"size not decimal", size + "x", crc, false, true},
        {"words", "n/a", "none", false, true},
        {"another CRC", size, crc == "$00000000" ? "$00000001" : "$00000000", true, false},
        {"another size", QString::number(size.toLongLong() + 1), crc, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList f = lines[1].split('|');
        f[5] = c.size;
        f[7] = c.crc;
        const QString choice = DataFolder() + "torestore-check";
        QFile::remove(choice);
        QFile::remove(choice + ".idx");
        WriteChoiceList(choice, {f.join('|')});
        RemoveTree(root);
        RecordingLogger log(2);
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(true, root, choice));
        EXPECT_EQ(gui.Texts().last(), c.restored ? "14[25]" : "14[24]");
        EXPECT_EQ(QFile::exists(root + paths[1].mid(1)), c.restored);
        EXPECT_EQ(log.Has("C_RJActionRestore::restore_file() > " + paths[1] +
                          " : intégrité non vérifiable (ni taille ni CRC dans la liste)"),
                  !c.verified);
    }
}

// Small items are fetched in memory; a large one goes through the Backup
// folder and comes back whole. One whose expansion outgrows what is kept in
// memory (a file listed far smaller than it is) goes on through the Backup
// folder from the bytes downloaded once, and comes back whole with the
// mismatch logged. None leaves a working file behind.
TEST_F(RestoreTest, LargeItemsAndOnesListedSmallGoThroughTheBackupFolder)
{
    const QString large = tree + "large.log", grown = tree + "grown.log";
    WriteAll(large, Text(300000, "large"));    // beyond what is fetched in memory
    WriteAll(grown, Text(400000, "grown"));
    QStringList choice = {lines[0], StoreFile(large, true)};
    QStringList fields = StoreFile(grown, true).split('|');
    fields[4] = "1000";
    choice << fields.join('|');
    WriteChoiceList(DataFolder() + "torestore-large", choice);
    const QString root = env.Path("R/");
    RecordingLogger log(2);
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(false, root, DataFolder() + "torestore-large"));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    for (const QString& path : {paths[0], large, grown})
        EXPECT_EQ(ReadAll(root + path.mid(1)), ReadAll(path)) << path.toStdString();
    EXPECT_TRUE(log.Has(QStringLiteral("-Error-C_RJDataFile::Restore() > Taille différente de la liste : %1 "
                                       "(%2 octets au lieu de 1000)")
                            .arg(root + grown.mid(1))
                            .arg(QFileInfo(grown).size())));
    EXPECT_EQ(JournalKeys().count("3"), 3);
    EXPECT_EQ(Downloads(), 3);
    EXPECT_EQ(BackupFiles(), QStringList());
}

// A large item goes through the Backup folder: each of its working files is
// this user's alone and goes as soon as the next one is made, and nothing of
// it stays there once it is placed, once its placing failed, or after a cancel.
TEST_F(RestoreTest, ALargeItemLeavesNothingInTheBackupFolder)
{
    const QString path = tree + "large.bin";
    WriteAll(path, Random((4 << 20) + 300000, 7));
    const QString line = StoreFile(path, true);
    const QString local = GetAppCenter()->GetBackupPath() + line.section('|', 3, 3);
    const QString choice = DataFolder() + "torestore-large";
    WriteChoiceList(choice, {line});
    const QString root = env.Path("R/");
    const QString placed = root + path.mid(1);
    OneLane();
    const auto mode = [](const QString& file) { return RunProgram("stat", {"-c", "%a", file}).out.trimmed(); };

    {
        SCOPED_TRACE("restored");
        const struct {
            const char* step;
            QString present, gone;
        } steps[] = {{"15[5]", local + ".enc", QString()},
                     {"15[8]", local + ".gz", local + ".enc"},
                     {"15[33]", local, local + ".gz"}};
        C_RJActionRestoreList prototype;
        gui.HoldAt(steps[0].step);
        auto action = Launch(prototype, Restore(false, root, choice));
        for (size_t i = 0; i < std::size(steps); ++i) {
            SCOPED_TRACE(steps[i].step);
            ASSERT_TRUE(gui.WaitHeld(120000));
            EXPECT_EQ(mode(steps[i].present), "600");
            if (!steps[i].gone.isEmpty())
                EXPECT_FALSE(QFileInfo::exists(steps[i].gone));
            if (i + 1 < std::size(steps))
                gui.HoldAt(steps[i + 1].step);
            gui.Release();
        }
        ASSERT_TRUE(action->wait(QDeadlineTimer(120000)));
        EXPECT_EQ(gui.Texts().last(), "14[25]");
        EXPECT_EQ(RunProgram("cmp", {path, placed}).exitCode, 0);
        EXPECT_EQ(BackupFiles(), QStringList());
    }
    {
        SCOPED_TRACE("placing refused: a folder stands where the file goes, one download");
        RemoveTree(root);
        ASSERT_TRUE(QDir().mkpath(placed));
        service().log().Clear();
        gui.Clear();
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(true, root, choice));
        EXPECT_EQ(gui.Texts().last(), "14[24]");
        EXPECT_EQ(Downloads(), 1);
        EXPECT_TRUE(QFileInfo(placed).isDir());
        EXPECT_EQ(BackupFiles(), QStringList());
    }
    {
        SCOPED_TRACE("cancelled while expanded");
        RemoveTree(root);
        gui.Clear();
        CancelAt("15[8]", root, choice);
        EXPECT_FALSE(QFileInfo::exists(placed));
        EXPECT_EQ(BackupFiles(), QStringList());
    }
}

// When existing files are kept, a file made at an entry's place while the
// entry was fetched is kept too, whether the entry came in memory or through
// the Backup folder: the restored copy goes and the entry counts as there.
TEST_F(RestoreTest, AFileMadeAtItsPlaceDuringTheDownloadIsKept)
{
    const QString large = tree + "large.bin";
    WriteAll(large, Random((4 << 20) + 300000, 7));
    const QString choice = DataFolder() + "torestore-kept";
    WriteChoiceList(choice, {lines[0], StoreFile(large, true)});
    const QString root = env.Path("R/");
    const QStringList placed = {root + paths[0].mid(1), root + large.mid(1)};
    OneLane();
    RecordingLogger log(2);
    C_RJActionRestoreList prototype;
    gui.HoldAt("15[33]");
    auto action = Launch(prototype, Restore(false, root, choice));
    for (int i = 0; i < placed.size(); ++i) {
        ASSERT_TRUE(gui.WaitHeld(120000));
        EXPECT_FALSE(QFileInfo::exists(placed[i])) << i;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(placed[i]).path()));
        WriteAll(placed[i], "made meanwhile\n");
        if (i + 1 < placed.size())
            gui.HoldAt("15[33]");
        gui.Release();
    }
    ASSERT_TRUE(action->wait(QDeadlineTimer(120000)));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    EXPECT_EQ(JournalKeys().count("3"), 2);
    EXPECT_EQ(QDir(QFileInfo(placed[0]).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.txt", "large.bin"}));
    for (const QString& path : placed) {
        EXPECT_EQ(ReadAll(path), QByteArray("made meanwhile\n")) << path.toStdString();
        EXPECT_TRUE(
            log.Has("C_RJActionRestore::restore_file() > " + path.mid(root.size() - 1) + " déjà existant."))
            << path.toStdString();
    }
    EXPECT_EQ(BackupFiles(), QStringList());
}

// A cancel, from "Arreter" or from the program's end, that comes while an
// entry is put in place lets that entry finish and ends the run before the
// next one: the journal tells the cut run from a complete one, with what it
// restored, and the entries left stay unrestored.
TEST_F(RestoreTest, ACancelBetweenEntriesIsJournalledAsACancel)
{
    OneLane();
    const QString root = env.Path("R/");
    CancelAt("15[33]", root, list);
    EXPECT_EQ(ReadAll(root + paths[0].mid(1)), ReadAll(paths[0]));
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_FALSE(QFileInfo::exists(root + paths[i].mid(1))) << i;
    QString journal;
    EXPECT_EQ(JournalKeys(&journal), QStringList({"HEURE_DEBUT", "3", "HEURE_FIN", "DUREE", "NB_FICHIER", "TAILLE",
                                                  "DEBIT", "CODE", "RESULTAT", "DATE"}));
    EXPECT_TRUE(journal.contains(QStringLiteral("\nNB_FICHIER|1\nTAILLE|%1\n").arg(QFileInfo(paths[0]).size())))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains("\nCODE|30\nRESULTAT|CANCELED_BYUSER\n")) << journal.toStdString();
}

// A link already inside the chosen folder, to a folder elsewhere, is never
// written through: the entries below it are refused ("6|"), the others are
// restored, and nothing appears where the link leads.
TEST_F(RestoreTest, ALinkInsideTheRestoreFolderIsNotWrittenThrough)
{
    const QString root = env.Path("R/");
    const QString elsewhere = env.Path("elsewhere/");
    QDir().mkpath(elsewhere);
    struct Case {
        const char* name;
        QString link;
        QList<int> refused;
    } cases[] = {
        {"first folder", root + tree.mid(1).section('/', 0, 0), {0, 1, 2, 3, 4}},
        {"a folder of three entries", root + tree.mid(1) + "sub dir", {2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTree(root);
        QDir().mkpath(GetDirPart(c.link));
        ASSERT_TRUE(QFile::link(elsewhere, c.link));
        QDir(AccountFolder() + "journals").removeRecursively();
        RecordingLogger log(2);
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(true, root, list));
        EXPECT_EQ(gui.Texts().last(), "14[24]");
        EXPECT_EQ(RunProgram("find", {"-P", elsewhere, "-mindepth", "1"}).out, QByteArray());
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_TRUE(log.Has("-Error-Lien refusé : " + c.link));
        QString journal;
        JournalKeys(&journal);
        for (int i = 0; i < paths.size(); ++i) {
            const bool refused = c.refused.contains(i);
            EXPECT_TRUE(journal.contains((refused ? "\n6|0|0|" : "\n3|0|0|") + paths[i] + "\n")) << i;
            if (!refused)
                EXPECT_EQ(ReadAll(root + paths[i].mid(1)), ReadAll(paths[i])) << i;
        }
    }
}

// Back at their own places, the entries below a link put where the backup
// had a folder of the chosen tree ("sub dir" -> a private folder) fail
// ("6|"), the run ends with errors and nothing is written where the link
// leads, neither new files nor, when replacing, over the files there. The
// links above the chosen folder are followed as the user laid them out.
TEST_F(RestoreTest, ALinkWhereTheBackupHadAFolderIsNotWrittenThrough)
{
    WriteAll(DataFolder() + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + tree.toUtf8() + "\n");
    const QString vault = env.Path("vault/");
    const QString link = tree + "sub dir";
    ASSERT_TRUE(QDir().rename(link, env.Path("sub dir moved")));
    ASSERT_TRUE(QFile::link(vault, link));
    const QString deep = vault + "deep/c.dat", note = vault + GetNamePart(paths[2]);
    const struct {
        bool replace;
        QStringList there; // files of the vault that the restored ones would replace
    } cases[] = {{false, {}}, {true, {deep, note}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replace);
        RemoveTree(vault);
        WriteAll(vault + "keep.txt", "the vault's");
        for (const QString& path : c.there)
            WriteAll(path, "the vault's");
        const QByteArray before = RunProgram("find", {"-P", vault, "-printf", "%P %s %i %T@\n"}).out;
        QFile::remove(paths[0]);
        QDir(AccountFolder() + "journals").removeRecursively();
        RecordingLogger log(2);
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(c.replace, "", list));
        EXPECT_EQ(gui.Texts().last(), "14[24]");
        EXPECT_EQ(RunProgram("find", {"-P", vault, "-printf", "%P %s %i %T@\n"}).out, before);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(log.Has("-Error-Lien refusé : " + link));
        QString journal;
        JournalKeys(&journal);
        for (int i = 0; i < paths.size(); ++i)
            EXPECT_TRUE(journal.contains((i >= 2 ? "\n6|0|0|" : "\n3|0|0|") + paths[i] + "\n")) << i;
        EXPECT_TRUE(journal.contains("\nCODE|35\nRESULTAT|JNL_RESTORE_ERRORS\n"));
        EXPECT_EQ(ReadAll(paths[0]), Text(3000, "alpha"));
    }

    // The chosen folder backed up through a link above it ("via" -> "real").
    const QString via = env.Path("via/"), real = env.Path("real/");
    WriteAll(real + "chosen/x.txt", "through the user's link\n");
    ASSERT_TRUE(QFile::link(real, via.chopped(1)));
    const QString one = DataFolder() + "torestore-via";
    WriteChoiceList(one, {StoreFile(via + "chosen/x.txt", true)});
    WriteAll(DataFolder() + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + via.toUtf8() + "chosen/\n");
    ASSERT_TRUE(QFile::remove(real + "chosen/x.txt"));
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(false, "", one));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    EXPECT_EQ(ReadAll(real + "chosen/x.txt"), "through the user's link\n");
}

// Restoring as root a shared folder in which another local user (nobody)
// replaced a folder by a link to a folder of root's own: nothing is written
// there, and the run ends with errors.
TEST_F(RestoreTest, AnotherUsersLinkIsNotWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as a second local user (nobody) needs root";
    WriteAll(DataFolder() + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + tree.toUtf8() + "\n");
    const QString vault = env.Path("vault/");
    WriteAll(vault + "keep.txt", "root's own");
    ASSERT_EQ(::chmod(QFile::encodeName(vault).constData(), 0700), 0);
    // Anyone may enter the test's folder and write in the shared tree, whose "sub dir" is nobody's.
    ASSERT_EQ(::chmod(QFile::encodeName(env.Root()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(tree).constData(), 0777), 0);
    ASSERT_EQ(RunProgram("chown", {"-R", "65534", tree + "sub dir"}).exitCode, 0);
    const QByteArray folder = QFile::encodeName(tree + "sub dir"), moved = folder + " moved",
                     target = QFile::encodeName(vault.chopped(1));
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only system calls in the child of a process with threads.
        if (::syscall(SYS_setuid, 65534) != 0)
            ::_exit(90);
        ::_exit(::rename(folder.constData(), moved.constData()) == 0
                        && ::symlink(target.constData(), folder.constData()) == 0
                    ? 0
                    : 91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 90)
        GTEST_SKIP() << "cannot act as nobody here";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(QFileInfo(tree + "sub dir").isSymLink());

    RecordingLogger log(2);
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(true, "", list));
    EXPECT_EQ(gui.Texts().last(), "14[24]");
    EXPECT_EQ(QDir(vault).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"keep.txt"}));
    EXPECT_TRUE(log.Has("-Error-Lien refusé : " + tree + "sub dir"));
}

// A start the service refused, or one that got no reply, is no cancel: the
// run ends as a start that failed, with nothing downloaded and no journal.
TEST_F(RestoreTest, StartThatFailsIsToldAsAFailedStart)
{
    struct Case {
        const char* name;
        std::function<void(svc::ScriptRegistry&)> fault;
    };
    const Case cases[] = {
        {"refused", [](svc::ScriptRegistry& s) { s.ErrorCode("RESTORE_START", 5, 1); }},
        {"empty reply", [](svc::ScriptRegistry& s) { s.ReplyOnce("RESTORE_START", ""); }},
        {"HTML page", [](svc::ScriptRegistry& s) { s.ReplyOnce("RESTORE_START", "<html><body>x</body></html>"); }},
        {"HTTP 500", [](svc::ScriptRegistry& s) { s.StatusOnce("RESTORE_START", 500); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gui.Clear();
        service().log().Clear();
        c.fault(service().script());
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(false, env.Path("R/"), list));
        QStringList told = gui.Texts();
        told.removeAll("14[28]"); // the service out of reach, for the requests without a reply
        EXPECT_EQ(told, QStringList({"18[20]", "14[43]"}));
        EXPECT_EQ(Downloads(), 0);
        EXPECT_TRUE(JournalKeys().isEmpty());
        EXPECT_FALSE(QFile::exists(Tmp() + "journal"));
        EXPECT_TRUE(QDir(GetAppCenter()->GetLogsPath()).entryList({"jnl.*"}).isEmpty());
    }
}

TEST_F(RestoreTest, TargetBelowAFileAsksNothing)
{
    WriteAll(env.Path("plain"), "a file");
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(false, env.Path("plain/R/"), list));
    EXPECT_EQ(gui.Texts(), QStringList({"14[23]", "18[20]"}));
    EXPECT_EQ(service().log().Count(), 0u);
}

// Without either key of the file cipher (a store reset with the account) the
// restore starts nothing: no download, no file written, the GUI told why.
TEST_F(RestoreTest, WithoutTheAccountsKeysNothingIsRestored)
{
    for (const char* key : {"clef1", "clef2"}) {
        gui.Clear();
        core->GetConfig().Set(key, "");
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(true, env.Path("R/"), list));
        EXPECT_EQ(gui.Texts(), QStringList({"14[45]", "18[20]"})) << key;
        EXPECT_EQ(service().log().Count(), 0u) << key;
        EXPECT_FALSE(QFile::exists(env.Path("R/"))) << key;
        core->GetConfig().Set(key, key == std::string("clef1") ? kKey1 : kKey2);
    }
    EXPECT_TRUE(ReadAll(env.Home() + "Log/Core.log")
                    .contains("-Error-C_RJAction::HasCipherKeys() > no account keys: not started"));
}

// Listing lines whose path or reference would reach outside, names the
// backup never stores ('|', '\\', a line break, bytes that are not UTF-8)
// and a line that is no listing line: each is refused once, at once, without
// a download or another try, by one lane or by several. Names with
// any other control character are the files' own: restored under that very
// name, and logged with it shown as '?'.
TEST_F(RestoreTest, UnsafeEntriesAreRefusedAndControlCharactersComeBack)
{
    const QString root = env.Path("R/");
    const auto named = [&](const QString& name) {
        return QString(lines[0]).replace("|" + tree + "a.txt|", "|" + tree + name + "|");
    };
    const QStringList refused = {named("../../escape.txt"), named("a||b.txt"), named("a\\b.txt"),
                                 named("a\rb.txt"), named(QString::fromUtf8("not\xc3\xa9utf8.txt"))};
    const QStringList controls = {"tab\there", "a\x01.txt", "\x1b[2Ja.txt", "a\x7f.txt"};
    QStringList kept;
    for (const QString& name : controls)
        kept << named(name);
    QString slashRef = lines[1];
    slashRef.replace("|r2|", "|store/r2|");
    QString parentRef = lines[1];
    parentRef.replace("|r2|", "|..|");
    const QString notListing = "this is not a listing line\n";
    const QString choice = DataFolder() + "torestore2";
    WriteChoiceList(choice, refused + kept + QStringList{slashRef, notListing, parentRef, lines[3]});
    // The same length in bytes: the list's index still holds.
    QByteArray bytes = ReadAll(choice);
    ASSERT_EQ(bytes.count("not\xc3\xa9utf8"), 1);
    bytes.replace("not\xc3\xa9utf8", "not\xff\xfeutf8");
    WriteAll(choice, bytes);
    for (const char* lanes : {"1", "4"}) {
        SCOPED_TRACE(lanes);
        core->GetConfig().Set("backup_threads", lanes);
        service().log().Clear();
        RemoveTree(root);
        RecordingLogger log(2);
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(false, root, choice));
        EXPECT_EQ(gui.Texts().last(), "14[24]");
        EXPECT_FALSE(QFile::exists(env.Path("escape.txt")));
        EXPECT_FALSE(QFile::exists(root + "escape.txt"));
        EXPECT_TRUE(
            log.Has("C_RJActionRestoreList::restore_execute() > Erreur de format : this is not a listing line"));
        QStringList keys{"HEURE_DEBUT"};
        for (int k = 0; k < refused.size(); ++k)
            keys << "6";
        for (int k = 0; k < controls.size(); ++k)
            keys << "3";
        keys << "6"
             << "6"
             << "3"
             << "HEURE_FIN"
             << "DUREE"
             << "NB_FICHIER"
             << "TAILLE"
             << "DEBIT"
             << "CODE"
             << "RESULTAT"
             << "DATE";
        EXPECT_EQ(JournalKeys(), keys);
        EXPECT_EQ(log.Lines().filter("Chemin refusé : ").size(), refused.size())
            << log.Lines().filter("-Error-").join('\n').toStdString();
        for (const char* shown : {"../../escape.txt", "a|b.txt", "a\\b.txt", "a?b.txt"})
            EXPECT_TRUE(log.Has("-Error-C_RJDataFile::Restore() > Chemin refusé : " + tree + shown)) << shown;
        EXPECT_EQ(log.Lines().filter("Référence refusée pour ").size(), 2);
        // The good entries went out, and only they.
        EXPECT_EQ(Downloads(), 1 + controls.size());
        EXPECT_EQ(ReadAll(root + paths[3].mid(1)), ReadAll(paths[3]));
        for (const QString& name : controls)
            EXPECT_EQ(ReadAll(root + tree.mid(1) + name), ReadAll(paths[0])) << PrintableName(name).toStdString();
        EXPECT_TRUE(
            log.Has("C_RJActionRestoreList::restore_execute() > Restauration de : " + tree + "?[2Ja.txt OK."));
        EXPECT_TRUE(log.Lines().filter(QRegularExpression("[\\x00-\\x1f\\x7f]")).isEmpty());
        QStringList names = QDir(root + tree.mid(1)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QStringList expected = controls;
        expected << "sub dir";
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

// A failure on this computer that another try would meet again fails its
// entry once, after one download: a file standing where a folder goes, or a
// folder the user cannot write. Each entry below it is downloaded once, by
// one lane or by several, and the others are restored.
TEST_F(RestoreTest, ALocalFailureFailsEachItemAfterOneDownload)
{
    const QString root = env.Path("R/");
    const QString subDir = root + tree.mid(1) + "sub dir";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool needsNoDacOverride;
    } cases[] = {
        {"a file where the folder goes", [&] { WriteAll(subDir, "a file of the user's"); }, false},
        {"a folder that cannot be written",
         [&] {
             QDir().mkpath(subDir);
             QFile::setPermissions(subDir,
                                   QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
         },
         true},
    };
    for (const Case& c : cases) {
        for (const char* lanes : {"1", "4"}) {
            SCOPED_TRACE(std::string(c.name) + ", lanes " + lanes);
            if (QFileInfo(subDir).isDir())
                QFile::setPermissions(subDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            RemoveTree(root);
            QDir().mkpath(GetDirPart(subDir));
            c.arrange();
            ScopedNoDacOverride noOverride;
            if (c.needsNoDacOverride && !noOverride.Dropped())
                GTEST_SKIP() << "cannot give up the right to write any folder";
            core->GetConfig().Set("backup_threads", lanes);
            service().log().Clear();
            QDir(AccountFolder() + "journals").removeRecursively();
            C_RJActionRestoreList prototype;
            Run(prototype, Restore(false, root, list));
            EXPECT_EQ(gui.Texts().last(), "14[24]");
            EXPECT_EQ(Downloads(), paths.size());
            QString journal;
            JournalKeys(&journal);
            for (int i = 0; i < paths.size(); ++i) {
                const bool below = paths[i].startsWith(tree + "sub dir/");
                EXPECT_TRUE(journal.contains((below ? "\n6|0|0|" : "\n3|0|0|") + paths[i] + "\n")) << i;
                if (!below)
                    EXPECT_EQ(ReadAll(root + paths[i].mid(1)), ReadAll(paths[i])) << i;
            }
            EXPECT_EQ(BackupFiles(), QStringList());
        }
    }
}

// The listed size checks nothing of the stored bytes: an item that passes
// its own checks (the download's CRC, the gzip and tar checks) is put in
// place whatever size its listing line gives, one that does not read
// included, in memory or through the Backup folder, with the mismatch logged
// and no error for the run. The stored bytes replace the user's copy.
TEST_F(RestoreTest, AVerifiedItemIsRestoredWhateverItsListedSize)
{
    const QString large = tree + "large.bin";
    WriteAll(large, Random((4 << 20) + 300000, 9));
    const QString largeLine = StoreFile(large, false);
    const auto withSize = [](const QString& line, const QString& size) {
        QStringList f = line.split('|');
        f[4] = size;
        return f.join('|');
    };
    const auto sizeOf = [](const QString& line) { return line.section('|', 4, 4).toLongLong(); };
    const QStringList listed = {QString::number(sizeOf(lines[0]) + 1), QString::number(sizeOf(lines[1]) - 1),
                                "99999999999999999999", "n/a", QString::number(sizeOf(largeLine) + 1)};
    const QStringList choice = {withSize(lines[0], listed[0]),  withSize(lines[1], listed[1]),
                                withSize(lines[2], listed[2]),  withSize(lines[4], listed[3]),
                                withSize(largeLine, listed[4]), lines[3]};
    WriteChoiceList(DataFolder() + "torestore-sizes", choice);
    const QString root = env.Path("R/");
    const QList<QString> mismatched = {paths[0], paths[1], paths[2], paths[4], large};
    for (const QString& path : mismatched)
        WriteAll(root + path.mid(1), "the user's own copy");
    RecordingLogger log(2);
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(true, root, DataFolder() + "torestore-sizes"));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    for (int k = 0; k < mismatched.size(); ++k) {
        const QString& path = mismatched[k];
        EXPECT_EQ(ReadAll(root + path.mid(1)), ReadAll(path)) << path.toStdString();
        EXPECT_TRUE(log.Has(QStringLiteral("-Error-C_RJDataFile::Restore() > Taille différente de la liste : %1 "
                                           "(%2 octets au lieu de %3)")
                                .arg(root + path.mid(1))
                                .arg(QFileInfo(path).size())
                                .arg(listed[k])))
            << path.toStdString();
    }
    EXPECT_EQ(log.Lines().filter("Taille différente de la liste").size(), mismatched.size());
    EXPECT_EQ(ReadAll(root + paths[3].mid(1)), ReadAll(paths[3]));
    EXPECT_EQ(Downloads(), choice.size());
    EXPECT_EQ(JournalKeys(), QStringList({"HEURE_DEBUT", "3", "3", "3", "3", "3", "3", "HEURE_FIN", "DUREE",
                                          "NB_FICHIER", "TAILLE", "DEBIT", "CODE", "RESULTAT", "DATE"}));
    EXPECT_EQ(BackupFiles(), QStringList());
}

TEST_F(RestoreTest, CancelDuringAStalledDownload)
{
    svc::Fault stall;
    stall.kind = svc::Fault::Kind::Stall;
    stall.prefix = "/cgi/download.cgi";
    stall.count = 1;
    stall.afterBytes = 200000;
    stall.stallMs = 60000;
    service().faults().Add(stall);
    OneLane();
    const QString choice = DataFolder() + "torestore-big";
    WriteChoiceList(choice, {lines[4], lines[0]});
    C_RJActionRestoreList prototype;
    auto action = Launch(prototype, Restore(false, env.Path("R/"), choice));
    // Cancelled once the download has brought a good part of the stored item
    // (a third of it: the download shows 0 to 70 %).
    CancelOnceStalled(*action, [&] {
        static const QRegularExpression progress("^17\\[([0-9]+)\\]$");
        for (const QString& text : gui.Texts()) {
            const int percent = progress.match(text).captured(1).toInt();
            if (percent >= 23 && percent < 70)
                return true;
        }
        return false;
    });
    // The further tries and entries never began.
    EXPECT_FALSE(gui.Texts().contains("15[5]"));
}

// Old items come back through the outside library; without it they fail
// and newer items are not affected.
TEST_F(RestoreTest, OldItemsNeedTheOutsideLibrary)
{
    const QString old = tree + "old.txt";
    WriteAll(old, Text(50, "old"));
    const QString stored = AccountFolder() + "store/r99.enc";
    const ProgramResult enc = RunProgram("openssl", {"enc", "-des-ede", "-K", QByteArray(QByteArray(kKey1) + kKey2).toHex(),
                                                     "-in", old, "-out", stored});
    ASSERT_EQ(enc.exitCode, 0) << enc.err.toStdString();
    const QString oldLine = QStringLiteral("0|0|%1|r99|%2|1|x|$0|0|2026-01-05 10:00:00|1\n").arg(old).arg(QFileInfo(old).size());
    const QString choice = DataFolder() + "torestore-old";
    WriteChoiceList(choice, {oldLine, lines[1]});
    const QString root = env.Path("R/");

    RecordingLogger log(2);
    C_RJActionRestoreList without;
    Run(without, Restore(false, root, choice));
    EXPECT_TRUE(log.Has("-Error-Impossible de charger RJDCrypt.dll"));
    EXPECT_EQ(JournalKeys().mid(1, 2), QStringList({"6", "3"}));
    EXPECT_FALSE(QFile::exists(root + old.mid(1)));
    EXPECT_EQ(ReadAll(root + paths[1].mid(1)), ReadAll(paths[1]));

    ASSERT_TRUE(QFile::copy(QStringLiteral(SOLVANTA_RJDCRYPT_LIB), env.Home() + "libRJDCrypt.so"));
    QDir(AccountFolder() + "journals").removeRecursively();
    C_RJActionRestoreList with;
    Run(with, Restore(true, root, choice));
    EXPECT_EQ(gui.Texts().last(), "14[25]");
    EXPECT_EQ(RunProgram("cmp", {old, root + old.mid(1)}).exitCode, 0);
}

// A download answered with a redirect fails like any other (three tries, the
// download's error line) and leaves nothing under the item's name; the other
// entries come back.
TEST_F(RestoreTest, RedirectedDownloadFailsAndLeavesNoFile)
{
    const QString root = env.Path("R/");
    OneLane();
    service().faults().Add({svc::Fault::Kind::Status, "/cgi/download.cgi", 3, 302});
    RecordingLogger log(2);
    C_RJActionRestoreList prototype;
    Run(prototype, Restore(true, root, list));
    EXPECT_EQ(gui.Texts().last(), "14[24]");
    EXPECT_FALSE(QFileInfo::exists(root + paths[0].mid(1)));
    for (int i = 1; i < paths.size(); ++i)
        EXPECT_EQ(ReadAll(root + paths[i].mid(1)), ReadAll(paths[i])) << i;
    const QDir backup(GetAppCenter()->GetBackupPath());
    EXPECT_TRUE(backup.entryList(QDir::Files).isEmpty()) << backup.entryList(QDir::Files).join(' ').toStdString();
    EXPECT_TRUE(
        log.Has("-Error-C_RJActionRestore::restore_file() > Erreur lors du telechargement de " + paths[0]));
    EXPECT_FALSE(log.Has("Fichier reçu endommagé"));
    QString journal;
    JournalKeys(&journal);
    EXPECT_TRUE(journal.contains("\n6|0|0|" + paths[0] + "\n")) << journal.toStdString();
    EXPECT_EQ(Downloads(), paths.size() - 1 + 3);
}

// A late success is followed by a pause: one second after the second try,
// two after the third.
TEST_F(RestoreTest, LateSuccessPausesBeforeTheNextEntry)
{
    const QString one = DataFolder() + "torestore-one";
    WriteChoiceList(one, {lines[1]});
    for (const auto& [failures, pauseMs] : {std::pair<int, qint64>{0, 0}, {1, 1000}, {2, 2000}}) {
        SCOPED_TRACE(failures);
        service().faults().Clear();
        if (failures > 0)
            service().faults().Add({svc::Fault::Kind::Status, "/cgi/download.cgi", failures});
        QDir(AccountFolder() + "journals").removeRecursively();
        FakeClock clock;
        const qint64 start = clock.MonotonicMs();
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(true, env.Path("R/"), one));
        EXPECT_EQ(gui.Texts().last(), "14[25]");
        EXPECT_EQ(JournalKeys().value(1), "3");
        const qint64 waited = clock.MonotonicMs() - start;
        EXPECT_GE(waited, pauseMs);
        EXPECT_LT(waited, pauseMs + 500);
    }
}

// Entries fetched four at a time give what one after the other gives: the same
// commands to the GUI in the same order (progress aside), the same journal
// lines and the same files. The list also holds a line that is no listing
// line and the same entry twice (the second finds the first in place).
TEST_F(RestoreTest, FourLanesGiveTheCommandsJournalAndFilesOfOneLane)
{
    QStringList many = lines;
    for (int i = 0; i < 40; ++i) {
        const QString path = tree + QStringLiteral("many/f%1.dat").arg(i);
        QDir().mkpath(QFileInfo(path).path());
        WriteAll(path, i % 3 == 0 ? Text(i * 40, "many") : Random(500 + i * 997, 100 + i));
        paths << path;
        many << StoreFile(path, i % 2 == 0);
    }
    ASSERT_EQ(Sha256(), 0);
    many.insert(7, "this is not a listing line\n");
    many.insert(20, many[12]);
    const QString choice = DataFolder() + "torestore-many";
    WriteChoiceList(choice, many);

    QStringList shown[2], journals[2];
    int downloads[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        core->GetConfig().Set("backup_threads", run == 0 ? "1" : "4");
        gui.Clear();
        service().log().Clear();
        QDir(AccountFolder() + "journals").removeRecursively();
        const QString root = env.Path(QStringLiteral("R%1/").arg(run));
        C_RJActionRestoreList prototype;
        Run(prototype, Restore(false, root, choice));
        shown[run] = WithoutProgress();
        EXPECT_EQ(shown[run].last(), "14[24]");   // the line that is no listing line
        EXPECT_TRUE(gui.Texts().contains("17[100]"));
        QString journal;
        JournalKeys(&journal);
        for (const QString& line : journal.split('\n'))
            if (line.startsWith("3|") || line.startsWith("6|") || line.startsWith("NB_FICHIER|") ||
                line.startsWith("TAILLE|") || line.startsWith("CODE|"))
                journals[run] << line;
        downloads[run] = Downloads();
        const ProgramResult check = Check(root);
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        EXPECT_TRUE(QDir(root).exists());
    }
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(journals[1], journals[0]);
    EXPECT_EQ(journals[0].count(), 46 + 3);
    EXPECT_EQ(downloads[1], downloads[0]);
    EXPECT_EQ(downloads[0], 45);
}

// A cancel while the first entry's download stalls, the lanes having fetched
// the next entries (small: in memory): nothing is put in place, nothing stays
// in the Backup folder, and only the entry whose turn it was is journalled
// (failed).
TEST_F(RestoreTest, ACancelStopsEveryLaneAndLeavesNoFile)
{
    // Beyond what is fetched in memory: its download is seen growing on the disk.
    const QString path = tree + "big.bin";
    WriteAll(path, Random(5 << 20, 200));
    const QString big = StoreFile(path, false);
    svc::Fault stall;
    stall.kind = svc::Fault::Kind::Stall;
    stall.prefix = "/cgi/download.cgi";
    stall.afterBytes = 100000;   // only the big item's download reaches it
    stall.stallMs = 60000;
    service().faults().Add(stall);
    const QString choice = DataFolder() + "torestore-stalled";
    WriteChoiceList(choice, {big, lines[0], lines[1], lines[2], lines[3]});
    core->GetConfig().Set("backup_threads", "4");
    const QString root = env.Path("R/");
    C_RJActionRestoreList prototype;
    auto action = Launch(prototype, Restore(false, root, choice));
    const QString backup = GetAppCenter()->GetBackupPath();
    // A machine gets a lane a core, up to the lanes' limit; beside the stalled
    // one they fetch the small items read ahead of it, two entries a lane.
    const int lanes = qMin(C_RJRestoreLanes::kLanes, QThread::idealThreadCount());
    const int fetched = lanes > 1 ? qMin(4, 2 * lanes - 2) : 0;
    CancelOnceStalled(*action, [&] {
        if (QFileInfo(backup + big.section('|', 3, 3) + ".enc").size() < 50000)
            return false;
        QStringList asked;
        for (const svc::RequestRecord& r : service().log().Requests())
            if (r.path == "/cgi/download.cgi")
                asked << QString::fromStdString(r.body);
        for (int i = 0; i < fetched; ++i)
            if (!asked.contains("fichier=" + lines[i].section('|', 3, 3) + ".enc"))
                return false;
        return true;
    });
    EXPECT_EQ(RunProgram("find", {root, "-type", "f"}).out, QByteArray());
}

} // namespace
