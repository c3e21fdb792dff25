#!/usr/bin/env bash
# The first backup from the window on a virtual X screen: the real program,
# started by scripts/run in fresh folders with a selection of a tree written
# beforehand, is clicked on "Lancer une sauvegarde"; the log shows the states
# in order, the stand-in's stored items rebuild to the tree (sha256sum -c) and
# 3026 ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/backup.sh
# (ctest ProgramBackup.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup backup

tree=$XVFB_DIR/tree
mkdir -p "$tree"
head -c $((128 * 1024 * 1024)) /dev/urandom >"$tree/gros fichier.bin"
printf 'petit fichier\n' >"$tree/été.txt"
(cd "$tree" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$XVFB_DIR/manifest"
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\0010|0|%s/\n' "$tree" >"$data/dossiers.txt"

xvfb_start
xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
xvfb_capture backup-idle
# The start button's centre: the home menu (12, 7) plus the box (0, 200) plus
# the button (45, 80, 150 x 21), below the header (47) and the tab bar (33).
xvfb_click 132 377
xvfb_wait_log "C_RJStateManager::SetState(12, 1)"
sleep 1
xvfb_capture backup-running
# 128 MiB take a while on a loaded machine with a sanitized build.
XVFB_WAIT=900 xvfb_wait_log "C_RJStateManager::SetState(12, 0)"
xvfb_capture backup-end

# In this order, with the repeats of a backup that reports its start twice.
order=$(xvfb_log | grep -aoE 'SetState\((13, 1|12, 1|0, 1|12, 0)\)' | tr '\n' ' ')
echo "backup: states $order"
python3 -c 'import sys
seen = sys.argv[1].split(") ")
want = ["SetState(13, 1", "SetState(12, 1", "SetState(0, 1", "SetState(12, 0"]
at = 0
for item in seen:
    if at < len(want) and item.strip().rstrip(")") == want[at]:
        at += 1
sys.exit(0 if at == len(want) else 1)' "$order" || { echo "backup: the states are not in order" >&2; exit 1; }

account=$SOLVANTA_DEMO_DIR/accounts/DEMO0001/
# The demo account's keys as the cipher takes them: eight characters each.
python3 "$XVFB_ROOT/tests/core/backup_rebuild.py" "$account" demo-cle demo-cle "$XVFB_DIR/rebuilt" >/dev/null
(cd "$XVFB_DIR/rebuilt$tree" && sha256sum -c --quiet "$XVFB_DIR/manifest")
echo "backup: the stored items rebuild to the tree"
xvfb_quit
echo "backup: the program ended with 0"
