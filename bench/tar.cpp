// Packing and unpacking 10,000 small files with the tar library's exports,
// against GNU tar on the same folder.
#include "BenchUtil.h"

#include "tarlib/RJTar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// Fills a folder with small files, then times RJaddtar and RJuntar against the tar command.
// Packing has to come first, because both unpackers read the archive that RJaddtar wrote. A failed
// call or command prints a message and the run goes on, so the figures count only when stderr
// stays empty.
constexpr int kFiles = 10000;

// Median of 5 runs of `timed`, each after an untimed `prepare`.
double Median(const std::function<void()>& prepare, const std::function<void()>& timed)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        timed();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(times.begin(), times.end());
    // The middle of the five sorted times: 0.30, 0.31, 0.33, 0.40 and 0.90 give 0.33, so one slow
    // run does not shift the result.
    return times[2];
}

// Runs a command to its end, without a time limit, and passes on its error output when it exits
// with a nonzero code. Starting the process is part of the time measured around it.
void Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), out = dir.filePath("out");
    QDir().mkpath(src);
    std::mt19937 rng(11);
    for (int i = 0; i < kFiles; ++i) {
        QFile f(src + QStringLiteral("/file%1.txt").arg(i));
        f.open(QIODevice::WriteOnly);
        // From 0 to 4095 bytes of one repeated letter; file 27 holds only 'b'. The fixed seed
        // gives the same sizes on each run.
        f.write(QByteArray(int(rng() % 4096), char('a' + i % 26)));
    }
    // Named arrays, because the exports take bare char pointers, which must stay valid during the
    // calls.
    const QByteArray ours = dir.filePath("ours.tar").toUtf8(), theirs = dir.filePath("theirs.tar").toUtf8();
    const auto nothing = [] {};

    const double ourPack = Median(nothing, [&] {
        if (!RJaddtar(ours.constData(), src.toUtf8().constData()))
            std::fprintf(stderr, "RJaddtar failed\n");
    });
    const double refPack = Median(nothing, [&] { Run("tar", {"-cf", theirs, "-C", src, "."}); });
    PrintResult("tar_addtar_10000_files", ourPack, refPack, 1.2);

    const auto fresh = [&] {
        // Emptied before each run, so that unpacking creates its files instead of replacing those
        // of the run before.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
    };
    const double ourUnpack = Median(fresh, [&] {
        if (!RJuntar(ours.constData(), out.toUtf8().constData()))
            std::fprintf(stderr, "RJuntar failed\n");
    });
    const double refUnpack = Median(fresh, [&] { Run("tar", {"-xf", ours, "-C", out}); });
    PrintResult("tar_untar_10000_files", ourUnpack, refUnpack, 1.2);
    return 0;
}
