#pragma once

#include <QString>

class QUrl;

namespace plat {

// Opening a document or a web address with the desktop's program for it. The
// system one starts "xdg-open" detached with the target as its only argument
// (no shell); tests install a recording fake.
class Shell {
public:
    virtual ~Shell() = default;
    // True when the opener started.
    virtual bool OpenFile(const QString& path) = 0;
    // Opens an http or https address in the browser. Any other address (a
    // local file, a script, an empty or malformed one) is refused: false and a
    // level-1 log line, and nothing is started.
    bool OpenUrl(const QUrl& url);

protected:
    // Starts the opener for an address OpenUrl has checked; true when it started.
    virtual bool OpenWebAddress(const QString& address) = 0;
};

Shell& GetShell();
// Installs a shell seam (not owned); null restores the system one. Returns the previous one.
Shell* SetShell(Shell* shell);

} // namespace plat
