// The backup tree's first expansion and a Refresh of folders of 10 000 and
// 100 000 files, offscreen, against find listing the same folder.
#include "BenchUtil.h"

#include "gui/kit/IconCache.h"
#include "gui/trees/BackTree.h"
#include "platform/MountTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Creates folders of empty files on a made-up disk, which a mount table text shows to the backup
// tree, and times the tree opening and refreshing each folder. In each round the files are made
// first, then the tree is populated and the disk's row expanded, and only then is the folder's own
// expansion timed.
void MakeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    // The folder and the count reach the script as $0 and $1. xargs splits the names over several
    // touch calls where one command line could not hold them.
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd \"$0\" && seq 1 $1 | xargs touch"),
                                              folder, QString::number(count)});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    UseFreshFolders(dir.path());
    QApplication app(argc, argv);
    const QString disk = dir.path() + QStringLiteral("/disk/");
    // The mount table takes the path without its final slash, while the tree's key for the disk
    // keeps it: /tmp/x/disk here, /tmp/x/disk/ in FindItemByKey.
    plat::MountTable::SetMountsText("/dev/sda1 " + QFile::encodeName(disk).chopped(1) + " ext4 rw 0 0\n");

    QPixmap checks[4];
    C_RJIconCache icons;
    C_RJBackTree tree;
    tree.Init(checks, &icons, nullptr, nullptr, nullptr, C_RJDisplayLabels());
    tree.showFiles = true;

    double expand[2] = {0, 0};
    const int counts[2] = {10000, 100000};
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("f%1").arg(counts[i]);
        MakeFiles(disk + name, counts[i]);
        // Looked up by name on each call: the tree is populated anew before each run, so a row
        // kept from earlier may be gone, and in the second round the disk holds both folders.
        // Gives null when no row matches.
        const auto folderRow = [&] {
            C_RJDataTreeItem* drive = tree.FindItemByKey(disk);
            for (int c = 0; c < drive->childCount(); ++c) {
                if (drive->Child(c)->text(0) == name)
                    return drive->Child(c);
            }
            return static_cast<C_RJDataTreeItem*>(nullptr);
        };
        expand[i] = MedianSeconds(
            [&] { tree.expandItem(folderRow()); }, 3,
            [&] {
                // Puts the tree back to a state where the folder is listed but not yet opened, so
                // that the timed call is a first expansion.
                tree.populate(QString(), QString(), dir.path() + QStringLiteral("/none.txt"));
                tree.expandItem(tree.FindItemByKey(disk));
            });
        // The last timed run left the folder open, so the refresh has its rows to go through.
        const double refresh = MedianSeconds([&] { tree.Refresh(); }, 3);
        // With -maxdepth 1 find also prints the folder itself, so 10000 files give 10001 lines.
        const double find = MedianCommandSeconds(
            QStringLiteral("find"), {disk + name, QStringLiteral("-maxdepth"), QStringLiteral("1"), QStringLiteral("-printf"),
                                     QStringLiteral("%f|%s|%T@\\n")},
            3);
        PrintResult(qPrintable(QStringLiteral("tree_listing_expand_%1").arg(counts[i])), expand[i], find, 30);
        PrintResult(qPrintable(QStringLiteral("tree_listing_refresh_%1").arg(counts[i])), refresh, find, 30);
    }
    // Linear reconcile: ten times the files, well under fifteen times the time.
    std::printf("tree_listing_100k_over_10k %.2f target 15\n", expand[1] / expand[0]);
    return 0;
}
