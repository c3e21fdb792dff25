// The size calculation of a generated tree of 100,000 files in 10,000
// folders, the documents folder of fresh user folders, ticked whole. Timed
// from the click on the save page's "Calculer" until the GUI has handled the
// final totals, with the program's real core and GUI in process; against the
// same calculation started on the same core by a frame, with a GUI end that
// parses and posts the totals and shows nothing. Each run is a process of
// its own (the program is one instance). For reference, find and awk count
// and sum the same files. Also printed: the most totals commands the core had
// posted to the GUI and the GUI had not yet handled.
#include "BenchGui.h"
#include "BenchUtil.h"

#include "ProgramParts.h"
#include "app/Module.h"
#include "app_core/Core.h"
#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "core/CoreParts.h"
#include "core/Scheduler.h"
#include "gui/Behavior.h"
#include "gui/kit/Button.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanSaveMenu.h"
#include "gui/trees/BackTree.h"
#include "link/ConnectConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 5;

// 100 folders of 100 folders of 10 files of 0 to 64 KiB, sparse: their
// sizes cost no disk.
const char kMakeTree[] = R"(
import os, sys
top = sys.argv[1]
n = 0
for a in range(100):
    for b in range(100):
        folder = os.path.join(top, "dossier %02d" % a, "sous-dossier %02d" % b)
        os.makedirs(folder)
        for f in range(10):
            with open(os.path.join(folder, "fichier %d.txt" % f), "wb") as out:
                out.truncate((n * 7919) % 65536)
            n += 1
)";

const char kFindSum[] = "find \"$1\" -type f -printf '%s\\n' | awk '{n++; s+=$1} END {printf \"%d %.0f\\n\", n, s}'";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool IsFinalTotals(const I_RJCommand* command)
{
    return command->GetId() == CMD_SCAN_PROGRESS && command->IsAnswer();
}

// A run's report: "seconds most files bytes".
void Report(Clock::time_point start, int most, I_RJCommand* totals)
{
    quint64 bytes = 0;
    quint32 files = 0;
    totals->GetUInt64(0, bytes);
    totals->GetUInt32(1, files);
    std::printf("%f %d %u %llu\n", SecondsSince(start), most, files, static_cast<unsigned long long>(bytes));
}

// Counts the frames the core hands to the GUI's end before passing them on.
class CountingReceiver : public I_RJConnectReceive {
public:
    explicit CountingReceiver(I_RJConnectReceive* inner) : m_inner(inner) {}
    void ConnectionReceive(const quint8* buffer, quint32 size) override
    {
        ++received;
        m_inner->ConnectionReceive(buffer, size);
    }
    void ConnectionEvent(E_RJConnectState state) override { m_inner->ConnectionEvent(state); }

    std::atomic<int> received{0};

private:
    I_RJConnectReceive* m_inner;
};

// The largest gap between frames received and commands handled.
struct Backlog {
    int handled = 0;
    int most = 0;
    void Handled(const CountingReceiver& link)
    {
        ++handled;
        most = std::max(most, link.received.load() - handled);
    }
};

// The program as it ships, its core's frames counted; once the save page's
// tree is listed, "Calculer" is clicked and the loop runs until the final
// totals are handled.
class CalculationParts : public C_RJProgramParts {
public:
    void ExchangeLinkConfigs() override
    {
        C_RJProgramParts::ExchangeLinkConfigs();
        m_counting = std::make_unique<CountingReceiver>(C_RJCore::GetConnectConfig()->GetReceiver());
        m_config = std::make_unique<C_RJConnectConfigEmpty>(m_counting.get());
        C_RJCore::SetConnectConfig(m_config.get());
        GetBackGUI()->GetBehavior()->SetCommandHookForTests([this](I_RJCommand* command) {
            m_backlog.Handled(*m_counting);
            if (m_started && IsFinalTotals(command)) {
                Report(m_start, m_backlog.most, command);
                GetBackGUI()->Quit();
            }
        });
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            C_Panel_Content_PanSave* page = GetSavePage();
            if (!page || page->TreePan()->Tree()->topLevelItemCount() == 0)
                return;
            m_poll.stop();
            m_backlog = Backlog{m_counting->received.load(), 0};
            m_started = true;
            m_start = Clock::now();
            page->MenuPan()->SelectionPan()->CalculateButton()->click();
        });
        m_poll.start();
    }

