// Backups from the selection to the service stand-in over HTTPS, checked with
// outside tools: what the service stored is deciphered by openssl, gunzipped,
// untarred by GNU tar and compared with sha256sum.
#include "BackupFixture.h"
#include "ChoiceList.h"
#include "base/CommandIds.h"
#include "base/Utils.h"
#include "core/ActionBackup.h"
#include "core/CoreParts.h"
#include "core/SchedulerImpl.h"
#include "data/DataLVFormat.h"
#include "data/MailScannerFactory.h"
#include "data/ToolGzip.h"
#include "link/Connect.h"
#include "link/ConnectConfig.h"
#include "mail/ListedMail.h"
#include "mail/MailScanners.h"
#include "mail/OEStoreSeed.h"
#include "platform/Clock.h"
#include "platform/SystemFacts.h"
#include "routes_script.h"
#include "support/PlatformSeeds.h"
#include "support/PumpUntil.h"
#include "support/Unshared.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <ctime>
#include <functional>

namespace {

// Text and random items in a package, compressed whole in memory and
// streamed (above 4 MiB) come back whole through outside gzip.
TEST_F(BackupTest, ItemsOfEveryKindAndSizeComeBackThroughOutsideGzip)
{
    int seed = 10;
    for (const int size : {5000, 1048575, 1500000, 4 * 1048576 + 1}) {
        Put(QStringLiteral("text%1.txt").arg(size), Text(size, seed++));
        Put(QStringLiteral("random%1.bin").arg(size), Random(size, quint32(seed++)));
    }
    Select();
    TakeManifest();
    Backup();
    ASSERT_EQ(EndWord(), "BACKUP_END");
    CheckRebuild(env.Path("rebuilt"));
}

TEST_F(BackupTest, FirstBackupSendsTheTreeUnchangedSendsNothingChangesSendOnlyThemselves)
{
    Put("alone-exact", Random(1048576, 1));
    Put("packed-below", Random(1048575, 2));
    Put("big random.bin", Random(3 * 1048576, 3));
    Put("empty", "");
    Put("été: notes.txt", Text(5000, 4));
    Put("sub dir/photo.jpg", Random(20000, 5));
    for (int k = 0; k < 30; ++k)
        Put(QStringLiteral("mixed/f%1%2").arg(k).arg(k % 3 == 0 ? ".txt" : k % 3 == 1 ? ".bin" : ".jpg"),
            k % 3 == 0 ? Text(100 + 97 * k, k) : Random(100 + 131 * k, quint32(k)));
    Put("skip/secret.txt", "not to be sent");
    Select({"skip/"});
    TakeManifest();

    Backup();

    // The GUI: the start, and the end after the last package.
    const QStringList sent = GuiOf({"1", "13", "15", "16", "18"});
    ASSERT_GE(sent.size(), 12);
    EXPECT_EQ(GuiOf({"1", "13", "15", "18"}).mid(0, 7), QStringList({"1[true]", "13[15]", "15[2]", "15[34]", "15[11]", "15[3]", "18[15]"}));
    EXPECT_EQ(sent.mid(sent.size() - 5), QStringList({"16[]", "15[9]", "15[12]", "13[16]", "18[16]"}));
    EXPECT_TRUE(sent.contains("15[32]") && sent.contains("15[7]") && sent.contains("15[4]") && sent.contains("15[10]"));
    for (const QString& s : gui.Sent()) {
        if (s.startsWith(QLatin1String("17["))) {
            EXPECT_LE(s.mid(3).chopped(1).toInt(), 100) << s.toStdString();
        }
    }

    // The service: the requests in order, the first byte for byte.
    const QStringList requests = Requests();
    ASSERT_GE(requests.size(), 7);
    // The keep-alive thread starts first: in paced time its NOOP may come before.
    QStringList bodies;
    for (const svc::RequestRecord& r : service().log().Requests())
        if (!Q(r.body).startsWith("commande=NOOP&"))
            bodies << Q(r.body);
    ASSERT_FALSE(bodies.isEmpty());
    EXPECT_EQ(bodies.first(), "commande=BACKUP_REQUEST_GO&type_backup=20&lang=fr_FR&gmt_bias=0");
    const int items = 36;
    const QString total = QString::number(1048576 + 1048575 + 3 * 1048576 + 5000 + 20000 + [] {
        qint64 sum = 0;
        for (int k = 0; k < 30; ++k)
            sum += k % 3 == 0 ? 100 + 97 * k : 100 + 131 * k;
        return sum;
    }());
    EXPECT_EQ(requests.mid(0, 4), QStringList({"BACKUP_REQUEST_GO&type_backup=20", "getlist",
                                               "BACKUP_START&addvolume=" + total + "&size=" + total + "&action=1",
                                               "BACKUP_FTP&action=1"}));
    QStringList uploads = requests.mid(4, requests.size() - 6);
    ASSERT_EQ(uploads.size(), 3) << uploads.join(',').toStdString();   // two alone, one package
    EXPECT_LT(uploads[0].mid(3).toInt(), uploads[1].mid(3).toInt());
    EXPECT_EQ(uploads[2], "up pqt.tgz");
    EXPECT_EQ(requests.mid(requests.size() - 2), QStringList({"up jnl.1.jnl.gz", "BACKUP_END&action=1"}));

    // What the service stored comes back whole, first into another folder.
    CheckRebuild(env.Path("rebuilt"));

    // The journal: start, one "1|" per item, the totals and the end lines.
    const QStringList journal = SentJournal(1);
    QStringList expectedKeys{"HEURE_DEBUT"};
    for (int k = 0; k < items; ++k)
        expectedKeys << "1";
    expectedKeys << "TAILLE" << "NB_EMAILS" << "NB_FICHIER" << "HEURE_FIN" << "DUREE" << "CODE" << "RESULTAT" << "DATE";
    EXPECT_EQ(Keys(journal), expectedKeys);
    EXPECT_TRUE(journal.contains("TAILLE|" + total));
    EXPECT_TRUE(journal.contains("NB_FICHIER|36"));
    EXPECT_TRUE(journal.contains("1|" + Key("été: notes.txt")));
    EXPECT_TRUE(journal.contains("CODE|20"));
    EXPECT_TRUE(journal.contains("RESULTAT|JNL_PROCESSING"));
    EXPECT_FALSE(QFile::exists(Tmp() + "journal"));

    // Unchanged: nothing to send.
    Backup();
    EXPECT_EQ(Requests().filter("up ").size(), 1);   // the journal only
    EXPECT_TRUE(Requests().contains("BACKUP_ERROR_END&error_code=5&error_str=&action=2"));
    EXPECT_TRUE(gui.Sent().contains("13[26]"));
    EXPECT_EQ(Keys(SentJournal(2)),
              QStringList({"HEURE_DEBUT", "HEURE_FIN", "DUREE", "CODE", "RESULTAT", "DATE"}));

    // One file changed, one added: only they go, as "2|" and "1|".
    Put("mixed/f3.txt", Text(777, 99), "2026-02-01 08:00:00");
    Put("mixed/new file.txt", Text(555, 98), "2026-02-01 08:00:00");
    TakeManifest();
    Backup();
    EXPECT_EQ(Requests().filter("up ").mid(0, 1), QStringList({"up pqt.tgz"}));
    const QStringList third = SentJournal(3);
    EXPECT_EQ(third.filter(QRegularExpression("^[127]\\|")).size(), 2);
    EXPECT_TRUE(third.contains("2|" + Key("mixed/f3.txt")));
    EXPECT_TRUE(third.contains("1|" + Key("mixed/new file.txt")));
    EXPECT_EQ(ReadAll(Folder() + "listing.txt").count(("|" + tree + "mixed/f3.txt|").toUtf8()), 2);
    CheckRebuild(env.Path("rebuilt2"));

    // Last: the tree deleted and rebuilt in its own place.
    ASSERT_TRUE(QDir(tree).removeRecursively());
    CheckRebuild(QString());

    // The cipher keys never reach the log.
    EXPECT_FALSE(CoreLog().contains(kKey1));
    EXPECT_FALSE(CoreLog().contains(kKey2));
}


// A small tree: one item sent alone (3 MiB), three in a package.
void PutFaultTree(BackupTest& t)
{
    t.Put("a-big", BackupTest::Random(3 * 1048576, 7));
    t.Put("b.txt", BackupTest::Text(4000, 1));
    t.Put("c.bin", BackupTest::Random(3000, 2));
    t.Put("d.jpg", BackupTest::Random(2000, 3));
    t.Select();
}

// One request to `prefix` that sends or reads nothing for `stallMs` once
// `afterBytes` of the side's body went.
svc::Fault StallOnce(const char* prefix, svc::Fault::Side side, uint64_t afterBytes, int stallMs)
{
    svc::Fault stall;
    stall.kind = svc::Fault::Kind::Stall;
    stall.side = side;
    stall.prefix = prefix;
    stall.afterBytes = afterBytes;
    stall.stallMs = stallMs;
    stall.count = 1;
    return stall;
}

// Whether the stand-in met every fault it was given within a minute.
bool WaitForFaultsMet(BackupTest& t)
{
    QElapsedTimer timer;
    timer.start();
    while (!t.service().faults().Empty() && timer.elapsed() < 60000)
        QThread::msleep(20);
    return t.service().faults().Empty();
}

// Starts a backup of the selection (the fixture's action) whose first upload
// hangs for a minute once 64 KiB of it went: of the fault tree, the item sent
// alone. True once that upload began.
bool StartStalledBackup(BackupTest& t)
{
    t.service().faults().Add(StallOnce("/cgi/uploadv4.cgi", svc::Fault::Side::Request, 65536, 60000));
    C_RJCommand start(CMD_BACKUP);
    start.AddQString("20");
    start.AddBool(false);
    t.StartCommand(start);
    return WaitForFaultsMet(t);
}

struct FaultCase {
    const char* name;
    std::function<void(BackupTest&)> arrange;
    const char* endWord;          // the last request, without the action number
    const char* notice;           // the end notice to the GUI
    std::function<void(BackupTest&)> check;
    std::function<void(BackupTest&)> undo;
    const char* cleanEndWord = "BACKUP_END";   // of the backup that follows
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

qint64 NoFreeSpace(const QString&)
{
    return 0;
}

// The journal's item lines of the last run.
QStringList ItemLines(BackupTest& t, int action)
{
    return t.SentJournal(action).filter(QRegularExpression("^[127]\\|"));
}

// Faults written as in the stand-in's fault file.
void AddFaultLines(BackupTest& t, const std::string& lines)
{
    const svc::FaultFile file = svc::ParseFaultFile(lines);
    ASSERT_TRUE(file.errors.empty());
    for (const svc::Fault& f : file.faults)
        t.service().faults().Add(f);
}

// The service kept the run's journal with the result it read from the end.
QString JournalResult(BackupTest& t, int action)
{
    const QString journal = QString::fromUtf8(
        ReadAll(t.Folder() + QStringLiteral("journals/jnl.%1.jnl").arg(action)));
    return journal.section("RESULTAT|", 1).section('\n', 0, 0);
}

// A start that got no answer of the service's own is a failed run, never a
// refusal for space.
void ExpectFailedNotRefused(BackupTest& t)
{
    EXPECT_FALSE(t.gui.Sent().contains("13[39]")) << t.gui.Sent().join(',').toStdString();
    EXPECT_EQ(JournalResult(t, 1), "JNL_BACKUP_FAILED");
}

const FaultCase kFaults[] = {
    {"RequestRefused", [](BackupTest& t) { t.service().script().Refuse("BACKUP_REQUEST_GO", 1, "non"); },
     "BACKUP_REQUEST_GO&type_backup=20", "",
     [](BackupTest& t) {
         EXPECT_EQ(t.GuiOf({"1", "13", "18"}), QStringList({"1[false]", "18[16]"}));
         EXPECT_EQ(t.Requests().size(), 1);
         EXPECT_FALSE(QFile::exists(t.Tmp() + "journal"));
         EXPECT_FALSE(QFile::exists(t.Logs() + "jnl.1.jnl"));
     },
     nullptr},
    {"StartRefused", [](BackupTest& t) { t.service().script().Refuse("BACKUP_START", 1, "non"); },
     "BACKUP_ERROR_END&error_code=2&error_str=", "13[39]",
     [](BackupTest& t) {
         EXPECT_EQ(BackupTest::Keys(t.SentJournal(1)),
                   QStringList({"HEURE_DEBUT", "HEURE_FIN", "DUREE", "CODE", "RESULTAT", "DATE"}));
         EXPECT_EQ(JournalResult(t, 1), "JNL_BACKUP_REFUSED_OVERSIZE");
     },
     nullptr},
    {"StartGetsAnEmptyReply", [](BackupTest& t) { t.service().script().ReplyOnce("BACKUP_START", ""); },
     "BACKUP_ERROR_END&error_code=6&error_str=", "13[22]", ExpectFailedNotRefused, nullptr},
    {"StartGetsAPage",
     [](BackupTest& t) {
         t.service().script().ReplyOnce("BACKUP_START", "<html><body>\nresult=0\nmaxsize=0\n</body></html>\n");
     },
     "BACKUP_ERROR_END&error_code=6&error_str=", "13[22]",
     [](BackupTest& t) {
         ExpectFailedNotRefused(t);
         EXPECT_NE(t.Store().Get("maxsize"), "0");
     },
     nullptr},
    {"StartGetsAServerError", [](BackupTest& t) { t.service().script().StatusOnce("BACKUP_START", 500); },
     "BACKUP_ERROR_END&error_code=6&error_str=", "13[22]", ExpectFailedNotRefused, nullptr},
    {"StartRefusedForTheAccount", [](BackupTest& t) { t.service().script().StatusOnce("BACKUP_START", 403); },
     "BACKUP_ERROR_END&error_code=6&error_str=", "13[22]",
     [](BackupTest& t) {
         ExpectFailedNotRefused(t);
         EXPECT_TRUE(t.gui.Sent().contains("14[41]")) << t.gui.Sent().join(',').toStdString();
         EXPECT_FALSE(t.gui.Sent().contains("14[28]"));
     },
     nullptr},
    {"FtpRefused", [](BackupTest& t) { t.service().script().Refuse("BACKUP_FTP", 1, "non"); },
     "BACKUP_ERROR_END&error_code=4&error_str=", "13[22]", nullptr, nullptr},
    {"AloneItem500",
     [](BackupTest& t) {
         svc::Fault f;
         f.prefix = "/cgi/uploadv4.cgi";
         f.count = 1;
         t.service().faults().Add(f);
     },
     "BACKUP_ERROR_END&error_code=1&error_str=", "13[22]",
     [](BackupTest& t) {
         const QStringList lines = ItemLines(t, 1);
         EXPECT_TRUE(lines.contains("7|" + t.Key("a-big")));
         EXPECT_EQ(lines.filter(QRegularExpression("^1\\|")).size(), 3);
         EXPECT_FALSE(ReadAll(t.Folder() + "listing.txt").contains("a-big"));
     },
     nullptr},
    {"Package500",
     [](BackupTest& t) {
         svc::Fault f;
         f.prefix = "/cgi/uploadv4.cgi";
         f.count = 1;
         f.skip = 1;   // the alone item goes through
         t.service().faults().Add(f);
     },
     "BACKUP_ERROR_END&error_code=1&error_str=", "13[22]",
     [](BackupTest& t) {
         const QStringList journal = t.SentJournal(1);
         EXPECT_EQ(journal.filter(QRegularExpression("^7\\|")).size(), 3);
         EXPECT_TRUE(journal.contains("1|" + t.Key("a-big")));
         EXPECT_TRUE(journal.contains(QStringLiteral("TAILLE|%1").arg(3 * 1048576)));
         EXPECT_TRUE(journal.contains("NB_FICHIER|1"));
     },
     nullptr},
    {"AloneItemRedirected", [](BackupTest& t) { AddFaultLines(t, "status /cgi/uploadv4.cgi code=302 count=1\n"); },
     "BACKUP_ERROR_END&error_code=1&error_str=", "13[22]",
     [](BackupTest& t) {
         const QStringList lines = ItemLines(t, 1);
         EXPECT_TRUE(lines.contains("7|" + t.Key("a-big")));
         EXPECT_EQ(lines.filter(QRegularExpression("^1\\|")).size(), 3);
         EXPECT_EQ(t.CoreLog().count("Echec de l'envoi de "), 1);
         EXPECT_FALSE(ReadAll(t.Folder() + "listing.txt").contains("a-big"));
         EXPECT_EQ(t.Uploads().size(), 3) << "the redirect was followed";
     },
     nullptr},
    {"BothUploadsRedirected",
     [](BackupTest& t) { AddFaultLines(t, "status /cgi/uploadv4.cgi code=307 count=2\n"); },
     "BACKUP_ERROR_END&error_code=1&error_str=", "13[22]",
     [](BackupTest& t) {
         const QStringList journal = t.SentJournal(1);
         EXPECT_EQ(journal.filter(QRegularExpression("^[127]\\|")).size(), 4);
         EXPECT_EQ(journal.filter(QRegularExpression("^7\\|")).size(), 4);
         EXPECT_TRUE(journal.contains("NB_FICHIER|0"));
         EXPECT_EQ(t.CoreLog().count("Echec de l'envoi de "), 2);
         EXPECT_FALSE(ReadAll(t.Folder() + "listing.txt").contains(t.tree.toUtf8()));
         EXPECT_EQ(t.Uploads().size(), 3) << "a redirect was followed";
     },
     nullptr},
    {"CutDuringTheBigUpload",
     [](BackupTest& t) {
         svc::Fault f;
         f.kind = svc::Fault::Kind::Cut;
         f.side = svc::Fault::Side::Request;
         f.prefix = "/cgi/uploadv4.cgi";
         f.afterBytes = 1048576;
         // An upload cut on a kept connection is sent again once by the HTTP
         // library on a fresh one; the second cut ends it whichever came first.
         f.count = 2;
         t.service().faults().Add(f);
     },
     "BACKUP_ERROR_END&error_code=1&error_str=", "13[22]",
     [](BackupTest& t) { EXPECT_TRUE(ItemLines(t, 1).contains("7|" + t.Key("a-big"))); }, nullptr},
    {"NoopRefused",
     [](BackupTest& t) {
         t.service().script().Refuse("NOOP", 1000, "non");
         // a slow upload: the keep-alive runs meanwhile
         t.service().faults().Add(StallOnce("/cgi/uploadv4.cgi", svc::Fault::Side::Request, 0, 1500));
     },
     "BACKUP_ERROR_END&error_code=3&error_str=", "13[22]", nullptr,
     [](BackupTest& t) { t.service().script().ReplyOnce("NOOP", "result=1\n"); }},
    {"ListingFails",
     [](BackupTest& t) {
         svc::Fault f;
         f.prefix = "/cgi/getlist.cgi";
         f.count = 1;
         t.service().faults().Add(f);
     },
     "BACKUP_ERROR_END&error_code=6&error_str=", "13[22]", nullptr, nullptr},
    {"NoFreeSpace", [](BackupTest&) { plat::SetDiskFreeSource(NoFreeSpace); },
     "BACKUP_ERROR_END&error_code=4&error_str=", "13[22]",
     [](BackupTest& t) {
         EXPECT_EQ(ItemLines(t, 1).filter(QRegularExpression("^7\\|")).size(), 4);
         EXPECT_EQ(t.Uploads(), QStringList({"up jnl.1.jnl.gz"}));
         // The box after the notice, and the journal, name the folder.
         const QString cause = "Espace insuffisant dans " + t.Tmp()
                               + "Backup/ pour preparer les donnees a envoyer";
         EXPECT_EQ(t.GuiOf({"50"}), QStringList({"50[" + cause + "]"}));
         EXPECT_TRUE(t.SentJournal(1).contains("ERREUR|" + cause));
     },
     [](BackupTest&) { plat::SetDiskFreeSource(nullptr); }},
    {"NoSelection", [](BackupTest& t) { QFile::remove(t.Data() + "dossiers.txt"); },
     "BACKUP_ERROR_END&error_code=5&error_str=", "13[26]", nullptr, [](BackupTest& t) { t.Select(); }},
    {"UncarriableNames",
     [](BackupTest& t) {
         t.Put("bad|pipe", "x");
         t.Put("bad\nline", "y");
     },
     "BACKUP_ERROR_END&error_code=1&error_str=", "13[22]",
     [](BackupTest& t) {
         const QStringList lines = ItemLines(t, 1);
         EXPECT_EQ(lines.filter(QRegularExpression("^7\\|0\\|0\\|")).size(), 2) << lines.join('\n').toStdString();
         EXPECT_EQ(lines.filter(QRegularExpression("^1\\|")).size(), 4);
         EXPECT_TRUE(t.CoreLog().contains("Nom non pris en charge"));
     },
     [](BackupTest& t) {
         QFile::remove(t.tree + "bad|pipe");
         QFile::remove(t.tree + "bad\nline");
     },
     "BACKUP_ERROR_END&error_code=5&error_str="}, // everything else was stored
};

class BackupFaultTest : public BackupTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(BackupFaultTest, EndsAsExpectedAndTheNextBackupSendsWhatWasNotStored)
{
    const FaultCase& c = GetParam();
    PutFaultTree(*this);
    TakeManifest();
    c.arrange(*this);
    Backup();
    EXPECT_EQ(EndWord(), QLatin1String(c.endWord));
    if (*c.notice) {
        EXPECT_TRUE(gui.Sent().contains(QLatin1String(c.notice))) << gui.Sent().join(',').toStdString();
    }
    EXPECT_EQ(gui.Sent().last(), "18[16]");
    if (c.check)
        c.check(*this);

