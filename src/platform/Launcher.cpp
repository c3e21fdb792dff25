/*
 * Sends detached starts through one replaceable launcher, held in an atomic pointer; while that is
 * null, QProcess does the work.
 */
#include "platform/Launcher.h"

#include <QDir>
#include <QProcess>

#include <atomic>

namespace plat {
namespace {

class SystemLauncher final : public Launcher {
public:
    bool Start(const QString& program, const QStringList& arguments, const QString& workingDir) override
    {
        return QProcess::startDetached(program, arguments, workingDir);
    }
};

SystemLauncher g_system;
std::atomic<Launcher*> g_launcher{nullptr};

} // namespace

bool Launcher::StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    // Checked before a launcher is picked, so an installed one is not asked to start a relative
    // path either.
    if (!QDir::isAbsolutePath(program))
        return false;
    Launcher* l = g_launcher.load();
    return (l ? *l : static_cast<Launcher&>(g_system)).Start(program, arguments, workingDir);
}

Launcher* SetLauncher(Launcher* launcher)
{
    return g_launcher.exchange(launcher);
}

} // namespace plat
