// The GUI under a fast core: 100,000 current-file frames (paths of 200
// characters) and 100,000 progress frames, alternating, handed to the
// behaviour's ConnectionReceive from another thread as the link delivers
// them, timed until the last is handled on the GUI thread. References on the
// same frames: a receiver that parses and posts them and does nothing with
// them, and a naive display that per frame sets an elided text, two bar
// values and the tray's tooltip. Then the same frames at 5,000 per second:
// the most commands posted and not yet handled.
#include "BenchGui.h"
#include "BenchUtil.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/FooterDisplay.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/Systray.h"
#include "gui/kit/Label.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QProgressBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

constexpr int kFiles = 100000;
constexpr int kSustainedRate = 5000;   // frames per second
constexpr int kSustainedFrames = 20000;

QList<QByteArray> Frames(int files)
{
    const QStringList paths = TreePaths(1000, 200, 200);
    QList<QByteArray> frames;
    frames.reserve(2 * files);
    for (int i = 0; i < files; ++i) {
        C_RJCommand file(CMD_CURRENT_FILE);
        file.AddQString(paths.at(i % paths.size()));
        file.AddUInt32(quint32(i + 1));
        file.AddUInt32(quint32(files));
        file.AddUInt64(quint64(i) * 4096);
        file.AddUInt64(4096);
        file.AddUInt64(quint64(files) * 4096);
        frames << QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), int(file.GetSize()));
        C_RJCommand percent(CMD_PROGRESS);
        percent.AddUInt16(quint16(i * 100 / files));
        frames << QByteArray(reinterpret_cast<const char*>(percent.GetBuffer()), int(percent.GetSize()));
    }
    return frames;
}

// Counts frames handed over and frames handled, and keeps the largest gap.
struct Queue {
    std::atomic<int> sent{0};
    int handled = 0;
    int most = 0;
    int total = 0;
    QEventLoop* loop = nullptr;
    void Handled()
    {
        most = std::max(most, sent.load() - handled);
        if (++handled == total && loop)
            loop->quit();
    }
};

// Hands the frames to the receiver from a thread of its own, at `rate` frames
// per second (0: at once), while the GUI thread handles them; the seconds
// until the last is handled.
double Deliver(I_RJConnectReceive* receiver, const QList<QByteArray>& frames, Queue& queue, int rate)
{
    QEventLoop loop;
    queue.sent = 0;
    queue.handled = 0;
    queue.most = 0;
    queue.total = int(frames.size());
    queue.loop = &loop;
    const auto start = std::chrono::steady_clock::now();
    std::thread link([&] {
        for (int i = 0; i < frames.size(); ++i) {
            if (rate > 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(i) * 1000000 / rate));
            ++queue.sent;
            receiver->ConnectionReceive(reinterpret_cast<const quint8*>(frames[i].constData()),
                                        quint32(frames[i].size()));
        }
    });
    loop.exec();
    link.join();
    queue.loop = nullptr;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    C_BenchGui started(argc, argv);
    C_RJBackGUI* gui = started.Gui();
    C_RJBackLook* look = gui->GetLook();
    C_RJBehavior* behavior = gui->GetBehavior();
    C_Panel_Footer* footer = look->MainPanel()->Footer();
    C_RJSystray* tray = gui->GetTray();
    const QFontMetrics metrics(footer->CurrentFileLabel()->font());
    const QList<QByteArray> frames = Frames(kFiles);
    look->ShowFooterProgress(true);

    Queue queue;
    behavior->SetCommandHookForTests([&](I_RJCommand*) { queue.Handled(); });
    int ourMost = 0;
    const int flushesBefore = look->FooterDisplay()->FlushCount();
    const double ours = MedianSeconds([&] {
        Deliver(behavior, frames, queue, 0);
        look->FlushFooter();
        ourMost = std::max(ourMost, queue.most);
    });

    PostingReceiver idle([&](I_RJCommand*) { queue.Handled(); });
    int idleMost = 0;
    const double nothing = MedianSeconds([&] {
        Deliver(&idle, frames, queue, 0);
        idleMost = std::max(idleMost, queue.most);
    });

    int count = 0;
    PostingReceiver naive([&](I_RJCommand* command) {
        QString text;
        command->GetQString(0, text);
        footer->CurrentFileLabel()->setText(metrics.elidedText(text, Qt::ElideMiddle, C_RJFooterDisplay::kCurrentFileLimit));
        footer->FileCountBar()->setValue(count % 100);
        footer->VolumeBar()->setValue(count % 100);
        tray->setToolTip(QStringLiteral("Fichier %1 / %2").arg(++count).arg(kFiles));
        queue.Handled();
    });
    const double display = MedianSeconds([&] { Deliver(&naive, frames, queue, 0); });

    std::fprintf(stderr,
                 "gui_progress: at most %d commands waiting (do-nothing receiver: %d) over %lld frames; %d footer "
                 "flushes in all runs\n",
                 ourMost, idleMost, static_cast<long long>(frames.size()),
                 look->FooterDisplay()->FlushCount() - flushesBefore);
    PrintResult("gui_progress_vs_receiver", ours, nothing, 2.0);
    PrintResult("gui_progress_vs_naive", ours, display, 0.3);

    const QList<QByteArray> sustained = frames.mid(0, kSustainedFrames);
    const double seconds = Deliver(behavior, sustained, queue, kSustainedRate);
    std::fprintf(stderr, "gui_progress_sustained: %d frames in %.2f s, at most %d commands waiting\n",
                 kSustainedFrames, seconds, queue.most);
    // The most commands waiting against the limit of 1,000.
    PrintResult("gui_progress_queue_at_5000_per_s", queue.most, 1000, 1.0);
    behavior->SetCommandHookForTests(nullptr);
    gui->ModuleShut();
    return 0;
}
