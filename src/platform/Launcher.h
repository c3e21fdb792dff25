#pragma once

#include <QString>
#include <QStringList>

namespace plat {

// Starts helper programs that outlive the caller. The program is an absolute
// path, the arguments go as a list and no shell is involved, so no name or
// folder can change what runs. Tests install a recording launcher.
class Launcher {
public:
    virtual ~Launcher() = default;
    // True when the program was started.
    virtual bool Start(const QString& program, const QStringList& arguments, const QString& workingDir) = 0;

    // Through the launcher in force; a relative program path is refused.
    static bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir);
};

// Installs a launcher (not owned); null restores the system one. Returns the previous one.
Launcher* SetLauncher(Launcher* launcher);

} // namespace plat
