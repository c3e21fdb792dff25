// The history's detail tree filled from journals of 10 000 and 100 000 entries
// over deep folders, offscreen, against awk counting the same entries; the
// summary reader on a 1 KB and a 100 MB journal.
#include "BenchUtil.h"

#include "gui/trees/JournalSummary.h"
#include "gui/trees/LogTree.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Kept apart from the entries so that main can chop exactly these bytes off a journal and add them
// back once at the end of the large one.
const QByteArray kSummary = "HEURE_FIN|10:20:30\nDUREE|00:09:18\nTAILLE|2048\nDEBIT|1000\nNB_FICHIER|3\nCODE|20\n"
                            "RESULTAT|JNL_BACKUP_OK\nDATE|05/01/26 10:20\n";

// Builds one journal: a start line, the entries, then the summary. Entry 5 reads
// 1|0|0|/home/user/projets/p5/src/m5/niveau/d5/fichier5.txt; entry 4, like every fourth, has code
// 4 and a path without /home/user. 13, 17 and 29 share no factor, so a folder chain under one root
// comes back only after 6,409 numbers and the tree has thousands of leaf folders. Only entry lines
// begin with a digit, which is what awk counts on.
QByteArray Entries(int count)
{
    QByteArray text = "HEURE_DEBUT|10:11:12\n";
    for (int i = 0; i < count; ++i) {
        text += QByteArray::number(1 + i % 5) + "|0|" + (i % 4 ? "0|/home/user" : "4|") + "/projets/p"
                + QByteArray::number(i % 13) + "/src/m" + QByteArray::number(i % 17) + "/niveau/" + "d"
                + QByteArray::number(i % 29) + "/fichier" + QByteArray::number(i) + ".txt\n";
    }
    return text + kSummary;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    UseFreshFolders(dir.path());
    QApplication app(argc, argv);
    QPixmap checks[4];
    C_RJIconList icons;
    C_RJLogTree tree;
    tree.Init(checks, &icons, nullptr);

    const int counts[2] = {10000, 100000};
    double fill[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.path() + QStringLiteral("/jnl.%1.jnl").arg(counts[i]);
        WriteFile(path, Entries(counts[i]));
        C_RJJournalSummary summary;
        ParseJournal(summary, path);
        // The tree is emptied before each run, so no fill starts on top of the entries of the one
        // before.
        fill[i] = MedianSeconds([&] { tree.Fill(summary); }, 3, [&] { tree.Clear(); });
        const double awk = MedianCommandSeconds(
            QStringLiteral("awk"), {QStringLiteral("-F|"), QStringLiteral("/^[0-9]/{n++} END{print n}"), path}, 3);
        PrintResult(qPrintable(QStringLiteral("history_fill_%1").arg(counts[i])), fill[i], awk, 20);
    }
    // Ten times the entries: 10 would be linear growth, and 12 leaves a fifth for what grows
    // faster.
    std::printf("history_fill_100k_over_10k %.2f target 12\n", fill[1] / fill[0]);

    const QString small = dir.path() + QStringLiteral("/jnl.1.jnl");
    const QString large = dir.path() + QStringLiteral("/jnl.2.jnl");
    WriteFile(small, Entries(8));
    QByteArray body = Entries(1000);
    body.chop(kSummary.size());
    QByteArray big;
    // Stops at the first size of 100 MiB or more, so it overshoots by less than one body. The
    // summary then stands once, behind all of it.
    while (big.size() < 100 * 1024 * 1024)
        big += body;
    WriteFile(large, big + kSummary);
    const auto parse = [](const QString& path) {
        return MedianSeconds([&] {
            C_RJJournalSummary summary;
            ParseJournal(summary, path);
        }, 20);
    };
    const double parseSmall = parse(small);
    const double parseLarge = parse(large);
    PrintResult("history_parse_100MB_over_1KB", parseLarge, parseSmall, 2);
    return 0;
}
