#include "platform/Shell.h"

#include <QProcess>
#include <QStringList>

#include <atomic>

namespace plat {
namespace {

class SystemShell final : public Shell {
public:
    bool OpenFile(const QString& path) override
    {
        return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{path});
    }
};

SystemShell g_system;
std::atomic<Shell*> g_shell{nullptr};

} // namespace

Shell& GetShell()
{
    Shell* s = g_shell.load();
    return s ? *s : g_system;
}

Shell* SetShell(Shell* shell)
{
    return g_shell.exchange(shell);
}

} // namespace plat
