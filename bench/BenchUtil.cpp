/*
 * Shared helpers of the benchmarks: timing a function or an outside command, printing a result
 * line, and preparing files and folders. Both timers collect one wall time per run and reduce them
 * with median().
 */
#include "BenchUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Sorts its own copy. Five values give the one at index 2; four also give index 2, the upper of
// the middle pair. The list must not be empty, so runs has to be at least 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

double MedianSeconds(const std::function<void()>& fn, int runs, const std::function<void()>& setUp)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (setUp)
            setUp();
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return median(times);
}

double MedianCommandSeconds(const QString& program, const QStringList& args, int runs, QByteArray* output)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(program, args);
        p.waitForFinished(-1);
        // The time includes starting the process, but not reading its output, which follows.
        times.push_back(t.nsecsElapsed() / 1e9);
        if (output)
            *output = p.readAllStandardOutput();
    }
    return median(times);
}

void PrintResult(const char* name, double ours, double ref, double target)
{
    // A reference of zero prints a ratio of 0 instead of dividing; 3 s against 2 s prints 1.500.
    std::printf("%s %.4f %.4f %.3f %.2f\n", name, ours, ref, ref > 0 ? ours / ref : 0.0, target);
    std::fflush(stdout);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

void UseFreshFolders(const QString& root)
{
    for (const char* name : {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        // The name is joined directly, so root must end with a slash: /tmp/a/ gives /tmp/a/HOME.
        QDir().mkpath(root + name);
        qputenv(name, QFile::encodeName(root + name));
    }
}
