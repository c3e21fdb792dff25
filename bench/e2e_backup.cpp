// A first and an unchanged second backup of a generated tree (CMD_BACKUP to
// the end of the run) against the service stand-in on loopback; in the same
// run and on the same tree, restic into a fresh local repository and
// duplicity's full backup with symmetric encryption into a file:// one; then
// the first backup again while another program writes to the same disk.
// Prints files/s and MB/s of each and the ratios with their targets.
#include "BenchUtil.h"

#include "Accounts.h"
#include "ServiceStandIn.h"
#include "app_core/Core.h"
#include "base/ConfigFile.h"
#include "base/IAppCenter.h"
#include "core/ActionBackup.h"
#include "core/CoreParts.h"
#include "core/Scheduler.h"
#include "net/BackNet.h"
#include "net/Net.h"
#include "support/NoEngineParts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Stands for the GUI: takes what the run shows and keeps the end notice.
class QuietGui : public SchedulerStub {
public:
    bool SendCommand(I_RJCommand* command) override
    {
        quint32 code = 0;
        if (command->GetId() == 13 && command->GetUInt32(0, code))
            notice = code;
        return true;
    }

    quint32 notice = 0;
};

void SetEnv(const char* name, const QString& value)
{
    ::setenv(name, QFile::encodeName(value).constData(), 1);
}

// Every outside path of the run below `root`, as a fresh user's.
void UseFolders(const QString& root)
{
    for (const char* sub : {"home", "platform", "user/.config", "user/.local/share", "user/.cache", "tmp"})
        QDir().mkpath(root + sub);
    SetEnv("SOLVANTA_HOME", root + "home/");
    SetEnv("SOLVANTA_PLATFORM_ROOT", root + "platform/");
    SetEnv("HOME", root + "user");
    SetEnv("XDG_CONFIG_HOME", root + "user/.config");
    SetEnv("XDG_DATA_HOME", root + "user/.local/share");
    SetEnv("XDG_CACHE_HOME", root + "user/.cache");
    SetEnv("TMPDIR", root + "tmp");
}

bool Run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Tree {
    qint64 files = 0;
    qint64 bytes = 0;
};

Tree Measure(const QString& folder)
{
    Tree t;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++t.files;
        t.bytes += it.fileInfo().size();
    }
    return t;
}

// User and system time of this process so far: the program and the stand-in,
// which the load of the machine changes less than the wall time.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void PrintRate(const char* name, double seconds, const Tree& tree, double cpuSeconds = -1)
{
    std::printf("%s %.2f s: %.0f files/s, %.1f MB/s", name, seconds, tree.files / seconds,
                tree.bytes / 1e6 / seconds);
    if (cpuSeconds >= 0)
        std::printf(", %.1f CPU-s", cpuSeconds);
    std::printf("\n");
    std::fflush(stdout);
}

// CMD_BACKUP ("20"), run to its end; the end notice.
quint32 Backup(QuietGui& gui)
{
    C_RJCommand start(CMD_BACKUP);
    start.AddQString(QStringLiteral("20"));
    std::unique_ptr<I_RJAction> prototype(C_RJCoreParts().NewPrototype(CMD_BACKUP));
    std::unique_ptr<I_RJAction> action(prototype->Clone());
    gui.notice = 0;
    action->Start(&start, nullptr);
    action->wait();
    return gui.notice;
}

} // namespace

