// Restores through the restore command of what the backup action stored in the
// HTTPS stand-in. The generated tree restored to an empty folder, beside
// restic and duplicity restoring the same tree from their local repositories
// (files/s and MB/s, no target); and one 256 MiB compressible item against the
// same steps by outside tools, each timed alone and summed: curl, openssl enc
// -d -des-ede -nopad, gzip -dc, tar -xf.
#include "BenchCore.h"
#include "BenchService.h"
#include "BenchUtil.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "data/StringFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kItemBytes = 256LL << 20;
constexpr int kRuns = 3;
const char kKey1[] = "K1abcdef";
const char kKey2[] = "K2ghijkl";

bool Ok(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    std::fprintf(stderr, "e2e_restore: %s %s failed\n", qPrintable(program), qPrintable(args.join(' ')));
    return false;
}

// The text of a 256 MiB item: lines that differ, as a log file would.
bool WriteCompressible(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (qint64 line = 0; file.size() < kItemBytes; ++line) {
        block += "2026-03-10 09:00:" + QByteArray::number(line % 60) + " entry " + QByteArray::number(line) +
                 " of a compressible item\n";
        if (block.size() >= (1 << 20) && file.write(block) != block.size())
            return false;
        if (block.size() >= (1 << 20))
            block.clear();
    }
    file.resize(kItemBytes);
    return true;
}

// The listing lines of the stored files under `folder`.
QStringList LinesUnder(const QString& listing, const QString& folder)
{
    StringFile list(listing, false, false);
    QStringList lines;
    for (quint32 i = 0; i < list.GetCount(); ++i)
        if (list.Get(i).section('|', 2, 2).startsWith(folder))
            lines << list.Get(i);
    return lines;
}

class RestoreBench {
public:
    RestoreBench(BenchService& service, BenchCore& core) : m_service(service), m_core(core) {}

    // CMD_RESTORE_LIST of the lines to the empty folder `target`.
    bool Restore(const QStringList& lines, const QString& target)
    {
        const QString choice = m_core.DataFolder() + "torestore";
        {
            StringFile list(choice, true, false);
            for (const QString& line : lines)
                list.Add(line);
        }
        C_RJCommand start(CMD_RESTORE_LIST);
        start.AddBool(false);
        start.AddQString(target);
        start.AddQString(choice);
        return m_core.Run(start);
    }
    // Median time of CMD_RESTORE_LIST into a fresh folder each run; the last one is checked.
    double TimeRestore(const QStringList& lines, const QString& name, const QString& original, int runs = kRuns)
    {
        int run = 0;
        QString target;
        const double seconds = MedianSeconds([&] {
            target = m_service.Dir() + name + QString::number(++run) + "/";
            m_failed |= !Restore(lines, target);
        }, runs);
        m_failed |= !Ok("diff", {"-rq", original, target + original.mid(1)});
        // Every file's bytes, also by an independent sum.
        const QString folder = QFileInfo(original).isDir() ? original : QFileInfo(original).path();
        m_failed |= !Ok("sh", {"-c", "cd \"$0\" && find . -type f -print0 | xargs -0 -r sha256sum > \"$1\" && "
                                     "cd \"$2\" && sha256sum -c --quiet --strict \"$1\"",
                               folder, m_service.Dir() + name + ".sha256", target + folder.mid(1)});
        return seconds;
    }
    // Median time of an outside command whose last argument is a fresh folder each run.
    double TimeTool(const QString& program, const QStringList& args, const QString& name, int runs = kRuns)
    {
        int run = 0;
        return MedianSeconds([&] {
            m_failed |= !Ok(program, QStringList(args) << m_service.Dir() + name + QString::number(++run));
        }, runs);
    }
    double TimeCommand(const QString& program, const QStringList& args)
    {
        return MedianSeconds([&] { m_failed |= !Ok(program, args); }, kRuns);
    }
    bool Failed() const { return m_failed; }

private:
    BenchService& m_service;
    BenchCore& m_core;
    bool m_failed = false;
};

