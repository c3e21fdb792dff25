#include "platform/Shell.h"

#include "platform/LogHook.h"

#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <atomic>

namespace plat {
namespace {

bool StartOpener(const QString& target)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{target});
}

class SystemShell final : public Shell {
public:
    bool OpenFile(const QString& path) override { return StartOpener(path); }

protected:
    bool OpenWebAddress(const QString& address) override { return StartOpener(address); }
};

SystemShell g_system;
std::atomic<Shell*> g_shell{nullptr};

} // namespace

bool Shell::OpenUrl(const QUrl& url)
{
    // The desktop's opener runs whatever handles a scheme: only web pages
    // may reach it from here, and with a host to go to.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty()) {
        if (LogOn(1))
            Log(1, QStringLiteral("-Error-Shell::OpenUrl() > refused: not a web address (scheme \"%1\")")
                       .arg(scheme));
        return false;
    }
    return OpenWebAddress(url.toString(QUrl::FullyEncoded));
}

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
