// The restore tree's populate over generated listings of 20 000 and 200 000
// lines, offscreen, against awk counting the entries of the same listing; and
// the mail redirection of a 1 000 000-line choice file against the same digit
// substitution by awk on the dumped text.
#include "BenchUtil.h"

#include "data/MailRedirect.h"
#include "data/RJBackVaultFile.h"
#include "gui/kit/IconCache.h"
#include "gui/trees/RestoreTree.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times an offscreen restore tree filling itself from listings, then the rewriting of a mail
// choice file, with awk as the yardstick for both. A Python script generates each listing and
// RJBackVaultFile sorts it in place. awk then works on the text that kDumper prints from the same
// file, so both sides see the same ordered lines.
const QString kGenerator = QStringLiteral(SOLVANTA_SOURCE_DIR "/tests/gui/trees/gen_listing.py");
const QString kDumper = QStringLiteral(SOLVANTA_SOURCE_DIR "/tests/data/stringfile_dump.py");

// A generated listing, indexed and sorted as the service client leaves it.
void MakeListing(const QString& path, const char* kind, int lines)
{
    QProcess gen;
    gen.setStandardOutputFile(path);
    gen.start(QStringLiteral("python3"), {kGenerator, QLatin1String(kind), QString::number(lines)});
    // No time limit: the listing has to be complete before it is opened and sorted, and
    // waitForFinished would by default give up after 30 seconds.
    gen.waitForFinished(-1);
    RJBackVaultFile list(path);
    list.Sort(false);
}

double ShellSeconds(const QString& script)
{
    return MedianCommandSeconds(QStringLiteral("sh"), {QStringLiteral("-c"), script}, 3);
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    UseFreshFolders(dir.path());
    QApplication app(argc, argv);

    // Declared before the tree that is given them: locals are destroyed in reverse order, so the
    // tree goes first.
    QPixmap checks[4];
    C_RJIconCache icons;
    QComboBox versions;
    C_RJRestoreTree tree;
    tree.Init(&versions, checks, &icons, nullptr, C_RJDisplayLabels());

    double populate[2] = {0, 0};
    const int counts[2] = {20000, 200000};
    for (int i = 0; i < 2; ++i) {
        const QString listing = dir.path() + QStringLiteral("/listvault%1").arg(counts[i]);
        MakeListing(listing, "files", counts[i]);
        populate[i] = MedianSeconds([&] { tree.populate(listing); }, 3, [&] { tree.Clear(); });
        // A line counts only when its first three fields differ from those of the line before, so
        // equal keys must be adjacent: keys a, a, b give 2. The Python dump is part of this time.
        const double awk = ShellSeconds(
            QStringLiteral("python3 '%1' '%2' | awk -F'|' '{k=$1\"|\"$2\"|\"$3; if(k!=p)n++; p=k} END{print n}'")
                .arg(kDumper, listing));
        PrintResult(qPrintable(QStringLiteral("restore_tree_populate_%1").arg(counts[i])), populate[i], awk, 10);
    }
    std::printf("restore_tree_200k_over_20k %.2f target 12\n", populate[1] / populate[0]);

    const QString choice = dir.path() + QStringLiteral("/torestore");
    const QString copy = dir.path() + QStringLiteral("/torestore.orig");
    MakeListing(copy, "mail", 1000000);
    const auto reset = [&] {
        // QFile::copy does not overwrite, so the old pair is removed first. The listing and its
        // index are put back together so that they match.
        QFile::remove(choice);
        QFile::remove(choice + QStringLiteral(".idx"));
        QFile::copy(copy, choice);
        QFile::copy(copy + QStringLiteral(".idx"), choice + QStringLiteral(".idx"));
    };
    const double redirect = MedianSeconds(
        [&] { RedirectMailLines(choice, dir.path() + QStringLiteral("/torestorenew"), QLatin1Char('8')); }, 3, reset);
    const QString dumped = dir.path() + QStringLiteral("/torestore.txt");
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("python3 '%1' '%2' > '%3'").arg(kDumper, copy, dumped)});
    const double awk = ShellSeconds(QStringLiteral("awk -F'|' -v OFS='|' '$1==\"1\" && $3 !~ /Address Book/ {$2=\"8\"} "
                                                   "{print}' '%1' > /dev/null")
                                        .arg(dumped));
    PrintResult("restore_tree_mail_redirect_1m", redirect, awk, 3);
    return 0;
}
