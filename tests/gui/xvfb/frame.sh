#!/usr/bin/env bash
# The main window's frame on a virtual X screen: the real program, started by
# scripts/run in fresh folders, shows its 760 x 603 window centred on the
# screen; the screen is captured; 3026 ends it with 0 and the service
# stand-in stops with it.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/frame.sh
# (ctest ProgramFrame.Xvfb runs it on the test build)
source "$(dirname "$0")/common.sh"
xvfb_setup frame
xvfb_start
xvfb_wait_window
geometry=$(xdotool getwindowgeometry "$XVFB_WINDOW")
echo "$geometry"
grep -q "Position: 260,210" <<<"$geometry" || { echo "frame: window not centred" >&2; exit 1; }
grep -q "Geometry: 760x603" <<<"$geometry" || { echo "frame: window not 760 x 603" >&2; exit 1; }
xvfb_wait_log "C_RJBackGUI::ModuleInit() > Config Ok."
xvfb_capture frame
xvfb_quit
echo "frame: the program ended with 0"
if pgrep -f "solvanta-service.*$SOLVANTA_DEMO_DIR" >/dev/null; then
  echo "frame: the service stand-in still runs" >&2
  exit 1
fi
echo "frame: the part's log lines: $(xvfb_log | grep -cE 'C_RJBackLook|C_Panel_(Main|Content|Footer)|animLogo|C_RJBackGUI::Module')"