int main()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/";
    const QString tree = root + "tree";
    UseFolders(root);
    // The restore benchmark's overrides, for a quick look at a smaller tree.
    const QString files = qEnvironmentVariable("E2E_FILES", "10000");
    const QString bytes = qEnvironmentVariable("E2E_BYTES", "200000000");
    if (!Run("python3", {SV_GEN_TREE, "--files", files, "--bytes", bytes, "--seed", "1", "--out", tree})) {
        std::fprintf(stderr, "e2e_backup: the tree was not generated\n");
        return 1;
    }
    const Tree sizes = Measure(tree);

    // The program folder: the stand-in's CA and service pair, the tar library.
    const QString home = root + "home/";
    const QString certs = SOLVANTA_TEST_CERTS_DIR "/";
    bool copied = QFile::copy(QStringLiteral(SV_RJTAR_FILE), home + "libRJTar.so");
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"ca.pem", "cacert.pem"},
                                   {"service_pub.pem", "service_pub.pem"},
                                   {"service_priv.pem", "service_priv.pem"}})
        copied = QFile::copy(certs + from, home + to) && copied;

    svc::Options options;
    options.dir = (root + "service").toStdString();
    options.certsDir = certs.toStdString();
    svc::ServiceStandIn service(options);
    svc::Account seed;
    seed.serial = "TEST0001";
    seed.values = {{"provision", "1"}, {"clef1", "K1abcdef"}, {"clef2", "K2ghijkl"}};
    std::optional<svc::Account> account;
    if (copied && svc::WriteAccount(options.dir, seed))
        account = svc::ReadAccount(options.dir, seed.serial);
    if (!account || !svc::WriteSettings(*account, {{"maxsize", "1000000000000"}, {"usedsize", "0"}})
        || !service.Start()) {
        std::fprintf(stderr, "e2e_backup: the stand-in did not start\n");
        return 1;
    }

    C_RJNet::GlobalInit();
    QuietGui gui;
    SetScheduler(&gui);
    int result = 0;
    double firstSeconds = 0, unchangedSeconds = 0, busySeconds = 0;
    {
        C_RJCore core(nullptr, std::make_unique<NoEngineParts>());
        C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
        core.ModuleInit(&launch);
        C_RJConfigFile& store = core.GetConfig();
        const QString base = QString::fromStdString(service.BaseUrl());
        store.Set("url_cgi_gonogo", base + "/cgi/gonogo.cgi");
        store.Set("url_stats", base + "/cgi/stats.cgi");
        store.Set("clef1", "K1abcdef");
        store.Set("clef2", "K2ghijkl");
        store.Save(true);
        ApplyNetworkSettings(false);
        WriteFile(GetAppCenter()->GetUserDataPath() + "dossiers.txt",
                  QByteArray("RJ\x01\x01") + "0|0|" + QFile::encodeName(tree) + "/\n");

        quint32 first = 0, second = 0;
        const double cpuBefore = CpuSeconds();
        firstSeconds = MedianSeconds([&] { first = Backup(gui); }, 1);
        const double firstCpu = CpuSeconds() - cpuBefore;
        const double secondSeconds = MedianSeconds([&] { second = Backup(gui); }, 1);
        const double secondCpu = CpuSeconds() - cpuBefore - firstCpu;
        // 16: everything sent; 26: nothing new.
        if (first != 16 || second != 26) {
            std::fprintf(stderr, "e2e_backup: the backups ended with notices %u and %u\n", first, second);
            result = 1;
        }
        PrintRate("e2e_backup first", firstSeconds, sizes, firstCpu);
        PrintRate("e2e_backup unchanged", secondSeconds, sizes, secondCpu);
        unchangedSeconds = secondSeconds;

        // The first backup again while another program writes to the same
        // disk: 8 MiB at a time, each flushed, for at most 2 GiB.
        const QString folder = QString::fromStdString(account->folder);
        for (const char* name : {"listing.txt", "listing.gz", "listing.gz.stamp", "next_item"})
            QFile::remove(folder + name);
        QDir(folder + "store").removeRecursively();
        QDir(folder + "incoming").removeRecursively();
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start("sh", {"-c", "for i in $(seq 256); do dd if=/dev/zero of=\"$1\" bs=1M count=8 conv=fsync "
                                  "status=none || exit; done", "sh", root + "writer.bin"});
        writer.waitForStarted();
        quint32 busy = 0;
        const double busyCpu = CpuSeconds();
        busySeconds = MedianSeconds([&] { busy = Backup(gui); }, 1);
        writer.kill();
        writer.waitForFinished();
        QFile::remove(root + "writer.bin");
        if (busy != 16) {
            std::fprintf(stderr, "e2e_backup: the backup beside a writer ended with notice %u\n", busy);
            result = 1;
        }
        PrintRate("e2e_backup first, disk busy", busySeconds, sizes, CpuSeconds() - busyCpu);
    }
    SetScheduler(nullptr);
    service.Stop();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RESTIC_PASSWORD", "bench-only");
    env.insert("PASSPHRASE", "bench-only");
    const QString restic = root + "restic";
    bool ran = Run("restic", {"init", "--repo", restic}, env);
    const double resticSeconds =
        MedianSeconds([&] { ran = ran && Run("restic", {"backup", "--quiet", "--repo", restic, tree}, env); }, 1);
    ran ? PrintRate("restic backup", resticSeconds, sizes) : void(std::printf("restic backup: failed or missing\n"));
    const double resticUnchanged =
        MedianSeconds([&] { ran = ran && Run("restic", {"backup", "--quiet", "--repo", restic, tree}, env); }, 1);
    ran ? PrintRate("restic backup unchanged", resticUnchanged, sizes) : void();
    if (ran) {
        PrintResult("e2e_backup_vs_restic", firstSeconds, resticSeconds, 1.5);
        PrintResult("e2e_backup_unchanged_vs_restic", unchangedSeconds, resticUnchanged, 1.0);
    }
    const double duplicitySeconds = MedianSeconds(
        [&] { ran = Run("duplicity", {"full", "--no-print-statistics", tree, "file://" + root + "duplicity"}, env); }, 1);
    ran ? PrintRate("duplicity full", duplicitySeconds, sizes) : void(std::printf("duplicity full: failed or missing\n"));
    if (ran)
        PrintResult("e2e_backup_vs_duplicity", firstSeconds, duplicitySeconds, 1.0);
    PrintResult("e2e_backup_busy_disk_vs_quiet", busySeconds, firstSeconds, 1.3);
    return result;
}