    service().faults().Clear();
    if (c.undo)
        c.undo(*this);
    Backup();
    EXPECT_EQ(EndWord(), QLatin1String(c.cleanEndWord));
    ExpectStoredOnce();
    CheckRebuild(env.Path("rebuilt"));
}

INSTANTIATE_TEST_SUITE_P(Faults, BackupFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(BackupTest, CancelDuringAStalledUploadStopsAtOnceAndStillSendsTheJournal)
{
    PutFaultTree(*this);
    struct Case {
        qint32 code;
        const char* stalled;    // the request that hangs
        const char* waitFor;    // the step the cancel waits for
        const char* endWord;
        bool beforeRequest = false;   // cancelled on the run's thread as the step is shown
    } cases[] = {
        {1, "/cgi/uploadv4.cgi", "15[10]", "BACKUP_END&canceled=1"},
        {3, "/cgi/uploadv4.cgi", "15[10]", "BACKUP_USER_CANCEL&error_code=0"},
        {1, "/cgi/getlist.cgi", "15[11]", "BACKUP_END&canceled=1"},   // a cancel, not a missing listing
        // The request starts after the cancel: it must still stop.
        {3, "/cgi/uploadv4.cgi", "15[10]", "BACKUP_USER_CANCEL&error_code=0", true},
        {1, "/cgi/getlist.cgi", "15[11]", "BACKUP_END&canceled=1", true},
    };
    int action = 0;
    for (const Case& c : cases) {
        const bool upload = QByteArray(c.stalled).contains("upload");
        // An upload hangs past the journal's size: a request the cancel kept
        // from reaching the stand-in leaves the stall to the journal.
        service().faults().Add(upload ? StallOnce(c.stalled, svc::Fault::Side::Request, 65536, 60000)
                                      : StallOnce(c.stalled, svc::Fault::Side::Reply, 10, 60000));
        gui.Clear();
        service().log().Clear();
        RecordingPower power;
        C_RJCommand start(CMD_BACKUP);
        start.AddQString("20");
        start.AddBool(true);   // shut down afterwards: not after a cancel
        std::unique_ptr<I_RJAction> prototype(C_RJCoreParts().NewPrototype(CMD_BACKUP));
        std::unique_ptr<I_RJAction> running(prototype->Clone());
        if (c.beforeRequest) {
            gui.onSent = [&](const QString& text) {
                if (text == QLatin1String(c.waitFor))
                    running->Cancel(c.code);
            };
        }
        running->Start(&start, nullptr);
        QElapsedTimer timer;
        timer.start();
        while (!gui.Sent().contains(QLatin1String(c.waitFor)) && timer.elapsed() < 60000)
            QThread::msleep(20);
        QThread::msleep(300);
        timer.restart();
        if (!c.beforeRequest)
            running->Cancel(c.code);
        ASSERT_TRUE(running->wait(QDeadlineTimer(30000)));
        gui.onSent = nullptr;
        EXPECT_LT(timer.elapsed(), 20000);
        ++action;
        EXPECT_EQ(EndWord(), QLatin1String(c.endWord)) << c.code << c.stalled;
        EXPECT_TRUE(gui.Sent().contains("13[21]"));
        EXPECT_FALSE(QDir(Tmp() + "Backup").exists() && !QDir(Tmp() + "Backup").isEmpty());
        const QStringList keys = Keys(SentJournal(action));
        EXPECT_FALSE(keys.contains("TAILLE"));
        EXPECT_EQ(keys.mid(keys.size() - 5), QStringList({"HEURE_FIN", "DUREE", "CODE", "RESULTAT", "DATE"}));
        EXPECT_TRUE(power.calls.isEmpty());
        service().faults().Clear();
    }
}

// The user's stop keeps what was sent; the program's end then cancels every
// running action again while the stopped run sends its journal: the journal
// still arrives and the run still ends as the stop asked.
TEST_F(BackupTest, CancelWhileTheStoppedRunSendsItsJournalChangesNothing)
{
    PutFaultTree(*this);
    ASSERT_TRUE(StartStalledBackup(*this)) << "the item's upload never began";

    // The next upload is the stopped run's journal: it hangs a while.
    service().faults().Add(StallOnce("/cgi/uploadv4.cgi", svc::Fault::Side::Request, 10, 2000));
    action->Cancel(1);
    WaitForFaultsMet(*this);
    action->Cancel(0);
    ASSERT_TRUE(action->wait(QDeadlineTimer(60000)));
    EXPECT_EQ(EndWord(), QLatin1String("BACKUP_END&canceled=1"));
    const QStringList keys = Keys(SentJournal(1));
    EXPECT_EQ(keys.mid(keys.size() - 5), QStringList({"HEURE_FIN", "DUREE", "CODE", "RESULTAT", "DATE"}));
}

// The network swallows every packet once the upload hangs: the stopped run's
// journal, end of run and reachability test each give up after the closing
// limit (short here), and the journal stays marked to go later.
TEST_F(BackupTest, StopDuringAnOutageEndsPromptlyAndKeepsTheJournalForLater)
{
    PutFaultTree(*this);
    const int limitBefore = C_RJActionBackup::closingLimitMs.exchange(400);
    ASSERT_TRUE(StartStalledBackup(*this)) << "the item's upload never began";
    svc::Fault swallow = StallOnce("/", svc::Fault::Side::Request, 0, 30000);
    swallow.count = -1;
    service().faults().Add(swallow);
    QElapsedTimer timer;
    timer.start();
    action->Cancel(1);
    ASSERT_TRUE(action->wait(QDeadlineTimer(60000)));
    // Three closing requests of 0.4 s at most each, and the run's own ending.
    EXPECT_LT(timer.elapsed(), 5000);
    C_RJActionBackup::closingLimitMs = limitBefore;
    EXPECT_TRUE(gui.Sent().contains("13[21]"));
    EXPECT_EQ(QDir(Logs()).entryList({"*.jnl.unsent"}).size(), 1)
        << QDir(Logs()).entryList().join(' ').toStdString();
    service().faults().Clear();
}

// Whatever the umask, another user reads nothing a run writes: while an
// upload hangs, the temporary folder and every folder in it are 0700 and
// every working file there 0600.
TEST_F(BackupTest, WorkingFilesArePrivateWhateverTheUmask)
{
    PutFaultTree(*this);
    const mode_t mask = ::umask(0);
    ASSERT_TRUE(StartStalledBackup(*this)) << "the item's upload never began";

    const QStringList found = QString::fromUtf8(RunProgram("find", {Tmp(), "-printf", "%y %m %P\n"}).out)
                                  .split('\n', Qt::SkipEmptyParts);
    action->Cancel(1);
    ::umask(mask);
    ASSERT_TRUE(action->wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(found.contains("d 700 Backup"));
    EXPECT_FALSE(found.filter(QRegularExpression("^f 600 Backup/[0-9]+$")).isEmpty()) << "the item sent alone";
    for (const QString& entry : found) {
        const QString kind = entry.section(' ', 0, 0);
        EXPECT_TRUE(entry.startsWith(kind == "d" ? "d 700 " : "f 600 ")) << entry.toStdString();
    }
}

TEST_F(BackupTest, PackagesCloseAtTheir250thItem)
{
    for (int k = 0; k < 251; ++k)
        Put(QStringLiteral("many/%1.txt").arg(k, 3, 10, QLatin1Char('0')), Text(50 + k, k));
    Select();
    TakeManifest();
    Backup();
    EXPECT_EQ(Uploads(), QStringList({"up pqt249.tgz", "up pqt.tgz", "up jnl.1.jnl.gz"}));
    const QString package = Folder() + "incoming/pqt249.tgz";
    EXPECT_EQ(RunProgram("gzip", {"-t", package}).exitCode, 0);
    const QStringList entries = QString::fromUtf8(RunProgram("tar", {"-tzf", package}).out).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(entries.size(), 500);
    EXPECT_TRUE(entries.contains("0") && entries.contains("0.desc") && entries.contains("249.desc"));
    EXPECT_EQ(EndWord(), "BACKUP_END");
    CheckRebuild(env.Path("rebuilt"));
}

TEST_F(BackupTest, PackagesCloseAtTwentyMebibytesOfPreparedItems)
{
    for (int k = 0; k < 210; ++k)
        Put(QStringLiteral("rand/%1.bin").arg(k, 3, 10, QLatin1Char('0')), Random(102400, quint32(k)));
    Select();
    Backup();
    const QStringList uploads = Uploads();
    ASSERT_EQ(uploads.size(), 3) << uploads.join(',').toStdString();
    ASSERT_TRUE(uploads[0].startsWith("up pqt") && uploads[0] != "up pqt.tgz");
    const int closing = uploads[0].mid(6).section('.', 0, 0).toInt();
    EXPECT_LT(closing, 249);
    // The items 0..closing fill at least 20 MiB; without the last one they do not.
    const ProgramResult sizes = RunProgram(
        "sh", {"-c", "tar -tvzf \"$1\" | awk '$6 !~ /desc$/ {print $6, $3}'", "sh", Folder() + "incoming/" + uploads[0].mid(3)});
    qint64 total = 0, last = 0;
    int count = 0;
    for (const QString& line : QString::fromUtf8(sizes.out).split('\n', Qt::SkipEmptyParts)) {
        const qint64 size = line.section(' ', 1, 1).toLongLong();
        total += size;
        ++count;
        if (line.section(' ', 0, 0).toInt() == closing)
            last = size;
    }
    EXPECT_EQ(count, closing + 1);
    EXPECT_GE(total, C_RJActionBackup::kPackageBytes);
    EXPECT_LT(total - last, C_RJActionBackup::kPackageBytes);
}

TEST_F(BackupTest, ShutDownFollowsTheStartFlagAndTheScheduleButNeverACancel)
{
    PutFaultTree(*this);
    Store().Set("cron_shutdown", "0,1,0,0,0,0,0");
    Store().Set("cron_schedule", "n,08:00,n,n,n,n,n");
    Store().Set("system_date", "10-03-2026 09:00:00");   // a Tuesday
    struct Case {
        const char* type;
        int flag;
        bool refuse;
        bool off;
    } cases[] = {
        {"20", 1, false, true},    // result 0 with the flag
        {"20", -1, false, false},  // nothing asked
        {"10", -1, false, true},   // the scheduled run on a shut-down day
        {"20", 1, true, true},     // refused (-10) with the flag
    };
    for (const Case& c : cases) {
        RecordingPower power;
        if (c.refuse)
            service().script().Refuse("BACKUP_REQUEST_GO", 1, "non");
        QFile::remove(Folder() + "listing.txt");
        Backup(c.type, c.flag);
        EXPECT_EQ(power.calls, c.off ? QList<QString>({"poweroff"}) : QList<QString>()) << c.type << c.flag;
    }
}

TEST_F(BackupTest, StartWithoutAUsableTypeRunsNothing)
{
    PutFaultTree(*this);
    for (const char* type : {"", "20&size=1", "2 0", "vingt"}) {
        Backup(type);
        EXPECT_TRUE(Requests().isEmpty()) << type;
        EXPECT_TRUE(gui.Sent().isEmpty()) << type;
    }
    EXPECT_TRUE(CoreLog().contains("-Error-Type de sauvegarde Inconnu"));
}

// Without the keys of the file cipher every file would fail: the backup asks
// the service nothing, keeps no journal and tells the GUI why, then ends.
TEST_F(BackupTest, WithoutTheAccountsKeysNothingIsSent)
{
    PutFaultTree(*this);
    Store().Set("clef2", "");
    Backup("20");
    EXPECT_TRUE(Requests().isEmpty());
    EXPECT_EQ(gui.Sent(), QStringList({"14[45]", "18[16]"}));
    EXPECT_FALSE(QFile::exists(GetAppCenter()->GetTmpPath() + "journal"));
    EXPECT_TRUE(QDir(GetAppCenter()->GetLogsPath()).entryList({"jnl.*"}).isEmpty());
    EXPECT_FALSE(CoreLog().contains(QString::fromUtf8("Cl\xc3\xa9 de chiffrement vide")));
}

// A compression that fails (here its output cannot be written: a folder
// holds the name) is no item failure: the item goes out uncompressed,
// described without AZIP, and rebuilds.
TEST_F(BackupTest, ItemWhoseCompressionFailsIsSentUncompressed)
{
    // b.txt is compressed through a file (too large to be compressed in
    // memory), which the folder put in the way of that file makes fail.
    Put("b.txt", Text(int(C_RJToolGzip::kWholeLimit), 1));
    Put("c.txt", Text(5000, 2));
    Select();
    TakeManifest();
    // Shown after the run emptied its folders and before any item is prepared.
    gui.onSent = [&](const QString& text) {
        if (text == QLatin1String("15[11]"))
            QDir().mkpath(Tmp() + "Backup/0tgz/in-the-way");
    };
    Backup();
    gui.onSent = nullptr;
    EXPECT_EQ(EndWord(), "BACKUP_END");
    EXPECT_TRUE(CoreLog().contains("-Error-gzip - ")) << CoreLog().toStdString();
    // Listing lines: field 2 the path, field 8 the compressed flag.
    QMap<QString, QString> compressed;
    for (const QByteArray& line : ReadAll(Folder() + "listing.txt").split('\n'))
        if (!line.isEmpty())
            compressed[QString::fromUtf8(line).section('|', 2, 2)] = QString::fromUtf8(line).section('|', 8, 8);
    EXPECT_EQ(compressed, (QMap<QString, QString>{{tree + "b.txt", "0"}, {tree + "c.txt", "1"}}));
    CheckRebuild(env.Path("rebuilt"));
}

// The selection's mail lines go to the mail clients' scanners: an entry is
// counted and backed up as an item, a folder the records cannot carry is a
// failed item; without the scanners installed the same lines give nothing.
TEST_F(BackupTest, MailLinesOfTheSelectionReachTheMailScanners)
{
    Put("a.txt", Text(100, 1));
    Select();
    QByteArray selection = ReadAll(Data() + "dossiers.txt");
    selection += "1|6|Outlook Express/Configuration\n1|7|Inbox|Old\n";
    WriteAll(Data() + "dossiers.txt", selection);

    Backup();
    EXPECT_TRUE(CoreLog().contains("Selection 1 données à sauvegarder")) << CoreLog().toStdString();
    EXPECT_EQ(Keys(SentJournal(1)).filter(QRegularExpression("^[127]$")), QStringList({"1"}));

    InstallMailScannerFactory();
    Backup();
    SetMailScannerFactory(nullptr);
    EXPECT_TRUE(CoreLog().contains("Selection 2 données à sauvegarder")) << CoreLog().toStdString();
    const QStringList journal = SentJournal(2);
    EXPECT_TRUE(journal.contains("7|1|7|Inbox?Old")) << journal.join('\n').toStdString();
    EXPECT_EQ(journal.filter(QRegularExpression(R"(^[127]\|1\|6\|\$\$Configuration/)")).size(), 1)
        << journal.join('\n').toStdString();
}

// Outlook Express through the store and mail agent stand-ins: the selected
// folder's messages and the address book go up as their files, an unchanged
// store sends nothing, and a restore puts back the one message deleted from
// the store and skips the others as present.
TEST_F(BackupTest, OutlookExpressFolderAndAddressBookBackUpAndRestore)
{
    const QJsonObject manifest = SeedOEStore(env);
    const QString store = env.PlatformRoot() + "oestore/";
    InstallMailScannerFactory();
    InstallMailItemFactory();
    WriteAll(Data() + "dossiers.txt",
             "RJ\x01\x01"
             "1|6|Dossiers locaux/Inbox/\n-1|6|Dossiers locaux/Inbox/Sub/\n1|6|Carnet d'adresses\n");

    Backup();
    const QStringList messages{"2", "3", "4", "5", "7", "8"};   // 6 is marked deleted
    const ProgramResult rebuilt =
        RunPython(ReadAll(qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/core/backup_rebuild.py"),
                  {Folder(), kKey1, kKey2, env.Path("rebuilt/")});
    ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err.toStdString();
    QMultiMap<QByteArray, QString> stored;   // content -> reference
    for (const QString& name : QDir(env.Path("rebuilt/mail")).entryList(QDir::Files))
        stored.insert(ReadAll(env.Path("rebuilt/mail/") + name), name);
    EXPECT_EQ(stored.size(), messages.size() + 1);
    for (const QString& id : messages)
        EXPECT_EQ(stored.count(ReadAll(store + "f1/" + id + ".eml")), 1) << id.toStdString();
    EXPECT_EQ(stored.count(ReadAll(manifest["wab"].toString())), 1);
    EXPECT_EQ(SentJournal(1).filter(QRegularExpression(R"(^1\|1\|6\|)")).size(), 7);

    Backup();
    EXPECT_EQ(Uploads(), QStringList({"up jnl.2.jnl.gz"}));

    // Message 3 leaves the store; the restore of every listed Inbox message
    // brings it back as a new message and finds the others present.
    const QByteArray deleted = ReadAll(store + "f1/3.eml");
    QList<QByteArray> index = ReadAll(store + "f1/index.txt").split('\n');
    index.removeIf([](const QByteArray& line) { return line.startsWith("3\t"); });
    WriteAll(store + "f1/index.txt", index.join('\n'));
    QFile::remove(store + "f1/3.eml");
    QStringList inbox;
    for (const QByteArray& line : ReadAll(Folder() + "listing.txt").split('\n')) {
        if (line.startsWith("1|6|Dossiers locaux/Inbox/"))
            inbox << QString::fromUtf8(line) + "\n";
    }
    ASSERT_EQ(inbox.size(), messages.size());
    WriteChoiceList(Data() + "torestore", inbox);
    C_RJCommand start(CMD_RESTORE_LIST);
    start.AddBool(false);
    start.AddQString(QString());
    start.AddQString(Data() + "torestore");
    RunCommand(start);
    SetMailScannerFactory(nullptr);

    EXPECT_EQ(ReadAll(store + "f1/9.eml"), deleted);
    EXPECT_EQ(QDir(store + "f1").entryList({"*.eml"}, QDir::Files).size(), 7) << "six listed and the deleted one";
    EXPECT_EQ(CoreLog().count(QStringLiteral(" existant.")), int(messages.size()) - 1) << CoreLog().toStdString();
}

// The GUI's end of the link: keeps each frame the core sends, as text.
class GuiLinkEnd : public I_RJConnectReceive {
public:
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        C_RJCommand command(reinterpret_cast<const char*>(buffer), size);
        const QString text = GuiText(command);
        QMutexLocker lock(&m_mutex);
        m_texts << text;
    }
    void ConnectionEvent(E_RJConnectState) override {}
    QStringList Texts() const
    {
        QMutexLocker lock(&m_mutex);
        return Unshared(m_texts);
    }

private:
    mutable QMutex m_mutex;
    QStringList m_texts;
};

// The whole road through the core's engine: CMD_BACKUP arrives as the GUI
// sends it over the link, the scheduler runs the backup, and what the GUI
// receives goes back over the link.
class BackupThroughCoreTest : public BackupTest {
protected:
    std::unique_ptr<I_RJCoreParts> NewParts() override { return std::make_unique<C_RJCoreParts>(); }
    void SetUp() override
    {
        BackupTest::SetUp();
        SetScheduler(C_RJScheduler::Instance());
        C_RJCore::SetConnectConfig(&m_guiEnd);
        core->ModuleRun();
    }
    void TearDown() override
    {
        core->ModuleShut();
        BackupTest::TearDown();
    }

    // What the GUI received over the link since the `from`th frame.
    QStringList GuiFrames(int from = 0) const { return m_gui.Texts().mid(from); }

    int argc = 1;
    char arg0[8] = "test";
    char* argv[1] = {arg0};
    QCoreApplication app{argc, argv};

private:
    GuiLinkEnd m_gui;
    C_RJConnectConfigEmpty m_guiEnd{&m_gui};
};

TEST_F(BackupThroughCoreTest, CommandOneFromTheGuiRunsTheBackup)
{
    PutFaultTree(*this);   // one item alone, three in a package
    TakeManifest();
    // Whatever the program's start sent is left behind.
    PumpUntil([] { return false; }, 1000);
    const int from = int(GuiFrames().size());
    service().log().Clear();

    C_RJCommand start(CMD_BACKUP);
    start.AddQString("20");
    start.AddBool(false);
    GetScheduler()->ConnectionReceive(start.GetBuffer(), start.GetSize());
    ASSERT_TRUE(PumpUntil([&] { return GuiFrames(from).contains("18[16]"); }, 120000))
        << GuiFrames(from).join(' ').toStdString();

    QStringList shown;
    for (const QString& text : GuiFrames(from))
        if (QRegularExpression("^(1|13|15|18)\\[").match(text).hasMatch() && !text.startsWith("15[32]")
            && !text.startsWith("15[7]") && !text.startsWith("15[4]") && !text.startsWith("15[10]"))
            shown << text;
    // Item steps left out: what stays is the frame of the run.
    EXPECT_EQ(shown.mid(0, 7), QStringList({"1[true]", "13[15]", "15[2]", "15[34]", "15[11]", "15[3]", "18[15]"}))
        << shown.join(' ').toStdString();
    const int end = int(shown.indexOf("18[16]"));
    ASSERT_GT(end, 0) << shown.join(' ').toStdString();
    EXPECT_EQ(shown.mid(end - 3, 4), QStringList({"15[9]", "15[12]", "13[16]", "18[16]"}))
        << shown.join(' ').toStdString();

    // After the run the follow-up waits until the service answers again.
    ASSERT_TRUE(PumpUntil([&] { return GuiFrames(from).contains("22[false]"); }, 60000))
        << GuiFrames(from).join(' ').toStdString();
    const QStringList after = GuiFrames(from).mid(GuiFrames(from).indexOf("18[16]"));
    const qsizetype checking = after.indexOf("22[true]");
    EXPECT_GT(checking, 0) << after.join(' ').toStdString();
    EXPECT_GT(after.indexOf("22[false]"), checking) << after.join(' ').toStdString();
    EXPECT_TRUE(Requests().filter(QRegularExpression("^CHECK_OK")).size() >= 1) << Requests().join(' ').toStdString();

    // The service heard the run in order, the first word byte for byte.
    const QStringList words = Requests().filter(QRegularExpression("^(BACKUP_|up |getlist)"));
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words.first(), "BACKUP_REQUEST_GO&type_backup=20");
    bool exact = false;
    for (const svc::RequestRecord& r : service().log().Requests())
        exact = exact || Q(r.body) == "commande=BACKUP_REQUEST_GO&type_backup=20&lang=fr_FR&gmt_bias=0";
    EXPECT_TRUE(exact);
    QStringList shape;
    for (const QString& w : words)
        shape << w.section('&', 0, 0);
    EXPECT_EQ(shape, QStringList({"BACKUP_REQUEST_GO", "getlist", "BACKUP_START", "BACKUP_FTP", "up 1", "up pqt.tgz",
                                  "up jnl.1.jnl.gz", "BACKUP_END"}))
        << words.join(' ').toStdString();
    CheckRebuild(env.Path("rebuilt"));
}

// Eudora from end to end: a folder's messages go up as self-contained MIME
// files with their attachments, the address book as a tar archive; a second
// backup sends nothing; restoring what was stored appends a stub per message
// that links its copy in the attachment folder, and puts the address book back.
TEST_F(BackupTest, EudoraMessagesAndAddressBookGoUpAndComeBack)
{
    const QString base = env.Path("Eudora/");
    const QString attach = base + "Attach/";
    const ProgramResult gen = RunProgram(
        PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/fixtures/mail/mailgen.py", "eudora", "--out", base});
    ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
    SeedRegistryValue("HKEY_CURRENT_USER", "Software\\Qualcomm\\Eudora\\CommandLine", "Current", "REG_SZ",
                      ("/opt/eudora/Eudora.exe " + base + " " + base + "eudora.ini").toUtf8());
    SeedRegistryValue("HKEY_CURRENT_USER", "Software\\Qualcomm\\Eudora\\LaunchManager", "Path#1", "REG_SZ",
                      attach.toUtf8());
    WriteAll(Data() + "dossiers.txt", "RJ\x01\x01" "1|9|Perso/Amis/\n1|9|Carnet d'adresses\n");
    InstallMailScannerFactory();
    InstallMailItemFactory();

    Backup();
    // What the service stored, deciphered by openssl, gunzipped, read by
    // Python's email and tarfile.
    const ProgramResult stored = RunPython(R"(
import email, hashlib, io, json, os, subprocess, sys, tarfile
from email import policy
account, key1, key2 = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
items = []
for line in open(os.path.join(account, 'listing.txt'), encoding='utf-8').read().split('\n'):
    f = line.split('|')
    if len(f) < 12 or f[0] != '1':
        continue
    data = open(os.path.join(account, 'store', f[8] + '.enc'), 'rb').read()
    whole = len(data) - len(data) % 8
    plain = subprocess.run(['openssl', 'enc', '-d', '-des-ede-ecb', '-nopad', '-K', (key1 + key2).hex()],
                           input=data[:whole], stdout=subprocess.PIPE, check=True).stdout
    plain += bytes(b ^ key1[i] for i, b in enumerate(data[whole:]))
    if f[11] == '1':
        plain = subprocess.run(['gzip', '-dc'], input=plain, stdout=subprocess.PIPE, check=True).stdout
    if f[4] == '#mailwab9.w$$':
        content = sorted(tarfile.open(fileobj=io.BytesIO(plain)).getnames())
    else:
        m = email.message_from_bytes(plain, policy=policy.compat32)
        content = [[p.get_content_type(), p.get_filename() or '',
                    hashlib.md5(p.get_payload(decode=True)).hexdigest() if p.get_filename() else '',
                    len(p.defects)] for p in m.walk()]
    items.append([f[2], f[4], content])
print(json.dumps(sorted(items)))
)",
                                           {Folder(), kKey1, kKey2});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    const QString smallMd5 =
        QCryptographicHash::hash(ReadAll(attach + "small.bin"), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(QString::fromUtf8(stored.out.trimmed()),
              "[[\"$$Address Book\", \"#mailwab9.w$$\", [\"NNdbase.toc\", \"NNdbase.txt\", \"a.txt\", \"b.txt\"]], "
              "[\"Perso/Amis/\", \"ami\", [[\"multipart/alternative\", \"\", \"\", 0], [\"text/plain\", \"\", \"\", 0]]], "
              "[\"Perso/Amis/\", \"last\", [[\"multipart/alternative\", \"\", \"\", 0], [\"text/plain\", \"\", \"\", 0], "
              "[\"application/octet-stream\", \"small.bin\", \"" + smallMd5 + "\", 0]]]]");

    // Unchanged: nothing to send.
    Backup();
    EXPECT_EQ(Requests().filter("up ").size(), 1);   // the journal only

    // The stored lines restored to their places, replacing the address book
    // changed since.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(ReadAll(Folder() + "listing.txt")).split('\n'))
        if (line.startsWith("1|9|"))
            lines << line + "\n";
    ASSERT_EQ(lines.size(), 3);
    WriteChoiceList(Data() + "torestore", lines);
    const QByteArray amis = ReadAll(base + "Perso.fol/Amis.mbx");
    const QByteArray book = ReadAll(base + "NNdbase.txt");
    WriteAll(base + "NNdbase.txt", "changed since");
    C_RJCommand start(CMD_RESTORE_LIST);
    start.AddBool(true);
    start.AddQString(QString());
    start.AddQString(Data() + "torestore");
    std::unique_ptr<I_RJAction> prototype(C_RJCoreParts().NewPrototype(CMD_RESTORE_LIST));
    action.reset(prototype->Clone());
    action->Start(&start, nullptr);
    ASSERT_TRUE(action->wait(QDeadlineTimer(240000)));
    SetMailScannerFactory(nullptr);
    SetMailItemFactory(nullptr);

    EXPECT_EQ(ReadAll(base + "NNdbase.txt"), book);
    const QByteArray restored = ReadAll(base + "Perso.fol/Amis.mbx");
    ASSERT_TRUE(restored.startsWith(amis));
    const ProgramResult stubs = RunPython(R"(
import mailbox, sys
for m in list(mailbox.mbox(sys.argv[1], create=False))[2:]:
    print(m.get_from().strip(), '|', m['Subject'], '|', m.get_payload().strip().splitlines()[-1])
)",
                                          {base + "Perso.fol/Amis.mbx"});
    ASSERT_EQ(stubs.exitCode, 0) << stubs.err.toStdString();
    QStringList expected;
    for (const char* subject : {"ami", "last"})
        expected << QString("???@??? Wed Jan 01 00:00:00 1970 | %1 | Attachment Converted: \"%2%1.eml\"").arg(subject, attach);
    QStringList got = QString::fromUtf8(stubs.out).split('\n', Qt::SkipEmptyParts);
    got.sort();
    EXPECT_EQ(got, expected);
    const ProgramResult copy = RunPython(R"(
import email, sys
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.compat32)
print(m['Subject'], [p.get_filename() for p in m.walk() if p.get_filename()])
)",
                                         {attach + "last.eml"});
    EXPECT_EQ(copy.out.trimmed().toStdString(), "last ['small.bin']");
}

} // namespace
