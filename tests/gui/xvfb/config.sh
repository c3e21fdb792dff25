#!/usr/bin/env bash
# The configuration page on a virtual X screen: the real program, started in
# fresh folders, is clicked on "CONFIGURATION"; the page opens on its general
# options and the screen is captured. On "Nombre de versions" a count below
# the stored 3 is validated and the question answered "Non": nothing is sent
# and the list shows 3 again. 3026 ends the program with 0.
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

# The list of "Nombre de versions" (the page's menu at (12, 7, 242 x 210)),
# cut from a capture of the screen: the field and its arrow.
capture_count() {
  xvfb_capture "$1"
  eval "$(xdotool getwindowgeometry --shell "$XVFB_WINDOW")"
  convert "$XVFB_DIR/$1.png" -crop "56x22+$((X + 499))+$((Y + 199))" +repage "$XVFB_DIR/$1-list.png"
}
xvfb_click 80 132
sleep 1
capture_count config-versions
# The list opens in a window of its own below the field; its first entry, 1,
# is picked once it is shown (keys sent earlier would reach the closed list,
# and the open one would then take the click meant for "Valider").
list_shown() { [ -n "$(xvfb_other_windows)" ]; }
list_gone() { [ -z "$(xvfb_other_windows)" ]; }
xvfb_click 520 209
xvfb_until list_shown
xdotool mousemove --window "$(xvfb_other_windows | head -n 1)" 20 6 click 1
xvfb_until list_gone
# "Valider" (201, 408, 80 x 21).
xvfb_click 501 505
xvfb_wait_log "C_Behavior_Config::versionClicked()"
xvfb_until box_shown
xvfb_capture config-versions-asked
# "Non": the box's second button.
box_click 175 79
xvfb_until box_gone
sleep 1
capture_count config-versions-refused
if grep -q "numversions" "$SOLVANTA_DEMO_DIR/requests.log"; then
  echo "config: a refused count was sent" >&2
  exit 1
fi
changed=$(compare -metric AE "$XVFB_DIR/config-versions-list.png" "$XVFB_DIR/config-versions-refused-list.png" null: 2>&1) || true
[ "$changed" = "0" ] || { echo "config: after \"Non\" the list does not show the stored count ($changed pixels differ)" >&2; exit 1; }
echo "config: \"Non\" sent nothing and the list shows the stored count again"
xvfb_quit
echo "config: the program ended with 0"