// CPU seconds (user and system) of this process, and of each of its threads
// alive now: the stand-in's threads outlive a restore, the lanes do not.
double ProcessCpu(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::map<QString, double> ThreadCpu()
{
    std::map<QString, double> cpu;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const QString& tid : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + tid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            cpu[tid] = (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return cpu;
}

// The stand-in's share: what the threads alive before and after used
// meanwhile, this (waiting) thread aside.
double StandInCpu(const std::map<QString, double>& before, const std::map<QString, double>& after)
{
    double sum = 0;
    for (const auto& [tid, seconds] : after)
        if (tid != QString::number(getpid()) && before.count(tid))
            sum += seconds - before.at(tid);
    return sum;
}

// The stored files' sizes (listing field 4).
qint64 TreeBytes(const QStringList& lines)
{
    qint64 bytes = 0;
    for (const QString& line : lines)
        bytes += line.section('|', 4, 4).toLongLong();
    return bytes;
}

void PrintRates(const char* who, double seconds, double files, double bytes)
{
    std::printf("# e2e_restore_tree %s %.0f files/s %.1f MB/s\n", who, files / seconds, bytes / seconds / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchService service({{"provision", "1"}, {"clef1", kKey1}, {"clef2", kKey2}});
    if (!service.Start() ||
        !service.WriteSettings({{"url_stats", "{base}/cgi/stats.cgi"}, {"maxsize", "1000000000000"}, {"usedsize", "0"}}))
        return 1;
    BenchCore core(service, kKey1, kKey2);
    const QString dir = service.Dir();
    const QString tree = dir + "tree";
    const QString big = dir + "item/";
    QDir().mkpath(big);
    // The backup benchmark's tree (the same sizes and overrides).
    const int treeFiles = qEnvironmentVariable("E2E_FILES", "10000").toInt();
    const qint64 treeBytes = qEnvironmentVariable("E2E_BYTES", "200000000").toLongLong();
    if (!Ok("python3", {SOLVANTA_BENCH_DIR "/gen_tree.py", "--files", QString::number(treeFiles), "--bytes",
                        QString::number(treeBytes), "--seed", "1", "--out", tree}) ||
        !WriteCompressible(big + "item.log"))
        return 1;

    // What the backup action stores: the tree, then the item alone.
    C_RJCommand backup(CMD_BACKUP);
    backup.AddQString("20");
    for (const QString& folder : {tree + "/", big}) {
        core.Select({folder});
        core.Run(backup);
    }
    core.Run(C_RJCommand(CMD_REQUEST_RESTORE));
    const QStringList treeLines = LinesUnder(core.DataFolder() + "listvault", tree + "/");
    const QStringList itemLines = LinesUnder(core.DataFolder() + "listvault", big);
    if (treeLines.size() != treeFiles || itemLines.size() != 1) {
        std::fprintf(stderr, "e2e_restore: %d tree items and %d big items stored\n", int(treeLines.size()),
                     int(itemLines.size()));
        return 1;
    }
    RestoreBench bench(service, core);

    // The whole tree.
    qputenv("RESTIC_PASSWORD", "bench");
    qputenv("RESTIC_REPOSITORY", (dir + "restic-repo").toUtf8());
    const QString duplicityRepo = "file://" + dir + "duplicity-repo";
    if (!Ok("restic", {"init", "-q"}) || !Ok("restic", {"backup", "-q", tree}) ||
        !Ok("duplicity", {"full", "--no-encryption", "--no-print-statistics", tree, duplicityRepo}))
        return 1;
    // One run each: a whole tree takes minutes.
    const double cpuBefore = ProcessCpu();
    const std::map<QString, double> threadsBefore = ThreadCpu();
    const double ours = bench.TimeRestore(treeLines, "ours-tree", tree, 1);
    const double standIn = StandInCpu(threadsBefore, ThreadCpu());
    const double cpu = ProcessCpu() - cpuBefore;
    const double resticBefore = ProcessCpu(RUSAGE_CHILDREN);
    const double restic = bench.TimeTool("restic", {"restore", "-q", "latest", "--target"}, "restic-tree", 1);
    const double resticCpu = ProcessCpu(RUSAGE_CHILDREN) - resticBefore;
    const double duplicity =
        bench.TimeTool("duplicity", {"restore", "--no-encryption", duplicityRepo}, "duplicity-tree", 1);
    const qint64 bytes = TreeBytes(treeLines);
    PrintRates("ours", ours, treeFiles, bytes);
    PrintRates("restic", restic, treeFiles, bytes);
    PrintRates("duplicity", duplicity, treeFiles, bytes);
    std::printf("# e2e_restore_tree CPU-s (user+sys): ours %.2f, the stand-in %.2f, restic %.2f\n", cpu - standIn,
                standIn, resticCpu);
    PrintResult("e2e_restore_tree_vs_restic", ours, restic, 2.0);
    PrintResult("e2e_restore_tree_vs_duplicity", ours, duplicity, 0);

    // One item: ours against the outside steps, each timed alone on its own input.
    const QString line = itemLines.first();
    const double oursItem = bench.TimeRestore(itemLines, "ours-item", big + "item.log");
    const QString enc = dir + "ref.enc", whole = dir + "ref.whole", tgz = dir + "ref.tgz", tar = dir + "ref.tar";
    const double curl = bench.TimeCommand(
        "curl", service.CurlTls() << "--data" << "fichier=" + line.section('|', 3, 3) + ".enc" << "-o" << enc
                                  << service.Url("/cgi/download.cgi"));
    const QByteArray stored = [&] {
        QFile f(enc);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const qsizetype blocks = stored.size() - stored.size() % 8;
    WriteFile(whole, stored.left(blocks));
    const QString hexKey = QString::fromLatin1(QByteArray(kKey1).append(kKey2).toHex());
    const double openssl =
        bench.TimeCommand("openssl", {"enc", "-d", "-des-ede", "-nopad", "-K", hexKey, "-in", whole, "-out", tgz});
    QByteArray tail = stored.mid(blocks);
    for (qsizetype i = 0; i < tail.size(); ++i)
        tail[i] = char(tail[i] ^ kKey1[i]);
    {
        QFile f(tgz);
        f.open(QIODevice::Append);
        f.write(tail);
    }
    const double gzip = bench.TimeCommand("sh", {"-c", "gzip -dc \"$1\" > \"$2\"", "sh", tgz, tar});
    QDir().mkpath(dir + "ref-out");
    const double untar = bench.TimeCommand("tar", {"-xf", tar, "-C", dir + "ref-out"});
    PrintResult("e2e_restore_item_256MiB", oursItem, curl + openssl + gzip + untar, 1.3);

    if (bench.Failed() || !Ok("cmp", {big + "item.log", dir + "ref-out/Fic"})) {
        std::fprintf(stderr, "e2e_restore: a restore failed or differs\n");
        return 1;
    }
    return 0;
}
