#!/usr/bin/env bash
# The configuration page on a virtual X screen: the real program, started in
# fresh folders, is clicked on "CONFIGURATION"; the page opens on its general
# options, the screen is captured and 3026 ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/config.sh
# (ctest ProgramConfig.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup config

xvfb_start
xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
# The tab "CONFIGURATION": the tab bar (below the 47-pixel header) at (388, 12, 123 x 21).
xvfb_click 449 69
xvfb_wait_log "C_Behavior_TabBar::OnButtonClicked() : 6"
xvfb_wait_log "C_RJStateManager::SetState(3, 1)"
sleep 1
xvfb_capture config-page
xvfb_quit
echo "config: the program ended with 0"
