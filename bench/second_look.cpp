// The second look at the end of a backup over 10,000 files just written (all
// dated in the second of their read, the worst case): the wait for that
// second to pass, then one look per file, against find reading the size and
// time of each. Prints the look alone against find, and the whole of it (wait
// included) against the one second it may add to a run.
#include "BenchUtil.h"

#include "data/SecondLook.h"
#include "support/StampNow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// The look over every file of the tree, as read just now.
C_RJSecondLook LookOver(const QStringList& paths)
{
    C_RJSecondLook look;
    for (const QString& path : paths) {
        S_RJReadStamp stamp;
        StampNow(path, stamp);
        look.Add(QStringLiteral("0|0|") + path, stamp);
    }
    return look;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/tree";
    QStringList paths;
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = QStringLiteral("%1/d%2/").arg(root).arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            paths << folder + QStringLiteral("file%1.txt").arg(f);
            WriteFile(paths.last(), QByteArray((d + f) % 64, 'x'));
        }
    }
    qsizetype changed = -1;
    // Stamped before the timed call, whose wait is then at most a second.
    const double whole = MedianSeconds([&] { changed = LookOver(paths).Changed().size(); }, 5);
    // The look alone: stamps of a second already over, so that nothing waits.
    const C_RJSecondLook past = [&] {
        C_RJSecondLook look = LookOver(paths);
        look.Changed();
        return look;
    }();
    const double ours = MedianSeconds([&] { changed = past.Changed().size(); });
    if (changed != 0) {
        std::fprintf(stderr, "the look found %lld files changed\n", static_cast<long long>(changed));
        return 1;
    }
    const double ref = MedianCommandSeconds("find", {root, "-type", "f", "-printf", "%s %T@\n"});
    std::printf("second look: %.1f us a file\n", ours / paths.size() * 1e6);
    PrintResult("second_look_per_file_vs_find", ours, ref, 2.0);
    PrintResult("second_look_whole_vs_one_second", whole, 1.0, 1.0);
    return 0;
}
