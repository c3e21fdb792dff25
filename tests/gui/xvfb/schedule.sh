#!/usr/bin/env bash
# A scheduled backup on a virtual X screen: the real program, started by
# scripts/run in fresh folders (a new demo account, a selection of a small
# tree) in the time zone of India (UTC+5:30, so that the client's gmt_bias is
# not 0), shows no last backup and "Non planifiée" in its header. On the
# configuration page's "Planification" the day of two to three minutes ahead is ticked
# at that time and validated; the header shows it. The program starts backup
# "10" by itself within the two minutes before that time (the stand-in's
# request log shows when), the backup ends, and the header shows the backup
# and the same time a week later; 3026 ends the program with 0. Started again
# once that minute has passed, it starts no catch-up backup "23". The header
# is captured before, once planned and after.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/schedule.sh
# (ctest ProgramSchedule.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup schedule
export TZ=Asia/Kolkata

tree=$XVFB_DIR/tree
mkdir -p "$tree"
printf 'planifié\n' >"$tree/note.txt"
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\0010|0|%s/\n' "$tree" >"$data/dossiers.txt"
requests=$SOLVANTA_DEMO_DIR/requests.log
settings=$SOLVANTA_DEMO_DIR/accounts/DEMO0001/settings.cfg

# The requests of the command script as "seq time(local) words", one a line.
script_requests() {
  python3 - "$requests" <<'PY'
import datetime, json, sys, urllib.parse
for line in open(sys.argv[1], encoding="latin-1"):
    r = json.loads(line)
    if r["path"] != "/cgi/gonogo.cgi":
        continue
    form = dict(urllib.parse.parse_qsl(r["body"]))
    at = datetime.datetime.strptime(r["time"], "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=datetime.timezone.utc)
    words = " ".join(f"{k}={v}" for k, v in form.items() if k in ("commande", "type_backup", "gmt_bias"))
    print(r["seq"], at.astimezone().strftime("%Y-%m-%d %H:%M:%S"), words)
PY
}
# Readers that stop early (grep -q, head) read a copy: a writer cut short by
# them would fail the whole pipe.
has_request() { [ -f "$requests" ] && grep -q -- "$1" <<<"$(script_requests)"; }
# The header's band of the window, cut from a capture of the screen.
capture_header() {
  xvfb_capture "$1"
  local origin
  origin=$(xdotool getwindowgeometry "$XVFB_WINDOW" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  read -r x y <<<"$origin"
  convert "$XVFB_DIR/$1.png" -crop "760x47+$x+$y" +repage "$XVFB_DIR/$1-header.png"
  [ -z "${SOLVANTA_SCREENSHOT_DIR:-}" ] || cp "$XVFB_DIR/$1-header.png" "$SOLVANTA_SCREENSHOT_DIR/xvfb-$1-header.png"
}

# On failure, what the stand-in was asked and when, and the program's plan.
show_requests() {
  [ $? -eq 0 ] && return
  echo "schedule: requests (seq, local time, words):" >&2
  script_requests >&2 || true
  grep -h "^cron_" "$settings" >&2 2>/dev/null || true
}
trap 'show_requests; xvfb_remove_runtime' EXIT

xvfb_start
XVFB_WAIT=300 xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
XVFB_WAIT=120 xvfb_until has_request "commande=GET_CONFIG"
sleep 1
capture_header schedule-before
grep -qx 'last_backup=' "$settings" || { echo "schedule: the new account has a last backup" >&2; exit 1; }
grep -q "gmt_bias=-330" <<<"$(script_requests)" || { echo "schedule: the client does not send gmt_bias -330" >&2; exit 1; }

# "CONFIGURATION" in the tab bar, then "Planification" in its menu.
xvfb_click 449 69
xvfb_wait_log "C_RJStateManager::SetState(3, 1)"
xvfb_click 80 150
sleep 1
# The day of the minute two to three minutes ahead (at least two whole
# minutes, so that a slow machine still validates it well before): its box
# (the grid at (283, 160) in the window, row d 25 pixels below the one before)
# and the hour digits of its time.
target=$(date -d '+3 min' '+%Y-%m-%d %H:%M')
day=$(( $(date -d "$target" +%u) - 1 ))
xvfb_click 337 $((234 + 25 * day))
xvfb_click 419 $((234 + 25 * day))
xdotool type --delay 100 "$(date -d "$target" +%H%M)"
sleep 1
xvfb_capture schedule-form
# "Valider": the form's button (201, 408, 80 x 21).
xvfb_click 501 505
xvfb_wait_log "C_Behavior_Config::planifClicked()"
# The click is logged before its request goes out: wait for the request, as a
# grep that finds nothing would end the script here in silence.
XVFB_WAIT=60 xvfb_until has_request "commande=SEND_CONFIG" || { echo "schedule: no SEND_CONFIG" >&2; exit 1; }
sent=$(script_requests | grep "commande=SEND_CONFIG" | tail -n 1 | cut -d' ' -f1)
config_after() { [ -n "$(script_requests | awk -v s="$1" '$1 > s && /commande=GET_CONFIG/')" ]; }
xvfb_until config_after "$sent"
sleep 1
capture_header schedule-planned
echo "schedule: planned for $target (day $day), sent at request $sent"

XVFB_WAIT=300 xvfb_until has_request "commande=BACKUP_REQUEST_GO"
first=$(grep "commande=BACKUP_REQUEST_GO" <<<"$(script_requests)" | sed -n 1p)
echo "schedule: $first"
grep -q "type_backup=10" <<<"$first" || { echo "schedule: the first backup is not the scheduled one" >&2; exit 1; }
# Within the two minutes before the planned time, and not before it was planned.
python3 - "$first" "$target" <<'PY' || { echo "schedule: the backup did not start in the two minutes before $target" >&2; exit 1; }
import datetime, sys
started = datetime.datetime.strptime(" ".join(sys.argv[1].split()[1:3]), "%Y-%m-%d %H:%M:%S")
planned = datetime.datetime.strptime(sys.argv[2], "%Y-%m-%d %H:%M")
early = (planned - started).total_seconds()
print(f"schedule: the backup started {early:.0f} s before {sys.argv[2]}")
sys.exit(0 if 0 < early <= 120 else 1)
PY
XVFB_WAIT=300 xvfb_until has_request "commande=BACKUP_END"
ended=$(script_requests | grep "commande=BACKUP_END" | tail -n 1 | cut -d' ' -f1)
# The wait after a backup asks for the settings again (after its 10 s check).
XVFB_WAIT=120 xvfb_until config_after "$ended"
sleep 1
capture_header schedule-after
grep -q '^last_backup=..*' "$settings" || { echo "schedule: no last backup after the backup" >&2; exit 1; }
echo "schedule: $(grep '^last_backup=' "$settings")"
xvfb_quit
echo "schedule: the program ended with 0"

# The backup may have ended before its time. Once the time's minute has
# passed, the program starts again: the time was served, so no catch-up
# backup "23" follows.
until [ "$(date '+%Y-%m-%d %H:%M')" \> "$target" ]; do sleep 1; done
# The stand-in starts again with the program and counts its requests anew.
mv "$requests" "$XVFB_DIR/first-run.requests.log"
mv "$SOLVANTA_HOME/Log/Core.log" "$XVFB_DIR/first-run.log.txt"
xvfb_start
XVFB_WAIT=300 xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
# The start's check comes with INIT; the waiting action then asks for the
# settings. A catch-up would have started meanwhile: wait a little more.
XVFB_WAIT=120 xvfb_until has_request "commande=INIT"
XVFB_WAIT=120 xvfb_until config_after "$(grep "commande=INIT" <<<"$(script_requests)" | tail -n 1 | cut -d' ' -f1)"
sleep 15
echo "schedule: after the new start at $(date '+%H:%M:%S'): $(script_requests | grep -c .) requests"
if grep -q "type_backup=23" <<<"$(script_requests)" || xvfb_log_has "Demande de sauvegarde type 23"; then
  echo "schedule: the next start caught up a time that was served" >&2
  exit 1
fi
xvfb_quit
echo "schedule: the next start caught nothing up and ended with 0"
