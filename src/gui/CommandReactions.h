#pragma once

#include "gui/CalculationDisplay.h"
#include "gui/SettingsResetNotice.h"

#include <QtGlobal>

class C_RJBackGUI;
class C_RJBehavior;
class I_RJCommand;
class QString;

// The GUI's reactions to the core's status, progress and state commands:
// pages and busy modes, the footer, notices and boxes, the notification-area
// icon and the home page's view. A command without the fields its id expects
// is ignored, unless its reaction says otherwise. GUI thread only.
class C_RJCommandReactions {
public:
    C_RJCommandReactions(C_RJBackGUI* gui, C_RJBehavior* behavior)
        : m_gui(gui), m_behavior(behavior), m_calculation(gui, behavior)
    {
    }

    // False for an id it does not react to.
    bool Process(I_RJCommand* command);

    // Set once the user agreed to let a refused backup start again later;
    // cleared when a backup starts.
    bool IsRelaunchSet() const { return m_relaunch; }
    C_RJCalculationDisplay& CalculationDisplay() { return m_calculation; }

    // Once the core is ready at start: tells, once, the settings files that
    // could not be read, the core's (from its command) and the GUI's own.
    void TellSettingsReset();

private:
    void BackupAnswer(bool running);
    void ListingNotReceived();
    void Status(I_RJCommand* command);
    void Step(quint32 code);
    void CurrentFile(I_RJCommand* command);
    void Running(quint32 code);
    void Scanning(I_RJCommand* command, const char* text);
    void Calculation(I_RJCommand* command);
    void EmailSaved();
    void NetState(bool online);
    void ServiceAnswered();
    // False when there is no news page to show.
    bool ShowNewsPage();
    void ShowOfflinePage();
    void Navigate(const QString& path);
    void SetTray(int state);
    // A preview's answer: tree, cursor and icon back as they were.
    void PreviewEnded();
    void SetTrayTip(const QString& tip);
    bool IsManualBackupRequested() const;
    // True once for the manual backup asked now: its box on the service's state.
    bool TellServiceStateOnce();

    C_RJBackGUI* m_gui;
    C_RJBehavior* m_behavior;
    C_RJCalculationDisplay m_calculation;
    C_RJSettingsResetNotice m_settingsReset;
    bool m_relaunch = false;
    // The manual backup asked now was already told the service's state: out
    // of reach, or refusing the account (each request that meets it says so).
    bool m_serviceStateTold = false;
};
