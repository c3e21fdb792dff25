#!/usr/bin/env bash
# The advanced selection window on a virtual X screen: the real program,
# started in fresh folders, is clicked on the "SAUVEGARDE" tab, then on
# "Selection avancee..."; the screen is captured with the window open over
# the main window; 3026 ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/filters.sh
# (ctest ProgramFilters.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup filters

xvfb_start
xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
# The tab: the tab bar (196, 47) plus the tab's place (53, 12) and half its height.
xvfb_click 249 69
xvfb_wait_log "C_RJStateManager::SetState(2, 1)"
# The button's centre: the menu (12, 7), the action pane (0, 212), the button
# (22, 75, 120 x 21), below the header (47) and the tab bar (33).
xvfb_click 94 384
xvfb_wait_log "C_RJStateManager::SetState(16, 1)"
sleep 1
xvfb_capture filters-window
xvfb_quit
echo "filters: the program ended with 0"
