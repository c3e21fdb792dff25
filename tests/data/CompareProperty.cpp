/*
 * Builds one random case from a seed, works out the answer by brute force and holds the real
 * compare against it. Random keys become listing lines in several versions, and one pass over the
 * shuffled lines keeps the newest version per key in a map. Local files are then made from the
 * same keys, and the expected entries and byte total are noted as they are added. Last, the
 * listing is written, sorted and compared, and the results must agree in order, changed flag,
 * count and total.
 */
#include "CompareProperty.h"

#include "ListingLines.h"
#include "base/PathAliases.h"
#include "base/Utils.h"
#include "data/Compare.h"
#include "data/DataFile.h"
#include "data/RJBackVaultFile.h"

#include <QFile>

#include <algorithm>
#include <map>
#include <random>

namespace {

// A path alone does not identify a listed file: the same relative path can stand under categories
// 2, 3 and 4 as different files.
struct Key {
    QString category;
    QString stored;
    bool operator<(const Key& o) const { return std::tie(category, stored) < std::tie(o.category, o.stored); }
};

// Doubles the separator so that a path survives the split into fields: "a|x" is written "a||x" and
// read back as "a|x".
QString escaped(QString s) { return s.replace(QLatin1Char('|'), QStringLiteral("||")); }

} // namespace

