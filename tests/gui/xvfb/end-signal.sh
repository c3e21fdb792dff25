#!/usr/bin/env bash
# SIGTERM during the backup of a large tree, on a virtual X screen: the real
# program, started by scripts/run in fresh folders with a selection of the
# tree, is clicked on "Lancer une sauvegarde"; once items have gone up, SIGTERM
# ends it with 0 within 10 seconds through the GUI's and the core's ends (the
# GUI's ModuleShut lines in the log, "hidden_gui" in the GUI store), keeping
# what was sent (the stand-in's journal: CANCELED_BYUSER) and leaving no
# prepared item in the temporary folder. The next start's backup ends with
# success, a restore from the window into another folder gives the tree back
# (sha256sum -c), and the close button, with no notification area here, asks
# whether to quit: "Oui" ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/end-signal.sh
# (ctest ProgramEndSignal.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup end-signal
build=${XVFB_BUILD:-$XVFB_ROOT/build/release}

tree=$XVFB_DIR/tree
mkdir -p "$tree/gros" "$tree/petits"
for i in $(seq 1 32); do
  head -c $((4 * 1024 * 1024)) /dev/urandom >"$tree/gros/fichier $i.bin"
done
for i in $(seq 1 300); do
  printf 'note %d\n' "$i" >"$tree/petits/note $i.txt"
