// Indexing and sorting the service's listing, against GNU sort on the same keys.
#include "BenchUtil.h"

#include "data/Compare.h"
#include "data/DataFile.h"
#include "data/DataLVFormat.h"
#include "data/RJBackVaultFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 1000000;

// File lines of 11 fields: a tenth of the paths have several stored versions.
QByteArray makeListing(std::mt19937& rng)
{
    static const char* cats[] = {"0", "0", "0", "0", "2"};
    static const char* exts[] = {"txt", "doc", "jpg", "pdf", "xls"};
    QByteArray out;
    out.reserve(kLines * 110);
    int i = 0;
    while (i < kLines) {
        const QByteArray path = QByteArray(rng() % 2 ? "/home/jean/" : "/srv/archives/") + "dir"
                                + QByteArray::number(rng() % 500) + "/Sub" + QByteArray::number(rng() % 50) + "/file"
                                + QByteArray::number(rng() % 100000) + "." + exts[rng() % 5];
        const int versions = rng() % 10 == 0 ? 2 + int(rng() % 3) : 1;
        const char* cat = cats[rng() % 5];
        for (int v = 0; v < versions && i < kLines; ++v, ++i) {
            char date[32];
            // Years run from 2005 to 2009, and days stop at 28 so that every month has them. The
            // fixed width makes text order the order of time.
            std::snprintf(date, sizeof date, "20%02u-%02u-%02u %02u:%02u:%02u", unsigned(5 + rng() % 5), unsigned(1 + rng() % 12),
                          unsigned(1 + rng() % 28), unsigned(rng() % 24), unsigned(rng() % 60), unsigned(rng() % 60));
            // Split at the bars, index 1 is the category, 2 the path, 4 the size and 9 the date.
            // The sort keys below count from 1, so the date is key 10 there.
            out += "0|" + QByteArray(cat) + "|" + path + "|" + QByteArray::number(rng()) + "|"
                   + QByteArray::number(rng() % 10000000) + "|x|y|z|" + QByteArray::number(rng() % 2) + "|" + date
                   + "|2\n";
        }
    }
    return out;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    std::mt19937 rng(42);
    const QByteArray listing = makeListing(rng);
    const QString orig = dir.path() + "/orig";
    const QString path = dir.path() + "/listvault";
    WriteFile(orig, listing);

    std::vector<double> ours;
    for (int run = 0; run < 5; ++run) {
        // Puts the unsorted text back before the timer starts, so neither this write nor an
        // earlier run's effect on the file is measured.
        WriteFile(path, listing);
        QElapsedTimer t;
        t.start();
        {
            // The inner scope ends the list's life before the clock is read, so its destructor is
            // timed too.
            RJBackVaultFile list(path);
            list.Sort(true);
        }
        ours.push_back(t.nsecsElapsed() / 1e9);
    }
    std::sort(ours.begin(), ours.end());
    // Bytewise and on one thread. With -s, lines equal on all five keys keep their order instead
    // of being compared whole. Dates go newest first.
    const double ref = MedianCommandSeconds(
        "env", {"LC_ALL=C", "sort", "--parallel=1", "-s", "-t|", "-k1,1", "-k2,2", "-k3,3", "-k10,10r", "-k5,5",
                "-o", "/dev/null", orig});
    PrintResult("listing_index_sort", ours[2], ref, 1.5);

    // The compare of 100,000 local files, half of them listed (a third of
    // those with another date), against the sorted listing; its target is the
    // time of our own sort above.
    WriteFile(path, listing);
    RJBackVaultFile sorted(path, true);
    sorted.Sort(true);
    C_RJDataFileContainer local;
    std::mt19937 pick(7);
    for (int i = 0; i < 100000; ++i) {
        if (i % 2 == 0) {
            QStringList f = sorted.Get(pick() % sorted.GetCount()).split('|');
            // Redraws until the category is 0, which about four lines in five have. The same path
            // can be drawn more than once.
            while (f[1] != QLatin1String("0"))
                f = sorted.Get(pick() % sorted.GetCount()).split('|');
            // 2001 is before any date makeListing writes, so this one never matches a stored
            // version.
            const QString date = pick() % 3 == 0 ? QStringLiteral("2001-01-01 00:00:00") : f[9];
            const C_RJDataFileInfo info(f[2], date, f[4], C_RJDataFileInfo::FlagFile);
            local.Add(&info);
        } else {
            // makeListing's folders under /home/jean all start with "dir", so these paths are
            // never in the listing.
            const C_RJDataFileInfo info(QStringLiteral("/home/jean/new/file%1.txt").arg(i), "2001-01-01 00:00:00",
                                        "10", C_RJDataFileInfo::FlagFile);
            local.Add(&info);
        }
    }
    C_RJDataLVFormat remote(&sorted, false);
    remote.SetWalkBack(true);
    const double compare = MedianSeconds([&] {
        // A new compare for each run, over the same two sides.
        C_RJCompare run({&local}, &remote);
        run.Run();
    }, 3);
    // ours[2] is the median of the five sorted times, so a ratio of 1.0 means the compare took as
    // long as the sort.
    PrintResult("compare_100k", compare, ours[2], 1.0);
    return 0;
}
