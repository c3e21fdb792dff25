/*
 * Starts the core and GUI modules in one process for GUI benchmarks, and supplies generated paths
 * and a receiver that turns raw buffers into commands. The receiver works in two halves:
 * ConnectionReceive() parses and posts, and event() later hands the command to the callback on the
 * thread the receiver lives in.
 */
#include "BenchGui.h"

#include "BenchUtil.h"

#include "base/Command.h"
#include "core/CoreParts.h"
#include "link/CommandEvent.h"

#include <QCoreApplication>
#include <QRandomGenerator>

C_BenchGui::C_BenchGui(int& argc, char** argv)
{
    // The folders and the platform name go into the environment before QApplication is built,
    // since Qt picks its platform plugin at that point.
    UseFreshFolders(m_dir.path() + QLatin1Char('/'));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_app = std::make_unique<QApplication>(argc, argv);
    m_core = std::make_unique<C_RJCore>(m_app.get(), std::make_unique<C_RJCoreParts>());
    m_gui = std::make_unique<C_RJBackGUI>(m_app.get());
    C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
    m_gui->ModuleInit(&launch);
}

C_BenchGui::~C_BenchGui()
{
    // The GUI goes before the core. QApplication and the temporary folder are declared earlier, so
    // they outlive both.
    m_gui.reset();
    m_core.reset();
}

QStringList TreePaths(int count, int minLength, int maxLength)
{
    const QStringList words = {"Documents", "Photos",   "Vacances 2024", "Projets",      "rapport", "Factures",
                               "Musique",   "Archives", "brouillon",     "Comptabilité", "Réunion", "plan"};
    QRandomGenerator random(42);
    QStringList paths;
    while (paths.size() < count) {
        // Both bounds are included: 40 and 60 give bounded(21), which is 0 to 20, so lengths of 40
        // to 60.
        const int length = minLength + int(random.bounded(maxLength - minLength + 1));
        QString path = QStringLiteral("/home/claire");
        while (path.size() < length)
            path += QLatin1Char('/') + words.at(int(random.bounded(words.size()))) + QString::number(paths.size());
        // The path has grown to at least the wanted length, so for 40 the cut keeps 36 characters
        // and the suffix brings it back to exactly 40.
        paths << path.left(length - 4) + QStringLiteral(".pdf");
    }
    return paths;
}

void PostingReceiver::ConnectionReceive(const quint8* buffer, quint32 size)
{
    auto* command = new C_RJCommand;
    if (!command->Parse(buffer, size)) {
        delete command;
        return;
    }
    auto* event = new C_RJCommandEvent;
    event->SetCommand(command);
    // postEvent() takes over the event, which therefore has to be on the heap.
    QCoreApplication::postEvent(this, event);
}

bool PostingReceiver::event(QEvent* event)
{
    auto* command = event->type() == RJ_COMMAND_EVENT_TYPE ? dynamic_cast<C_RJCommandEvent*>(event) : nullptr;
    if (!command)
        return QObject::event(event);
    m_handle(command->GetCommand());
    return true;
}
