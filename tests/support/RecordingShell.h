#pragma once

#include "platform/Shell.h"

#include <QStringList>

// A shell seam that records what it is asked to open and starts nothing;
// installed for its lifetime.
class RecordingShell : public plat::Shell {
public:
    RecordingShell() : m_previous(plat::SetShell(this)) {}
    ~RecordingShell() override { plat::SetShell(m_previous); }

    bool OpenFile(const QString& path) override
    {
        opened << path;
        return true;
    }

    QStringList opened;   // files and web addresses, in order

protected:
    bool OpenWebAddress(const QString& address) override
    {
        opened << address;
        return true;
    }

private:
    plat::Shell* m_previous;
};
