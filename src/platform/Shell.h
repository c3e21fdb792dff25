#pragma once

#include <QString>

namespace plat {

// Opening a document with the desktop's program for its type. The system one
// starts "xdg-open" detached with the path as its only argument (no shell);
// tests install a recording fake.
class Shell {
public:
    virtual ~Shell() = default;
    // True when the opener started.
    virtual bool OpenFile(const QString& path) = 0;
};

Shell& GetShell();
// Installs a shell seam (not owned); null restores the system one. Returns the previous one.
Shell* SetShell(Shell* shell);

} // namespace plat
