#!/usr/bin/env bash
# The restore page on a virtual X screen: the real program, started by
# scripts/run in fresh folders with a selection of a small tree, backs it up
# from "Lancer une sauvegarde"; then "DONNEES" and "RESTAURATION" fetch the
# service's listing and the restore page shows it, captured once the tree is
# built; 3026 ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/restore.sh
# (ctest ProgramRestore.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup restore

tree=$XVFB_DIR/tree
mkdir -p "$tree/documents"
printf 'premier fichier\n' >"$tree/documents/note.txt"
printf 'second fichier\n' >"$tree/été.txt"
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\0010|0|%s/\n' "$tree" >"$data/dossiers.txt"

xvfb_start
# A sanitized build starting beside other tests can take minutes to show its window.
XVFB_WAIT=300 xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
# "Lancer une sauvegarde": the home menu (12, 7) plus the box (0, 200) plus
# the button (45, 80, 150 x 21), below the header (47) and the tab bar (33).
xvfb_click 132 377
xvfb_wait_log "C_RJStateManager::SetState(12, 1)"
XVFB_WAIT=600 xvfb_wait_log "C_RJStateManager::SetState(12, 0)"
# "DONNEES" (304, 12, 83 x 21) in the tab bar below the header.
xvfb_click 345 69
xvfb_wait_log "C_RJStateManager::SetState(7, 1)"
# "RESTAURATION": the data menu (12, 7) plus the button (22, 13, 180 x 23).
xvfb_click 124 111
XVFB_WAIT=300 xvfb_wait_log "C_RJStateManager::SetState(6, 1)"
sleep 1
xvfb_capture restore-page
xvfb_log | grep -aq "C_Behavior_Data::onTabRestoreClicked()" || { echo "restore: no listing asked" >&2; exit 1; }
echo "restore: the restore page shows the listing"
xvfb_quit
echo "restore: the program ended with 0"
