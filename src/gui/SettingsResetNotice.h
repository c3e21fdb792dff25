#pragma once

#include <QString>

class C_RJBehavior;

// Tells the user, once at start, that settings files could not be read and
// began again from their defaults: what must be set again and where each
// unreadable file was kept. The core names its own file in a command; the
// GUI's own store reports its file. GUI thread only.
class C_RJSettingsResetNotice {
public:
    // Where the core kept its unreadable settings file, and whether the
    // account's keys were lost with it.
    void SetCoreKeptAside(const QString& path, bool accountLost)
    {
        m_coreKeptAside = path;
        m_accountLost = accountLost;
    }
    // The first call shows the message for the core's file and the GUI's
    // (`guiKeptAside`, "" when it was read), when either began again, in a
    // box that stays until the user closes it; later calls show nothing.
    void ShowOnce(C_RJBehavior& behavior, const QString& guiKeptAside);

private:
    // "" when neither file began again.
    QString Text(const QString& guiKeptAside) const;

    QString m_coreKeptAside;
    bool m_accountLost = false;
    bool m_done = false;
};
