#pragma once

#include "gui/kit/Panel.h"

#include <array>

class C_RJTabButton;

// The tabs, shared with the state manager: tabs 4 (restore) and 5 (delete)
// have no caption and are never shown.
enum E_RJTab { TAB_HOME = 0, TAB_HISTORY, TAB_SAVE, TAB_DATA, TAB_RESTORE, TAB_DELETE, TAB_CONFIG, TAB_COUNT };

// The tab bar: seven checkable tab buttons. The current tab is the disabled
// one (the state manager marks it), so the tab just clicked is the one both
// checked and enabled.
class C_Panel_TabBar : public C_RJPanel {
    Q_OBJECT
public:
    bool Init() override;
    bool Shut() override;
    virtual void ShowPageTabs() = 0;
    // Checkable and enabled, or neither: either way no tab stays checked.
    virtual void SetTabsEnabled(bool on);

    C_RJTabButton* Tab(int index) const { return m_tabs.at(std::size_t(index)); }
    // The first shown tab (not hidden in the bar) that is checked and
    // enabled, -1 when none; the shown tabs passed over lose the keyboard focus.
    int TakeClickedTab();

public slots:
    void OnTabBarClicked();

protected:
    void leaveEvent(QEvent* event) override;

    std::array<C_RJTabButton*, TAB_COUNT> m_tabs{};
};

// The program's tab bar: captions, places and the skin's band.
class C_Panel_TabBar_QUELTA : public C_Panel_TabBar {
public:
    bool Init() override;
    void Translate() override;
    // Home, save, data, history and configuration.
    void ShowPageTabs() override;
};