private:
    std::unique_ptr<CountingReceiver> m_counting;
    std::unique_ptr<C_RJConnectConfigEmpty> m_config;
    Backlog m_backlog;
    QTimer m_poll;
    bool m_started = false;
    Clock::time_point m_start;
};

int RunGuiEnd(int argc, char** argv)
{
    CalculationParts parts;
    return ::RunProgram(argc, argv, parts);
}

// The same core and calculation file, the totals taken by a GUI end that
// shows nothing.
int RunRecordingEnd(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QEventLoop loop;
    Backlog backlog;
    Clock::time_point start;
    std::unique_ptr<CountingReceiver> counting;
    PostingReceiver end([&](I_RJCommand* command) {
        backlog.Handled(*counting);
        if (IsFinalTotals(command)) {
            Report(start, backlog.most, command);
            loop.quit();
        }
    });
    counting = std::make_unique<CountingReceiver>(&end);
    C_RJConnectConfigEmpty config(counting.get());
    C_RJCore core(&app, std::make_unique<C_RJCoreParts>());
    C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
    if (!core.ModuleInit(&launch))
        return 1;
    C_RJCore::SetConnectConfig(&config);
    core.ModuleRun();
    const QString file = GetAppCenter()->GetTmpPath() + QStringLiteral("calculate.txt");
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "gui_calculation: no %s from the GUI's runs\n", qPrintable(file));
        return 1;
    }
    C_RJCommand calculate(CMD_CALCULATE);
    calculate.AddQString(file);
    QTimer::singleShot(0, [&] {
        backlog = Backlog{counting->received.load(), 0};
        start = Clock::now();
        GetScheduler()->ConnectionReceive(calculate.GetBuffer(), calculate.GetSize());
    });
    loop.exec();
    core.ModuleShut();
    return 0;
}

struct Run {
    double seconds = 0;
    int most = 0;
    QByteArray totals;   // "files bytes"
};

// One run of this program with the flag; false when it did not report.
bool RunChild(const QString& flag, Run& run)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {flag});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 4)
        return false;
    run.seconds = words[0].toDouble();
    run.most = words[1].toInt();
    run.totals = words[2] + ' ' + words[3];
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], "--gui-end") == 0)
        return RunGuiEnd(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--recording-end") == 0)
        return RunRecordingEnd(argc, argv);

    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    UseFreshFolders(root);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString tree = root + QStringLiteral("HOME/Documents");
    QProcess make;
    make.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kMakeTree), tree});
    if (!make.waitForFinished(-1) || make.exitCode() != 0) {
        std::fprintf(stderr, "gui_calculation: the tree was not made\n");
        return 1;
    }
    WriteFile(root + QStringLiteral("XDG_CONFIG_HOME/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    QDir().mkpath(root + QStringLiteral("XDG_DATA_HOME/Solvanta"));
    WriteFile(root + QStringLiteral("XDG_DATA_HOME/Solvanta/dossiers.txt"), QByteArray("RJ\x01\x01") + "0|4|\n");

    std::vector<double> gui, recording;
    int guiMost = 0, recordingMost = 0;
    QByteArray totals;
    for (int i = 0; i < kRuns; ++i) {
        Run run;
        if (!RunChild(QStringLiteral("--gui-end"), run)) {
            std::fprintf(stderr, "gui_calculation: a run from the save page failed\n");
            return 1;
        }
        gui.push_back(run.seconds);
        guiMost = std::max(guiMost, run.most);
        totals = run.totals;
        if (!RunChild(QStringLiteral("--recording-end"), run)) {
            std::fprintf(stderr, "gui_calculation: a run with the recording end failed\n");
            return 1;
        }
        recording.push_back(run.seconds);
        recordingMost = std::max(recordingMost, run.most);
    }
    QByteArray found;
    const double find = MedianCommandSeconds(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(kFindSum),
                                                                     QStringLiteral("sh"), tree},
                                             kRuns, &found);
    std::fprintf(stderr,
                 "gui_calculation: totals %s (files, bytes), find and awk %s in %.3f s; at most %d commands "
                 "waiting (recording end: %d)\n",
                 totals.constData(), found.trimmed().constData(), find, guiMost, recordingMost);
    if (totals != found.trimmed()) {
        std::fprintf(stderr, "gui_calculation: the calculation's totals differ from find's\n");
        return 1;
    }
    PrintResult("gui_calculation_vs_recording", Median(gui), Median(recording), 1.1);
    PrintResult("gui_calculation_queue", guiMost, 1000, 1.0);
    return 0;
}