QString CheckCompareAgainstLinearScan(unsigned seed, const QString& root, const MailItemFactory& mailFactory)
{
    ListingLineMaker maker(seed, ListingLineMaker::Bmp);
    // A reference, not a copy: the shuffles below and the maker draw from one sequence, so the
    // seed alone decides the whole case.
    std::mt19937& rng = maker.rng;
    SetMailItemFactory(mailFactory);

    // Keys: relative paths under each special folder, absolute ones for category 0.
    const QString folders[] = {QString(), GetDesktopPath(), GetFavoritesPath(), GetMyDocumentsPath()};
    // Runs parallel to folders: index 2 is the favorites folder and category "3".
    const QString categories[] = {"0", "2", "3", "4"};
    std::vector<Key> keys;
    std::vector<QString> fullPaths;
    for (int k = 0; k < 60; ++k) {
        QString rel;
        const int depth = 1 + maker.Pick(2);
        for (int d = 0; d < depth; ++d) {
            rel += (d ? "/" : "") + maker.Segment();
            if (maker.Pick(12) == 0)
                rel += QStringLiteral("|x");
        }
        const int c = maker.Pick(4);
        // The same path under several categories now and then.
        for (int extra = 0; extra < (maker.Pick(4) == 0 ? 2 : 1); ++extra) {
            // Wraps around: with c = 3 the second round gives category 0.
            const int cat = (c + extra) % 4;
            const QString full = cat == 0 ? root + QStringLiteral("drive/") + rel : folders[cat] + rel;
            // Category 0 is stored with its absolute path, the others relative to their special
            // folder.
            Key key{categories[cat], cat == 0 ? full : rel};
            // Keys stay unique, so that no two local files share a path. Neither key being less
            // than the other means they are equal.
            if (std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return !(k < key) && !(key < k); }) != keys.end())
                continue;
            keys.push_back(key);
            fullPaths.push_back(full);
        }
    }

    // Listing lines: each key listed 0 to 3 times, plus noise.
    QString listing;
    // The scan's answer per key: the greatest date text, and of its lines the
    // smallest size text (the listing's sort puts that line first).
    struct Newest {
        QString date;
        QString size;
    };
    std::map<Key, Newest> newest;
    // Only 27 different dates, so versions of a key often tie and the size rule gets used. The
    // fixed width makes text order the same as time order.
    auto date = [&] { return QStringLiteral("2008-0%1-0%2 1%3:00:00").arg(1 + maker.Pick(3)).arg(1 + maker.Pick(3)).arg(maker.Pick(3)); };
    std::vector<QString> lines;
    for (const Key& key : keys) {
        const int versions = maker.Pick(4);
        for (int v = 0; v < versions; ++v) {
            const QString d = date();
            // Without the last field a line has ten fields, the fewest that the scan below still
            // accepts.
            const bool tenFields = maker.Pick(10) == 0;
            lines.push_back(QStringLiteral("0|%1|%2|r|%3|x|y|z|1|%4%5\n")
                                .arg(key.category, escaped(key.stored), QString::number(maker.Pick(100)), d,
                                     tenFields ? QString() : QStringLiteral("|2")));
        }
    }
    for (int n = 0; n < 40; ++n) {
        switch (maker.Pick(5)) {
        case 0: lines.push_back(maker.MailLine()); break;
        case 1: lines.push_back(maker.ShortLine()); break;
        case 2: lines.push_back(QStringLiteral("2|0|") + maker.Path() + QStringLiteral("|r|1|x|y|z|1|d|2\n")); break;
        // "00" equals 0 as a number but not as text, so the scan does not take it for a file line.
        case 3: lines.push_back(QStringLiteral("00|0|") + maker.Path() + QStringLiteral("|r|1|x|y|z|1|d|2\n")); break;
        default: lines.push_back(maker.FileLine()); break;
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    for (const QString& line : lines) {
        listing += line;
        // The scan reads the finished text, noise included, so a random line that happens to hit a
        // key counts as a version of it.
        const QStringList f = SplitEscaped(line, QLatin1Char('|'));
        if (f.size() >= 10 && f[0] == QLatin1String("0")) {
            const auto known = newest.find(Key{f[1], f[2]});
            // Sizes are compared as text here: at equal dates "10" wins over "9".
            if (known == newest.end())
                newest[Key{f[1], f[2]}] = {f[9], f[4]};
            else if (QString::compare(f[9], known->second.date) > 0 ||
                     (f[9] == known->second.date && QString::compare(f[4], known->second.size) < 0))
                known->second = {f[9], f[4]};
        }
    }

    // Local files in random order: a third listed with the newest date (mostly
    // with its size too), a third with another date, the rest as they come
    // (often unlisted). A listed file is changed when its date or size differs.
    C_RJDataFileContainer local;
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    QStringList expected;
    quint64 expectedTotal = 0;
    // The file's position in the local container. It advances for unchanged files too, since the
    // result entries refer to that position.
    quint32 index = 0;
    for (size_t i : order) {
        const Key& key = keys[i];
        const auto listed = newest.find(key);
        QString localDate = date();
        QString size = QString::number(maker.Pick(1000));
        // With the newest date taken over, three in four files also take the listed size and so
        // count as unchanged; the others differ by size alone, unless the random size happens to
        // be equal.
        if (listed != newest.end() && maker.Pick(3) == 0) {
            localDate = listed->second.date;
            if (maker.Pick(4) != 0)
                size = listed->second.size;
        }
        const C_RJDataFileInfo info(fullPaths[i], localDate, size, C_RJDataFileInfo::FlagFile);
        // The info derives category and stored path from the full path. If they differ from the
        // key, the lookup in newest would answer for another file and the expectation would be
        // worthless.
        if (info.category != key.category || info.storedPath != key.stored)
            return QStringLiteral("bad fixture key ") + key.stored;
        local.Add(&info);
        if (listed == newest.end()) {
            expected << QStringLiteral("0|%1|0").arg(index);
            expectedTotal += quint64(size.toLongLong());
        } else if (listed->second.date != localDate || listed->second.size.toLongLong() != size.toLongLong()) {
            // Sizes count as numbers here, unlike in the choice of the newest line. The total
            // takes the local size, not the listed one.
            expected << QStringLiteral("0|%1|1").arg(index);
            expectedTotal += quint64(size.toLongLong());
        }
        ++index;
    }

    const QString path = root + QStringLiteral("listvault");
    {
        // The inner scope closes the file, and so flushes it, before the vault opens the same
        // path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write the listing");
        f.write(listing.toUtf8());
    }
    RJBackVaultFile vault(path, true);
    // The lines were written shuffled, so they have to be sorted before the compare searches them.
    vault.Sort(true);
    C_RJDataLVFormat remote(&vault, false);
    remote.SetWalkBack(true);
    C_RJCompare compare({&local}, &remote);
    compare.Run();

    // Each result names the local item that the scan expects at that place.
    QStringList got;
    for (quint32 i = 0; i < compare.GetResults()->GetCount(); ++i) {
        auto item = compare.GetResults()->Get(i);
        const auto* file = dynamic_cast<C_RJDataFile*>(item.get());
        if (!file)
            return QStringLiteral("result %1 gives no item").arg(i);
        // An entry starting with "?" equals no expected one, so a wrong or surplus item shows up
        // in the message with its path.
        QString entry = QStringLiteral("?|") + file->Info().path;
        if (i < quint32(expected.size())) {
            // The middle field is the local index: "0|7|1" gives 7.
            const quint32 j = expected[int(i)].section(QLatin1Char('|'), 1, 1).toUInt();
            auto want = local.Get(j);
            if (static_cast<C_RJDataFile*>(want.get())->Info().path == file->Info().path)
                entry = QStringLiteral("0|%1|%2").arg(j).arg(item->IsChanged() ? 1 : 0);
        }
        got << entry;
    }
    // The factory is set through a global function, so it is cleared again for whatever runs next.
    SetMailItemFactory(nullptr);
    if (got != expected)
        return QStringLiteral("seed %1\nexpected %2\ngot      %3").arg(seed).arg(expected.join(' '), got.join(' '));
    if (compare.GetCount() != quint32(expected.size()) || compare.GetTotal() != expectedTotal)
        return QStringLiteral("seed %1: count or total differ").arg(seed);
    return QString();
}
