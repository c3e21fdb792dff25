#pragma once

#include "GuiFixture.h"
#include "RecordingTray.h"

#include "gui/BackLook.h"
#include "gui/FooterDisplay.h"
#include "gui/PanelContent.h"
#include "gui/PanelFooter.h"
#include "gui/PanelHeader.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/StateManager.h"

// The GUI module started as the program starts it, its notification-area
// icon on a recording backend, and short names for the main panel's parts.
class LookTest : public GuiTest {
protected:
    ~LookTest() override;

    // Starts both modules and the GUI's ModuleInit.
    void Start();

    TrayRecorder recorder;
    C_RJBackLook* look = nullptr;
    C_Panel_Main* mainPanel = nullptr;
    C_Panel_Header_QUELTA* header = nullptr;
    C_Panel_TabBar_QUELTA* tabBar = nullptr;
    C_Panel_Content* content = nullptr;
    C_Panel_Footer* footer = nullptr;
    C_RJStateManager* states = nullptr;
};
