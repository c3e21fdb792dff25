// The footer's display under a fast core. First the shortening of 20,000
// paths of 100 to 300 characters to the current-file limit, against Qt's
// middle elision to the same width (which cuts by pixels, with a one-
// character ellipsis, so it only stands for the cost). Then 100,000 progress
// records, current-file and percent alternating, through the look's
// ShowProgress, against a naive footer that per record sets an elided text,
// two bar values and the tray's tooltip.
#include "BenchGui.h"
#include "BenchUtil.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/FooterDisplay.h"
#include "gui/kit/Label.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/Systray.h"
#include "gui/kit/TextShortening.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QProgressBar>
#include <QRandomGenerator>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPaths = 20000;
constexpr int kRecords = 100000;

// Paths of a generated tree: folders and file names of the kind a user has.
QStringList TreePaths()
{
    const QStringList words = {"Documents", "Photos",   "Vacances 2024", "Projets",      "rapport", "Factures",
                               "Musique",   "Archives", "brouillon",     "Comptabilité", "Réunion", "plan"};
    QRandomGenerator random(42);
    QStringList paths;
    while (paths.size() < kPaths) {
        const int length = 100 + int(random.bounded(201));
        QString path = QStringLiteral("/home/claire");
        while (path.size() < length)
            path += QLatin1Char('/') + words.at(int(random.bounded(words.size()))) + QString::number(paths.size());
        paths << path.left(length - 4) + QStringLiteral(".pdf");
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    C_BenchGui started(argc, argv);
    C_RJBackGUI* gui = started.Gui();
    C_RJBackLook* look = gui->GetLook();
    C_Panel_Footer* footer = look->MainPanel()->Footer();
    const int limit = C_RJFooterDisplay::kCurrentFileLimit;
    const QFontMetrics metrics(footer->CurrentFileLabel()->font());

    const QStringList paths = TreePaths();
    qsizetype sink = 0;
    const double shortening = MedianSeconds([&] {
        for (const QString& path : paths)
            sink += ShortenToWidth(metrics, path, limit, false).size();
    });
    const double elided = MedianSeconds([&] {
        for (const QString& path : paths)
            sink += metrics.elidedText(path, Qt::ElideMiddle, limit).size();
    });
    std::fprintf(stderr, "footer_shortening: %lld characters shown over all runs\n", static_cast<long long>(sink));
    PrintResult("footer_shortening", shortening, elided, 3.0);

    look->ShowFooterProgress(true);
    C_RJSystray* tray = gui->GetTray();
    const auto record = [&](int i) {
        C_RJProgressInfo info;
        if (i % 2 == 0) {
            info.text = paths.at(i % kPaths);
            info.itemNumber = quint32(i);
            info.itemCount = kRecords;
            info.sizeDone = quint64(i) * 1000;
            info.itemSize = 1000;
            info.sizeTotal = quint64(kRecords) * 1000;
        } else {
            info.percent = quint16(i % 100);
        }
        return info;
    };
    int flushes = 0;
    double elapsed = 0;
    const double ours = MedianSeconds([&] {
        const int before = look->FooterDisplay()->FlushCount();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kRecords; ++i) {
            look->ShowProgress(record(i));
            // The core's frames arrive through the event loop: let it run as
            // the behaviour would between them.
            if (i % 64 == 0)
                QCoreApplication::processEvents();
        }
        look->FlushFooter();
        elapsed = double(clock.elapsed());
        flushes = look->FooterDisplay()->FlushCount() - before;
    });
    const double naive = MedianSeconds([&] {
        for (int i = 0; i < kRecords; ++i) {
            const C_RJProgressInfo info = record(i);
            if (!info.text.isEmpty())
                footer->CurrentFileLabel()->setText(metrics.elidedText(info.text, Qt::ElideMiddle, limit));
            footer->FileCountBar()->setValue(i % kRecords);
            footer->VolumeBar()->setValue(i % 100);
            tray->setToolTip(QStringLiteral("Fichier %1 / %2").arg(i).arg(kRecords));
            if (i % 64 == 0)
                QCoreApplication::processEvents();
        }
    });
    std::fprintf(stderr, "footer_display: %d flushes in %.0f ms (at most %.0f at one per 50 ms, plus the last)\n",
                 flushes, elapsed, elapsed / C_RJFooterDisplay::kDefaultIntervalMs);
    PrintResult("footer_display", ours, naive, 0.2);
    gui->ModuleShut();
    return 0;
}
