// The GUI's end of the command link under load. A worker thread sends 200,000
// progress frames (CMD_CURRENT_FILE with a 200-character path and five
// numbers, CMD_PROGRESS) through the in-process link into a real behaviour,
// timed until the GUI thread has handled the last; the reference posts as
// many plain events holding a copy of each frame to a plain object, Qt's own
// cost of crossing to the GUI thread. Then 10,000 status commands that arrive
// while a box is open and are handled once it closes, against the same
// commands handled as they arrive; the drain's own cost per command is shown
// beside a bare ProcessCommand call.
#include "BenchGui.h"
#include "BenchUtil.h"

#include "base/Command.h"
#include "gui/BackGUI.h"
#include "gui/Behavior.h"
#include "link/ConnectConfig.h"
#include "link/ConnectEmpty.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 200000;
constexpr int kHeld = 10000;

// The core's side of the link: takes whatever the GUI sends.
class CoreSide : public I_RJConnectReceive {
public:
    void ConnectionReceive(const quint8*, quint32) override {}
    void ConnectionEvent(E_RJConnectState) override {}
};

QByteArray FrameOf(const C_RJCommand& command)
{
    return QByteArray(reinterpret_cast<const char*>(command.GetBuffer()), int(command.GetSize()));
}

// The two progress frames the worker alternates.
std::vector<QByteArray> ProgressFrames()
{
    C_RJCommand file(CMD_CURRENT_FILE);
    file.AddQString(QStringLiteral("/home/user/Documents/") + QString(179, QLatin1Char('f')));
    file.AddUInt32(12);
    file.AddUInt32(4000);
    file.AddUInt64(1234567);
    file.AddUInt64(65536);
    file.AddUInt64(987654321);
    C_RJCommand progress(CMD_PROGRESS);
    progress.AddUInt16(42);
    return {FrameOf(file), FrameOf(progress)};
}

// Times a worker's sends of every frame until the GUI thread's receiver
// has taken the last and quit the loop.
double TimeCrossing(const std::function<void(const QByteArray&)>& send, QEventLoop& loop)
{
    const std::vector<QByteArray> frames = ProgressFrames();
    return MedianSeconds([&] {
        std::unique_ptr<QThread> worker(QThread::create([&] {
            for (int i = 0; i < kFrames; ++i)
                send(frames[std::size_t(i % 2)]);
        }));
        worker->start();
        loop.exec();
        worker->wait();
    });
}

// The reference receiver: counts plain events that carry a frame copy.
class FrameEvent : public QEvent {
public:
    explicit FrameEvent(QByteArray bytes) : QEvent(QEvent::User), frame(std::move(bytes)) {}
    QByteArray frame;
};

class Counter : public QObject {
public:
    explicit Counter(QEventLoop& loop) : m_loop(loop) {}
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (++m_count % kFrames == 0)
            m_loop.quit();
        return true;
    }

private:
    QEventLoop& m_loop;
    int m_count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    C_BenchGui started(argc, argv);
    C_RJBackGUI* gui = started.Gui();
    C_RJBehavior* behavior = gui->GetBehavior();

    // The entry point's exchange, with a core side that takes everything.
    CoreSide coreSide;
    C_RJConnectConfigEmpty coreConfig(&coreSide);
    I_RJConnectConfig* guiConfig = C_RJBackGUI::GetConnectConfig();
    C_RJBackGUI::SetConnectConfig(&coreConfig);
    C_RJConnectEmpty coreLink;
    coreLink.Init(guiConfig);
    coreLink.Connect();
    gui->ModuleRun();
    // The connection's handler, then the settings reload it posts.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QEventLoop loop;
    int handled = 0;
    behavior->SetCommandHookForTests([&](I_RJCommand*) {
        if (++handled % kFrames == 0)
            loop.quit();
    });
    const double ours = TimeCrossing(
        [&](const QByteArray& frame) { coreLink.Send(frame.constData(), quint32(frame.size())); }, loop);
    Counter counter(loop);
    const double ref = TimeCrossing(
        [&](const QByteArray& frame) { QCoreApplication::postEvent(&counter, new FrameEvent(frame)); }, loop);
    std::fprintf(stderr, "gui_link: %.0f frames/s (Qt's events alone: %.0f/s)\n", kFrames / ours, kFrames / ref);
    PrintResult("gui_link", ours, ref, 3.0);

    // Held commands: statuses from the core while a box is open, handled once
    // it closes, against the same handled as they arrive. Their code names no
    // text: a status with a text opens a box of its own, which nothing here
    // would close.
    C_RJCommand status(CMD_STATUS);
    status.AddUInt32(0);
    behavior->SetCommandHookForTests([&](I_RJCommand*) { ++handled; });
    const auto deliver = [&](bool boxOpen) {
        handled = 0;
        if (boxOpen)
            behavior->Lock();
        for (int i = 0; i < kHeld; ++i)
            coreLink.Send(status.GetBuffer(), status.GetSize());
        QCoreApplication::processEvents();
        if (boxOpen)
            behavior->Unlock();
        while (handled < kHeld)
            QCoreApplication::processEvents();
    };
    const double held = MedianSeconds([&] { deliver(true); }, 50);
    const double direct = MedianSeconds([&] { deliver(false); }, 50);
    // The drain alone, against ProcessCommand called on as many commands: the
    // price of holding per command while the handler does next to nothing.
    const double drain = MedianSeconds(
        [&] {
            behavior->Unlock();
            while (handled < kHeld)
                QCoreApplication::processEvents();
        },
        50,
        [&] {
            handled = 0;
            behavior->Lock();
            for (int i = 0; i < kHeld; ++i)
                coreLink.Send(status.GetBuffer(), status.GetSize());
            QCoreApplication::processEvents();
        });
    const double calls = MedianSeconds([&] {
        for (int i = 0; i < kHeld; ++i)
            behavior->ProcessCommand(&status);
    });
    std::fprintf(stderr, "gui_link_held: drain %.0f ns per command, ProcessCommand alone %.0f ns per call\n",
                 drain / kHeld * 1e9, calls / kHeld * 1e9);
    PrintResult("gui_link_held", held, direct, 1.5);

    gui->ModuleShut();
    coreLink.Shut();
    return 0;
}
