#!/usr/bin/env bash
# The save page on a virtual X screen: the real program, started by
# scripts/run in fresh folders with the documents folder set in the XDG user
# folders and a selection of the whole documents folder written beforehand,
# is clicked on the "SAUVEGARDE" tab, then on "Calculer"; the screen is
# captured with the documents row ticked, while the button reads "Arrêter"
# and once the result is kept in the GUI store; 3026 ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/save-page.sh
# (ctest ProgramSavePage.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup save-page

docs=$HOME/Documents
mkdir -p "$docs/lettres" "$docs/photos"
printf 'une lettre\n' >"$docs/lettres/été.txt"
# Enough files for the calculation to run a few seconds.
python3 -c 'import os, sys
for d in range(200):
    os.makedirs(f"{sys.argv[1]}/{d:03d}", exist_ok=True)
    for f in range(150):
        with open(f"{sys.argv[1]}/{d:03d}/{f}.txt", "w") as out:
            out.write("x" * f)' "$docs/photos"
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\0010|4|\n' >"$data/dossiers.txt"

xvfb_start
xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
xvfb_wait_log "C_RJBackTree::populate() > Init Selection Add Drives OK"
# The tab: the tab bar (196, 47) plus the tab's place (53, 12) and half its height.
xvfb_click 249 69
xvfb_wait_log "C_RJStateManager::SetState(2, 1)"
sleep 1
xvfb_capture save-page-ticked
# The button's centre: the menu (12, 7), the size pane (0, 95), the button
# (60, 85, 120 x 21), below the header (47) and the tab bar (33).
store=$data/config.cfg
before=$(stat -c %Y.%s "$store" 2>/dev/null || echo none)
xvfb_click 132 277
xvfb_wait_log "C_Behavior_Save::CalculateClik()"
sleep 0.5
xvfb_capture save-page-calculating
stored() { [ "$(stat -c %Y.%s "$store" 2>/dev/null || echo none)" != "$before" ]; }
XVFB_WAIT=600 xvfb_until stored
sleep 1
xvfb_capture save-page-result
xvfb_quit
echo "save-page: the program ended with 0"
