#include "data/FileScanner.h"

#include "base/CommandReceive.h"
#include "data/DataFile.h"
#include "data/RecordNames.h"
#include "data/StringFile.h"
#include "platform/DirLister.h"

#include "support/DeepPath.h"
#include "support/NoDacOverride.h"
#include "support/PlatformSeeds.h"
#include "support/Process.h"
#include "support/RecordingSink.h"
#include "support/ScanProgressLog.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <thread>

// Readable failures for texts and lists of texts.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

std::string Joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

const QString kTestDir = QStringLiteral(SV_DATA_TEST_DIR);


class FileScannerTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        qputenv("TZ", "Europe/Paris");
        tzset();
        D = env.Path(QStringLiteral("tree"));
        ASSERT_TRUE(QDir().mkpath(D));
    }
    void TearDown() override
    {
        plat::DirLister::SetFailureHook(nullptr);
        RunProgram(QStringLiteral("rm"), {QStringLiteral("-rf"), D});   // names Qt cannot remove
    }

    void MakeTree(int folders, int perFolder)
    {
        const ProgramResult r = RunProgram(PythonProgram(),
                                           {kTestDir + QStringLiteral("/ScanTree.py"), D, QString::number(folders),
                                            QString::number(perFolder)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }

    // "path\tsize\tdate" of every file below D that find gives, less the prunes.
    QStringList Oracle(const QStringList& prunes = {}, const QString& folder = {})
    {
        const ProgramResult r = RunProgram(PythonProgram(), QStringList{kTestDir + QStringLiteral("/ScanOracle.py"),
                                                                                  folder.isEmpty() ? D : folder}
                                                                          + prunes);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines;
    }

    // A file written byte for byte by printf: the tag once, then each line and LF.
    QString WriteTagged(const QString& name, const QStringList& lines, const QString& tag = QStringLiteral("RJ\\001\\001"))
    {
        const QString path = env.Path(name);
        const ProgramResult r = RunPython(
            QStringLiteral("import subprocess,sys\n"
                           "with open(sys.argv[1],'wb') as f:\n"
                           "  subprocess.run(['printf',sys.argv[2]],stdout=f,check=True)\n"
                           "  if len(sys.argv)>3: subprocess.run(['printf','%s\\n']+sys.argv[3:],stdout=f,check=True)"),
            QStringList{path, tag} + lines);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }

    // A mounts table: D is a fixed drive; more mounts as (type, root) pairs.
    static QByteArray MountLine(const QString& type, const QString& root)
    {
        return QStringLiteral("/dev/src %1 %2 rw 0 0\n").arg(root, type).toUtf8();
    }
    QByteArray TreeMounts(const QList<QPair<QString, QString>>& more = {})
    {
        QByteArray text = MountLine(QStringLiteral("ext4"), D);
        for (const auto& m : more)
            text += MountLine(m.first, D + QLatin1Char('/') + m.second);
        return text;
    }

    static QStringList Listed(C_RJFileScanner& scanner)
    {
        QStringList lines;
        I_RJDataContainer* container = scanner.GetContainer();
        for (quint32 i = 0; i < container->GetCount(); ++i) {
            const auto item = container->Get(i);
            const auto* file = dynamic_cast<const C_RJDataFile*>(item.get());
            if (!file)
                return {QStringLiteral("not a file item")};
            const C_RJDataFileInfo& info = file->Info();
            EXPECT_TRUE(info.HasFlag(C_RJDataFileInfo::FlagFile));
            lines << info.path + QLatin1Char('\t') + info.SizeText() + QLatin1Char('\t') + info.date;
        }
        lines.sort();
        return lines;
    }

    static QStringList Skipped(C_RJFileScanner& scanner)
    {
        QStringList out;
        for (quint32 i = 0; i < scanner.GetSkipped().GetCount(); ++i)
            out << scanner.GetSkipped().Get(i);
        out.sort();
        return out;
    }

    static QStringList Filter(const QStringList& lines, const std::function<bool(const QString& path)>& keep)
    {
        QStringList out;
        for (const QString& line : lines)
            if (keep(line.section(QLatin1Char('\t'), 0, 0)))
                out << line;
        return out;
    }

    void Scan(C_RJFileScanner& scanner, const QStringList& selection, const QStringList& filters,
              const QString& allowed = {})
    {
        scanner.Init(WriteTagged(QStringLiteral("dossiers.txt"), selection),
                     WriteTagged(QStringLiteral("filtre.txt"), filters), allowed, true, nullptr);
        scanner.Scan();
    }

    QString D;   // the tree, without a trailing '/'
    RecordingLogger log;
};

TEST_F(FileScannerTest, ListsWhatFindGivesAndSkipsTheNamesRecordsCannotCarry)
{
    MakeTree(60, 50);
    ScopedMountsText mounts(TreeMounts());
    C_RJFileScanner scanner;
    ScanProgressLog receiver;
    scanner.SetReceiver(&receiver);
    Scan(scanner, {"0|0|" + D + "/", "-0|0|" + D + "/tmp/", "-0|0|" + D + "/d3/secret.txt", "1|8|Mail/Inbox/"}, {});

    const QStringList expected = Oracle({D + "/tmp", D + "/d3/secret.txt"});
    ASSERT_GT(expected.size(), 3000);
    EXPECT_EQ(Joined(Listed(scanner)), Joined(expected));
    EXPECT_EQ(scanner.GetCount(), quint32(expected.size()));
    quint64 total = 0;
    for (const QString& line : expected)
        total += line.section(QLatin1Char('\t'), 1, 1).toULongLong();
    EXPECT_EQ(scanner.GetTotal(), total);

    const QStringList odd{D + "/back?slash.jpg", D + "/bad?.txt", D + "/bad??dir", D + "/cr?name.txt",
                          D + "/line?feed.txt", D + "/odd?dir", D + "/pipe?name.txt", D + "/sur???.txt"};
    EXPECT_EQ(Skipped(scanner), odd);
    for (const QString& name : odd)
        EXPECT_TRUE(log.Lines().contains("-Error-C_RJFileScanner::ScanDossier() > Nom non pris en charge : " + name))
            << name.toStdString();

    // One 10008 per folder walked below the selected one, none in the left-out ones.
    const ProgramResult dirs = RunProgram(
        QStringLiteral("find"), {D, "-path", D + "/tmp", "-prune", "-o", "-mindepth", "1", "-type", "d", "-print0"});
    int walked = 0;
    for (const QByteArray& path : dirs.out.split('\0'))
        walked += !path.isEmpty() && !path.contains('|') && QString::fromUtf8(path).toUtf8() == path;
    EXPECT_EQ(receiver.Count(CMD_PROGRESS_DIR), walked);
    EXPECT_EQ(receiver.Count(CMD_PROGRESS_SCAN), 1);
    EXPECT_EQ(receiver.reports.back().id, CMD_PROGRESS_SCAN);
    EXPECT_EQ(receiver.reports.back().total, total);
    EXPECT_EQ(receiver.reports.back().count, scanner.GetCount());
}

// A name the records cannot carry fails the scan only where a file would be
// taken (by the selection or an included extension; a folder only inside the
// selection), also below a folder of such a name outside the selection. Other
// such names are passed over with a level-2 note.
TEST_F(FileScannerTest, NamesRecordsCannotCarryFailOnlyWhereAFileWouldBeTaken)
{
    MakeTree(7, 2);
    ScopedMountsText mounts(TreeMounts());
    const QString passed = QStringLiteral("C_RJFileScanner::ScanDossier() > Nom non pris en charge, ignoré : ");
    struct Case {
        const char* name;
        QStringList selection;
        QStringList filters;
        QStringList skipped;
        QStringList passedOver;
    } cases[] = {
        {"a folder selected, the drive walked for .jpg",
         {"0|0|" + D + "/d0/"},
         {"1Images|1.jpg"},
         {D + "/back?slash.jpg", D + "/bad??dir/inside.jpg"},
         {D + "/bad?.txt", D + "/bad??dir", D + "/cr?name.txt", D + "/line?feed.txt", D + "/odd?dir",
          D + "/pipe?name.txt", D + "/sur???.txt"}},
        {"the whole tree selected, .txt excluded",
         {"0|0|" + D + "/"},
         {"2Texte|2.txt"},
         {D + "/back?slash.jpg", D + "/bad??dir", D + "/odd?dir"},
         {D + "/bad?.txt", D + "/cr?name.txt", D + "/line?feed.txt", D + "/pipe?name.txt", D + "/sur???.txt"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = log.Entries().size();
        C_RJFileScanner scanner;
        Scan(scanner, c.selection, c.filters);
        c.skipped.sort();
        EXPECT_EQ(Skipped(scanner), c.skipped);
        QStringList notes;
        const auto entries = log.Entries();
        for (size_t i = before; i < entries.size(); ++i) {
            if (entries[i].second.startsWith(passed)) {
                EXPECT_EQ(entries[i].first, 2);
                notes << entries[i].second.mid(passed.size());
            }
        }
        notes.sort();
        c.passedOver.sort();
        EXPECT_EQ(notes, c.passedOver);
        for (const QString& line : Listed(scanner))
            EXPECT_TRUE(IsCarriableName(line.toUtf8())) << line.toStdString();
    }
}

TEST_F(FileScannerTest, CountingModeSendsTotalsAndListsNothing)
{
    MakeTree(20, 40);
    ScopedMountsText mounts(TreeMounts());
    C_RJFileScanner scanner;
    ScanProgressLog receiver;
    scanner.SetReceiver(&receiver);
    scanner.Init(WriteTagged(QStringLiteral("calculate.txt"), {"0|0|" + D + "/noext", "0|0|" + D + "/d0/"}),
                 env.Path(QStringLiteral("none.txt")), QString(), true, nullptr);
    scanner.ScanWithProgress();

    EXPECT_EQ(scanner.GetContainer()->GetCount(), 0u);
    const ProgramResult awk = RunPython(QStringLiteral(
        "import subprocess,sys\n"
        "f=subprocess.run(['find',sys.argv[1],'-type','f','-printf','%s\\n'],capture_output=True,check=True).stdout\n"
        "a=subprocess.run(['awk','{s+=$1; n++} END {print n, s}'],input=f,capture_output=True,check=True).stdout\n"
        "sys.stdout.write(a.decode())"),
        {D + "/d0"});
    const QStringList nums = QString::fromUtf8(awk.out).split(QLatin1Char(' '));
    ASSERT_EQ(nums.size(), 2);
    const quint32 walkedCount = nums[0].toUInt();
    const quint64 walkedTotal = nums[1].trimmed().toULongLong();
    EXPECT_EQ(scanner.GetCount(), walkedCount + 1);
    EXPECT_EQ(scanner.GetTotal(), walkedTotal + 9);

    // After the selected file, after every 33rd file of the walk, and once at the end.
    EXPECT_EQ(receiver.Count(CMD_PROGRESS_DIR), 0);
    std::vector<quint32> counts;
    for (const auto& r : receiver.reports)
        counts.push_back(r.count);
    std::vector<quint32> expected{1};
    for (quint32 n = 33; n <= walkedCount + 1; n += 33)
        expected.push_back(n);
    expected.push_back(walkedCount + 1);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(receiver.reports.front().total, 9u);
    EXPECT_EQ(receiver.reports.back().total, walkedTotal + 9);
}

TEST_F(FileScannerTest, ExclusionsFiltersAndEmptyFiles)
{
    MakeTree(14, 10);
    ScopedMountsText mounts(TreeMounts());
    const QStringList all = Oracle({D + "/tmp"});
    const auto first = [&](const QString& prefix, const QString& suffix) {
        for (const QString& line : all) {
            const QString p = line.section('\t', 0, 0);
            if (p.startsWith(prefix) && p.endsWith(suffix))
                return p;
        }
        ADD_FAILURE() << "no fixture file " << prefix.toStdString() << "*" << suffix.toStdString();
        return QString();
    };
    const QString excludedFile = first(D + "/d0/s0/", ".txt");
    const QString singleTxt = first(D + "/d2/s2/", ".txt");
    const QString singleTmp = first(D + "/d2/s2/", ".tmp");
    const QString upperJpg = first(D + "/d3/", ".JPG");

    C_RJFileScanner scanner;
    Scan(scanner, {"0|0|" + D + "/d0/", "0|0|" + D + "/d1/", "-0|0|" + D + "/d1/s1/", "-0|0|" + excludedFile,
                   "0|0|" + singleTxt, "0|0|" + singleTmp},
         {"-filtres persos-", "1Images|1.jpg|2.tmp", "0Docs|0.doc"});

    // .jpg in any letter case on the whole drive, .tmp nowhere (not even
    // selected); the selected folders less their exclusions; empty files kept.
    const QStringList expected = Filter(Oracle({D + "/d1/s1", excludedFile}), [&](const QString& p) {
        if (p.endsWith(".tmp"))
            return false;
        return p.endsWith(".jpg", Qt::CaseInsensitive) || p == singleTxt || p.startsWith(D + "/d0/")
               || p.startsWith(D + "/d1/");
    });
    const QStringList listed = Listed(scanner);
    EXPECT_EQ(Joined(listed), Joined(expected));
    EXPECT_EQ(listed.filter(D + "/d1/empty.jpg\t0\t").size(), 1);
    EXPECT_EQ(listed.filter(singleTxt + "\t").size(), 1);
    EXPECT_EQ(listed.filter(upperJpg + "\t").size(), 1);
    EXPECT_EQ(listed.filter(excludedFile + "\t").size(), 0);
    EXPECT_EQ(listed.filter(D + "/d1/s1/").size(), 0);
    EXPECT_GT(listed.filter(D + "/d5/").size(), 0);   // .jpg outside the selected folders
}

// Extensions match whatever their letter case (Unicode case folding), in the
// backup's listing and in the size calculation's count alike.
TEST_F(FileScannerTest, ExtensionsMatchWhateverTheirLetterCase)
{
    ScopedMountsText mounts(TreeMounts());
    // Where each file is taken under each filter file: "S" in the selected
    // folder only, "SU" in the unselected folder too, "-" in neither.
    const struct {
        QString name;
        const char* taken[3];
    } rows[] = {
        {"a.tmp", {"-", "S", "-"}},          {"B.TMP", {"-", "S", "-"}},     {"e.Tmp", {"-", "S", "-"}},
        {"c.tmp.txt", {"S", "S", "S"}},      {"d.TMP.bak", {"S", "S", "S"}}, {"g.GZ", {"-", "S", "S"}},
        {"archive.tar.gz", {"-", "S", "S"}}, {"noext", {"S", "S", "S"}},     {".hidden", {"S", "S", "S"}},
        {"x.pdf", {"S", "SU", "SU"}},        {"Y.PDF", {"S", "SU", "SU"}},   {"w.Pdf", {"S", "SU", "SU"}},
        {"photo.JPG", {"S", "SU", "S"}},     {"été.ÉPS", {"S", "SU", "S"}},
    };
    const QStringList filters[3] = {
        // .tmp and .gz excluded, as the window writes them
        {"2Fichiers temporaires|2.tmp", "-filtres persos-", "2gz|2.gz"},
        // .pdf, .jpg and .éps included everywhere
        {"1Documents PDF|1.pdf", "1Images|1.jpg|0.png", "-filtres persos-", "1éps|1.éps"},
        // a line written by hand in upper case
        {"1DOCS|1.PDF|2.TMP"},
    };
    int size = 1;
    for (const auto& row : rows) {
        WriteAll(D + "/sel/" + row.name, QByteArray(size++, 's'));
        WriteAll(D + "/other/" + row.name, QByteArray(size++, 'u'));
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(filters[k].join(" / ").toStdString());
        QStringList expected;
        quint64 total = 0;
        for (const auto& row : rows) {
            for (const QString& folder : {QStringLiteral("sel"), QStringLiteral("other")}) {
                if (!QString::fromLatin1(row.taken[k]).contains(folder == "sel" ? 'S' : 'U'))
                    continue;
                expected << D + "/" + folder + "/" + row.name;
                total += quint64(QFileInfo(expected.last()).size());
            }
        }
        expected.sort();
        const QString selection = WriteTagged(QStringLiteral("dossiers.txt"), {"0|0|" + D + "/sel/"});
        const QString filter = WriteTagged(QStringLiteral("filtre.txt"), filters[k]);

        C_RJFileScanner backup;
        backup.Init(selection, filter, QString(), true, nullptr);
        backup.Scan();
        QStringList listed = Listed(backup);
        for (QString& line : listed)
            line = line.section('\t', 0, 0);
        EXPECT_EQ(Joined(listed), Joined(expected));

        C_RJFileScanner calculation;
        calculation.Init(selection, filter, QString(), true, nullptr);
        calculation.ScanWithProgress();
        EXPECT_EQ(calculation.GetCount(), quint32(expected.size()));
        EXPECT_EQ(calculation.GetTotal(), total);
        EXPECT_EQ(backup.GetTotal(), total);
    }
}

TEST_F(FileScannerTest, MountsOfOtherKindsAreNotEnteredAndEachRootIsWalkedOnce)
{
    MakeTree(14, 6);
    // d4 holds a pseudo file system, d5 a remote drive; both inside the fixed drive D.
    ScopedMountsText mounts(TreeMounts({{"proc", "d4"}, {"nfs", "d5"}}));
    const QStringList selection{"0|0|" + D + "/", "-0|0|" + D + "/tmp/"};
    {
        C_RJFileScanner scanner;
        Scan(scanner, selection, {});
        EXPECT_EQ(Joined(Listed(scanner)), Joined(Oracle({D + "/tmp", D + "/d4", D + "/d5"})));
    }
    {
        // The remote kind allowed and a state-1 filter: D and d5 are both roots;
        // d5 is walked once, on its own.
        C_RJFileScanner scanner;
        Scan(scanner, selection, {"1Images|1.jpg"}, QStringLiteral("4"));
        const QStringList listed = Listed(scanner);
        EXPECT_EQ(Joined(listed), Joined(Filter(Oracle({D + "/tmp", D + "/d4"}), [&](const QString& p) {
                      return !p.startsWith(D + "/d5/") || p.endsWith(".jpg", Qt::CaseInsensitive);
                  })));
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
    }
    {
        // Selected below a mount of a kind not allowed: the folder is dropped, a
        // single file there is still taken.
        const QString single = Oracle({}, D + "/d5").first().section('\t', 0, 0);
        C_RJFileScanner scanner;
        Scan(scanner, {"0|0|" + D + "/d5/", "0|0|" + single, "0|0|" + D + "/d4/"}, {});
        const QStringList listed = Listed(scanner);
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.first().section('\t', 0, 0), single);
    }
}

TEST_F(FileScannerTest, WholeRootKeepsOneSlashForExclusionsAndFilters)
{
    MakeTree(7, 6);
    // "/" is the fixed drive; everything off the way down to D is marked as a
    // pseudo file system so the walk stays on that way.
    QByteArray text = MountLine(QStringLiteral("ext4"), QStringLiteral("/"));
    QString ancestor = QStringLiteral("/");
    for (const QString& part : D.split('/', Qt::SkipEmptyParts)) {
        for (const QFileInfo& info : QDir(ancestor).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (info.fileName() != part && !info.isSymLink())
                text += MountLine(QStringLiteral("proc"), ancestor + info.fileName());
        }
        ancestor += part + '/';
    }
    ScopedMountsText mounts(text);
    const QStringList expected = Oracle({D + "/tmp"});
    for (const QStringList& filters : {QStringList(), QStringList{"1Images|1.jpg"}}) {
        C_RJFileScanner scanner;
        Scan(scanner, {"0|0|/", "-0|0|" + D + "/tmp/"}, filters);
        const QStringList listed = Listed(scanner);
        for (const QString& line : listed)
            ASSERT_FALSE(line.startsWith("//")) << line.toStdString();
        EXPECT_EQ(Joined(Filter(listed, [&](const QString& p) { return p.startsWith(D + '/'); })), Joined(expected));
    }
}

TEST_F(FileScannerTest, CancelFromAnotherThreadStopsAtTheNextEntry)
{
    MakeTree(30, 20);
    ScopedMountsText mounts(TreeMounts());
    C_RJFileScanner scanner;
    ScanProgressLog receiver;
    scanner.SetReceiver(&receiver);
    receiver.onReport = [&](const ScanProgressLog::Report& r) {
        if (r.id == CMD_PROGRESS_DIR && receiver.Count(CMD_PROGRESS_DIR) == 5)
            std::thread([&] { scanner.Cancel(0); }).join();
    };
    Scan(scanner, {"0|0|" + D + "/"}, {});
    EXPECT_TRUE(scanner.IsCancelled());
    EXPECT_EQ(receiver.Count(CMD_PROGRESS_DIR), 5);
    EXPECT_LT(scanner.GetCount(), quint32(Oracle().size()));
    EXPECT_EQ(scanner.GetContainer()->GetCount(), scanner.GetCount());
    ASSERT_EQ(receiver.reports.back().id, CMD_PROGRESS_SCAN);
    EXPECT_EQ(receiver.reports.back().count, scanner.GetCount());
    scanner.ResetCancel();
    EXPECT_FALSE(scanner.IsCancelled());
}

TEST_F(FileScannerTest, UnreadableSelectionLeavesTheFiltersOnly)
{
    MakeTree(7, 6);
    ScopedMountsText mounts(TreeMounts());
    const QStringList jpgs = Filter(Oracle(),
                                    [](const QString& p) { return p.endsWith(".jpg", Qt::CaseInsensitive); });
    const QString filters = WriteTagged(QStringLiteral("filtre.txt"), {"1Images|1.jpg"});
    const QStringList lines{"0|0|" + D + "/"};
    struct Case {
        QString selection;
        QString logged;
    } cases[] = {
        {env.Path(QStringLiteral("missing.txt")),
         "-Error-C_RJFileScanner::Init() > scan - Impossible d'ouvrir le fichier " + env.Path(QStringLiteral("missing.txt"))},
        {WriteTagged(QStringLiteral("v2.txt"), lines, QStringLiteral("RJ\\001\\002")),
         QStringLiteral("-Error-C_RJFileScanner::Init() > selection file version error")},
        {WriteTagged(QStringLiteral("untagged.txt"), lines, QString()),
         QStringLiteral("-Error-C_RJFileScanner::Init() > selection file version error")},
    };
    for (const Case& c : cases) {
        C_RJFileScanner scanner;
        scanner.Init(c.selection, filters, QString(), true, nullptr);
        scanner.Scan();
        EXPECT_TRUE(log.Lines().contains(c.logged)) << c.logged.toStdString();
        EXPECT_EQ(Joined(Listed(scanner)), Joined(jpgs));
    }
    EXPECT_TRUE(log.Lines().contains("C_RJFileScanner::Init() > Début de la recherche des fichiers : " + cases[0].selection));
}

TEST_F(FileScannerTest, FoldersThatCannotBeListedAreLoggedAndSkipped)
{
    MakeTree(14, 6);
    ScopedMountsText mounts(TreeMounts());
    const QByteArray unreadable = QFile::encodeName(D + "/d2/");
    const QByteArray broken = QFile::encodeName(D + "/d6/");
    plat::DirLister::SetFailureHook([&](const QByteArray& folder) {
        plat::DirLister::Failure f;
        if (folder == unreadable)
            f.openError = EACCES;
        if (folder == broken)
            f.readError = EIO;
        return f;
    });
    C_RJFileScanner scanner;
    Scan(scanner, {"0|0|" + D + "/"}, {});
    EXPECT_EQ(Joined(Listed(scanner)), Joined(Oracle({D + "/d2"})));
    EXPECT_TRUE(log.Lines().contains("-Error-C_RJFileScanner::ScanDossier() > Impossible d'ouvrir le repertoire " + D + "/d2/"));
    EXPECT_TRUE(log.Lines().contains(QStringLiteral("-Error-C_RJFileScanner::ScanDossier() > ERROR %1").arg(EIO)));
    // The sub-tree left out, and the folder whose listing broke off (its
    // entries after the break are unknown), are failed items for the journal.
    EXPECT_EQ(Skipped(scanner).filter(QRegularExpression("/d[0-9]+$")), QStringList({D + "/d2", D + "/d6"}));
}

// Real folders read as a user (root's read capabilities dropped): one of mode
// 000 cannot be listed; one of mode 0644 lists its names, but none of its
// entries can be examined or entered. What they hold is a failed item when it
// lies in the selection; in a whole drive walked for an extension it is only
// logged.
TEST_F(FileScannerTest, WhatAFolderDoesNotLetBeListedOrExaminedIsAFailedItemInsideTheSelection)
{
    MakeTree(6, 3);
    ScopedMountsText mounts(TreeMounts());
    struct Case {
        const char* name;
        const char* mode;
        QStringList selection;
        QStringList filters;
        QStringList skipped; // those in d1
        QString unopened;    // the folder logged as not opened
    } cases[] = {
        {"000, selected", "000", {"0|0|" + D + "/"}, {}, {D + "/d1"}, D + "/d1/"},
        {"000, drive walked for .jpg", "000", {"0|0|" + D + "/d0/"}, {"1Images|1.jpg"}, {}, D + "/d1/"},
        {"0644, selected", "0644", {"0|0|" + D + "/"}, {}, {D + "/d1/empty.jpg", D + "/d1/s1"}, D + "/d1/s1/"},
        {"0644, its file selected by its own path",
         "0644",
         {"0|0|" + D + "/d1/empty.jpg"},
         {},
         {D + "/d1/empty.jpg"},
         {}},
        {"0644, drive walked for .jpg", "0644", {"0|0|" + D + "/d0/"}, {"1Images|1.jpg"}, {}, D + "/d1/s1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(RunProgram("chmod", {c.mode, D + "/d1"}).exitCode, 0);
        C_RJFileScanner scanner;
        {
            ScopedNoDacOverride asAUser;
            Scan(scanner, c.selection, c.filters);
        }
        RunProgram("chmod", {"755", D + "/d1"});
        EXPECT_EQ(Skipped(scanner).filter(QRegularExpression("/d1(/|$)")), c.skipped);
        if (!c.unopened.isEmpty())
            EXPECT_TRUE(log.Lines().contains(
                "-Error-C_RJFileScanner::ScanDossier() > Impossible d'ouvrir le repertoire " + c.unopened));
        for (const QString& line : Listed(scanner))
            EXPECT_FALSE(line.startsWith(D + "/d1/")) << line.toStdString();
    }
}

// Sub-folders are opened relative to their parent: files and folders deeper
// than a path the system takes in one call are listed. A walked file and a
// file selected by its own path are told apart for the save.
TEST_F(FileScannerTest, DeepFoldersAreWalkedAndSelectedFilesAreMarked)
{
    ScopedMountsText mounts(TreeMounts());
    const QString middle = DeepFolders(10, 200) + "/middle.txt";
    const QString bottom = DeepFolders(25, 200) + "/bottom.txt";
    ASSERT_GT((D + "/" + bottom).toUtf8().size(), 5000);
    ASSERT_TRUE(WriteDeepFile(D, middle, "middle", 1700000000));
    ASSERT_TRUE(WriteDeepFile(D, bottom, "at the bottom", 1700000000));
    WriteAll(env.Path("chosen.txt"), "chosen");
    C_RJFileScanner scanner;
    Scan(scanner, {"0|0|" + D + "/", "0|0|" + env.Path("chosen.txt")}, {});
    QStringList expected{D + "/" + bottom + "\t13\t2023-11-14 23:13:20", D + "/" + middle + "\t6\t2023-11-14 23:13:20",
                         env.Path("chosen.txt") + "\t6\t" +
                             QFileInfo(env.Path("chosen.txt")).lastModified().toString("yyyy-MM-dd hh:mm:ss")};
    expected.sort();
    EXPECT_EQ(Joined(Listed(scanner)), Joined(expected));
    EXPECT_TRUE(Skipped(scanner).isEmpty());
    I_RJDataContainer* container = scanner.GetContainer();
    for (quint32 i = 0; i < container->GetCount(); ++i) {
        const auto item = container->Get(i);
        const auto& info = dynamic_cast<const C_RJDataFile&>(*item).Info();
        EXPECT_EQ(info.HasFlag(C_RJDataFileInfo::FlagSelectedPath), info.path == env.Path("chosen.txt"))
            << info.path.left(80).toStdString();
    }
}

TEST_F(FileScannerTest, LinkedFoldersAndUnusablePathsAreLeftOut)
{
    MakeTree(7, 4);
    ScopedMountsText mounts(TreeMounts());
    C_RJFileScanner scanner;
    Scan(scanner, {"0|0|" + D + "/linkdir/", "0|0|" + D + "/linkfile.txt", "0|0|" + D + "/fifo.txt",
                   "0|0|D:/Data/", "0|0|relative/x", "0|3|x"},
         {});
    // The link to a file is taken as the file it leads to; the FIFO is not opened.
    const QStringList listed = Listed(scanner);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().startsWith(D + "/linkfile.txt\t9\t"));
    EXPECT_TRUE(log.Lines().contains("-Error-C_RJFileScanner::Init() > Lien ignoré : " + D + "/linkdir/"));
    for (const char* line : {"0|0|D:/Data/", "0|0|relative/x", "0|3|x"})
        EXPECT_TRUE(log.Lines().contains(QStringLiteral("-Error-C_RJFileScanner::Init() > Chemin ignoré : ") + line)) << line;
}

// A ticked folder or file that is not there, a ticked folder that became a
// link, and one on a drive the scan leaves out (a RAM disk) are each a
// skipped item named in the log; an empty ticked folder is no such item, and
// the other ticked folders are still taken.
TEST_F(FileScannerTest, TickedFoldersAndFilesThatAreNotThereAreNamed)
{
    MakeTree(7, 2);
    ASSERT_TRUE(QDir().mkpath(D + "/ram/in"));
    ASSERT_TRUE(QDir().mkpath(D + "/empty"));
    ASSERT_TRUE(QFile::link(D + "/d1", D + "/d1link"));
    ScopedMountsText mounts(TreeMounts({{"tmpfs", "ram"}}));
    C_RJFileScanner scanner;
    Scan(scanner,
         {"0|0|" + D + "/d2/", "0|0|" + D + "/renamed/", "0|0|" + D + "/gone.txt", "0|0|" + D + "/ram/in/",
          "0|0|" + D + "/d1link/", "0|0|" + D + "/empty/", "0|0|/media/unplugged/photos/"},
         {});
    EXPECT_EQ(Joined(Listed(scanner)), Joined(Oracle({}, D + "/d2")));
    const QStringList missing{"/media/unplugged/photos", D + "/d1link", D + "/gone.txt", D + "/ram/in",
                              D + "/renamed"};
    EXPECT_EQ(Skipped(scanner), missing);
    for (const QString& path : missing) {
        const QString kind = path.endsWith(".txt") ? "Fichier" : "Dossier";
        EXPECT_EQ(
            log.Lines().count("-Error-C_RJFileScanner::Scan() > " + kind + " selectionne introuvable : " + path),
            1)
            << path.toStdString();
    }
}

// What a restore stages beside a file's place (a file, or a folder of an
// address book's files, under the program's staged name) is never taken, in
// a walk or chosen by its path: it is left out and named in the log.
TEST_F(FileScannerTest, WhatARestoreStagesIsNeverTaken)
{
    ScopedMountsText mounts(TreeMounts());
    const QStringList staged = {D + "/.solvanta-restore-Ab3dE9", D + "/sub/.solvanta-restore-Zz9999",
                                D + "/.solvanta-restore-D1r000", env.Path("chosen/.solvanta-restore-Sel001")};
    for (const QString& path :
         {D + "/a.txt", D + "/.solvanta-restore-X", staged[0], staged[1], staged[2] + "/abook.mab", staged[3]})
        WriteAll(path, "data");
    C_RJFileScanner scanner;
    Scan(scanner, {"0|0|" + D + "/", "0|0|" + staged[3]}, {});
    QStringList listed;
    for (const QString& line : Listed(scanner))
        listed << line.section('\t', 0, 0);
    EXPECT_EQ(listed, QStringList({D + "/.solvanta-restore-X", D + "/a.txt"}));
    EXPECT_TRUE(Skipped(scanner).isEmpty());
    for (const QString& path : staged)
        EXPECT_TRUE(
            log.Has("C_RJFileScanner::ScanDossier() > Fichier de travail d'une restauration laisse : " + path))
            << path.toStdString();
}

} // namespace