done
(cd "$tree" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$XVFB_DIR/manifest"
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\0010|0|%s/\n' "$tree" >"$data/dossiers.txt"

# Items sent alone, each logged once it is up.
some_sent() { xvfb_log | grep -aqE 'Envoi de .+ OK\.'; }
# The GUI store as openssl deciphers it with the build's keys.
gui_store() {
  local keys
  keys=$(sed -nE 's/^#define SOLVANTA_BUFFER_KEY[12] "(.*)"$/\1/p' "$build/generated/solvanta_build_settings.h" | tr -d '\n')
  tail -c +9 "$data/config.cfg" | openssl enc -d -des-ede-ecb -K "$keys" -nopad
}
# The results of the stand-in's journals, oldest first.
journal_results() {
  local account=$SOLVANTA_DEMO_DIR/accounts/DEMO0001/journals
  ls "$account" | sort -t. -k2 -n | while read -r name; do
    grep -aoE '^RESULTAT\|[A-Z_]+' "$account/$name" | cut -d'|' -f2
  done | tr '\n' ' '
}

# A sanitizer build's leak scan at exit takes several seconds on a loaded
# machine (over 5 s on two busy cores) and is not the program's own end: the
# timed run goes without it; the next start keeps it.
ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 xvfb_start
XVFB_WAIT=300 xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
# "Lancer une sauvegarde": the home menu (12, 7) plus the box (0, 200) plus
# the button (45, 80, 150 x 21), below the header (47) and the tab bar (33).
xvfb_click 132 377
xvfb_wait_log "C_RJStateManager::SetState(12, 1)"
XVFB_WAIT=600 xvfb_until some_sent
if xvfb_log_has "C_RJStateManager::SetState(12, 0)"; then
  echo "end-signal: the backup ended before the signal" >&2
  exit 1
fi
xvfb_capture end-signal-running
program=$(pgrep -P "$XVFB_PID" -x Solvanta)
sent=$(xvfb_log | grep -acE 'Envoi de .+ OK\.')
started=$(date +%s%N)
kill -TERM "$program"
# The program's own end; the stand-in that scripts/start-demo stops after it
# is not part of it.
while kill -0 "$program" 2>/dev/null; do sleep 0.05; done
elapsed=$((($(date +%s%N) - started) / 1000000))
status=0
wait "$XVFB_PID" || status=$?
echo "end-signal: SIGTERM after $sent items sent; the program ended with $status after $elapsed ms"
[ "$status" -eq 0 ] || { echo "end-signal: exit status $status" >&2; exit 1; }
[ "$elapsed" -le 10000 ] || { echo "end-signal: the end took more than 10 seconds" >&2; exit 1; }
for line in "C_RJBackGUI::OnEndSignal() > 15" "C_RJBackGUI::ModuleShut() > Connect Shut." \
  "C_RJBackGUI::ModuleShut() > state manager Shut." "C_RJBackGUI::ModuleShut() > behavior Shut." \
  "C_RJBackGUI::ModuleShut() > look Shut." "C_RJBackGUI::ModuleShut() > translator Shut."; do
  xvfb_log_has "$line" || { echo "end-signal: no log line: $line" >&2; exit 1; }
done
if xvfb_log | grep -aqF -- "-Error-C_RJScheduler::Shut()"; then
  echo "end-signal: the core's end left threads running" >&2
  exit 1
fi
gui_store | grep -aqx 'hidden_gui=0' || { echo "end-signal: hidden_gui not written" >&2; exit 1; }
results=$(journal_results)
echo "end-signal: journals after the signal: $results"
[ "$results" = "CANCELED_BYUSER " ] || { echo "end-signal: the cut backup did not keep what was sent" >&2; exit 1; }
# The temporary folder's "Backup/" holds the items being prepared.
if [ -n "$(find "$SOLVANTA_HOME" -path '*/Backup/*' -type f)" ]; then
  echo "end-signal: prepared items left behind: $(find "$SOLVANTA_HOME" -path '*/Backup/*' -type f | head -3)" >&2
  exit 1
fi
mv "$SOLVANTA_HOME/Log/Core.log" "$XVFB_DIR/first-run.log.txt"

# The next start: the backup sends the rest and ends with success.
xvfb_start
XVFB_WAIT=300 xvfb_wait_window
program=$(pgrep -P "$XVFB_PID" -x Solvanta)
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
xvfb_click 132 377
xvfb_wait_log "C_RJStateManager::SetState(12, 1)"
XVFB_WAIT=900 xvfb_wait_log "C_RJStateManager::SetState(12, 0)"
results=$(journal_results)
echo "end-signal: journals after the next start: $results"
[ "$results" = "CANCELED_BYUSER JNL_BACKUP_OK " ] || { echo "end-signal: the next backup did not succeed" >&2; exit 1; }

# "DONNEES" (304, 12, 83 x 21) in the tab bar below the header, then
# "RESTAURATION": the data menu (12, 7) plus the button (22, 13, 180 x 23).
xvfb_click 345 69
xvfb_wait_log "C_RJStateManager::SetState(7, 1)"
xvfb_click 124 111
XVFB_WAIT=300 xvfb_wait_log "C_RJStateManager::SetState(6, 1)"
# The tree's row "/" holds the whole tree: its check box sits below the
# column header and the root row of the tree (264, 113 in the window).
xvfb_click 313 152
# "Restaurer": the restore menu (12, 7) plus the button (56, 407, 120 x 21),
# into the other folder the options offer: the home folder.
xvfb_click 128 504
xvfb_wait_log "C_RJStateManager::SetState(10, 1)"
XVFB_WAIT=600 xvfb_wait_log "C_RJStateManager::SetState(10, 0)"
xvfb_capture end-signal-restored
(cd "$HOME$tree" && sha256sum -c --quiet "$XVFB_DIR/manifest")
echo "end-signal: the restore gives the tree back"

# The restore's box first: "Ok" closes it.
xvfb_until box_shown
box_click 143 69
xvfb_until box_gone
# No notification area on this screen: the close button asks, and "Oui"
# ends the program as "Quitter" does.
xvfb_click 734 10
xvfb_until box_shown
xvfb_capture end-signal-close-question
xvfb_log_has "C_RJBehavior::PopupYesNo()" || { echo "end-signal: the close button did not ask" >&2; exit 1; }
box_click 127 79
status=0
wait "$XVFB_PID" || status=$?
[ "$status" -eq 0 ] || { echo "end-signal: \"Oui\" ended the program with $status" >&2; exit 1; }
xvfb_log_has "C_RJBackGUI::ModuleShut() > translator Shut." || { echo "end-signal: no orderly end after \"Oui\"" >&2; exit 1; }
echo "end-signal: the close button's \"Oui\" ended the program with 0"
