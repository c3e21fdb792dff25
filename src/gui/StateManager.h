#pragma once

#include <QString>

#include <array>

class C_Panel_Content;
class C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA;
class C_Panel_Content_PanHome_QUELTA;
class C_Panel_Content_PanDelete;
class C_Panel_Content_PanRestore;
class C_Panel_Footer;
class C_Panel_Header_QUELTA;
class C_Panel_Main;
class C_Panel_TabBar_QUELTA;

// What the main window shows: the visible page, the current tab and the busy
// modes (tabs locked, the footer's busy animation, the notification-area
// icon's state). Callers pass a state number and on or off; a flag per state
// records the last call. GUI thread only.
class C_RJStateManager {
public:
    enum E_State {
        STATE_HOME = 0,
        STATE_HISTORY = 1,
        STATE_SAVE = 2,
        STATE_CONFIG = 3,
        STATE_DELETE = 4,
        STATE_DELETE_PASSWORD = 5,
        STATE_RESTORE = 6,
        STATE_DATA = 7,
        STATE_DELETING = 8,
        STATE_DELETE_ASKED = 9,
        STATE_RESTORING = 10,
        STATE_RESTORE_ASKED = 11,
        STATE_BACKING_UP = 12,
        STATE_MANUAL_BACKUP = 13,
        STATE_ADVANCED_SHOWN = 16,
        STATE_ADVANCED_CLOSED = 17,
        STATE_FOOTER_BUSY = 18,
        STATE_COUNT = 20
    };

    // Takes the look's main panel and its four bands; always true.
    bool Init();
    bool Shut() { return true; }
    // False for a state never set on and for a number outside 0 to 19.
    bool IsOn(int state) const;
    // Shows the page and makes the tab the current one: disabled, while
    // every other tab is enabled and unchecked.
    void SwitchPage(int page, int tab);
    // Runs the state's action (off acts for 10, 12 and 18 only), then
    // records the flag. A number outside 0 to 19 is refused.
    void SetState(int state, bool on);
    // The restore page's line above the tree: what the stored listing holds.
    static QString RestoreSummary(qint64 size, qint64 files);

private:
    void ClearPageFlags();
    void ShowPage(int page, int tab);
    void SetTray(int state);
    void PlayBusy(bool on);
    C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* ManualBackupPane() const;
    // The restore page's controls while a restore runs (off) and after it (on).
    void SetRestoreControlsEnabled(bool on);

    C_Panel_TabBar_QUELTA* m_tabBar = nullptr;
    std::array<bool, STATE_COUNT> m_flags{};
    C_Panel_Main* m_mainPanel = nullptr;
    C_Panel_Header_QUELTA* m_header = nullptr;
    C_Panel_Content* m_content = nullptr;
    C_Panel_Footer* m_footer = nullptr;
    C_Panel_Content_PanHome_QUELTA* m_home = nullptr;
    C_Panel_Content_PanRestore* m_restore = nullptr;
    C_Panel_Content_PanDelete* m_delete = nullptr;
};
