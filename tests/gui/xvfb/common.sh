# Shell functions for runs of the real program on a virtual X screen; sourced
# by the scenario scripts of this folder, which run inside xvfb-run.
#   xvfb_setup <scenario>   fresh HOME, XDG_*, SOLVANTA_PLATFORM_ROOT,
#                           SOLVANTA_HOME, demo folder and free port under
#                           <build>/xvfb/<scenario>/, the runtime folder
#                           under ${TMPDIR:-/tmp} (removed at the end)
#   xvfb_start [args]       once the X server answers, starts the program
#                           (xcb): through scripts/run, or
#                           with XVFB_BUILD set (a test), through
#                           scripts/start-demo on that build
#   xvfb_wait_window        waits until the window "Solvanta" is shown
#   xvfb_wait_log <text>    waits until the program's log has the text
#   xvfb_click <x> <y>      clicks at window coordinates
#   xvfb_capture <name>     captures the screen into the scenario's folder
#                           (and SOLVANTA_SCREENSHOT_DIR when set)
#   xvfb_other_windows      the program's shown windows besides the main one
#   box_window, box_click   a box of the program (a window centred on the
#                           main one), clicks at its coordinates
#   xvfb_quit               sends 3026 and waits for the program's end
set -euo pipefail
XVFB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
XVFB_WAIT=${XVFB_WAIT:-60}

xvfb_setup() {
  local scenario=$1
  XVFB_DIR=${XVFB_BUILD:-$XVFB_ROOT/build}/xvfb/$scenario
  rm -rf "$XVFB_DIR"
  mkdir -p "$XVFB_DIR"/{home,config,data,cache,platform,program,demo}
  # The window's message socket lies in the runtime folder, and a socket
  # address holds 107 bytes: a short temporary folder (private, as mktemp
  # makes it), whatever the depth of the build folder.
  xvfb_remove_runtime
  XVFB_RUNTIME=$(mktemp -d "${TMPDIR:-/tmp}/solvanta-xvfb.XXXXXX")
  export HOME=$XVFB_DIR/home XDG_CONFIG_HOME=$XVFB_DIR/config XDG_DATA_HOME=$XVFB_DIR/data
  export XDG_CACHE_HOME=$XVFB_DIR/cache XDG_RUNTIME_DIR=$XVFB_RUNTIME
  export SOLVANTA_PLATFORM_ROOT=$XVFB_DIR/platform SOLVANTA_HOME=$XVFB_DIR/program
  export SOLVANTA_DEMO_DIR=$XVFB_DIR/demo
  SOLVANTA_DEMO_PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  export SOLVANTA_DEMO_PORT
}

# The runtime folder of the last xvfb_setup; a script that sets its own EXIT
# trap calls this from it.
xvfb_remove_runtime() {
  [ -z "${XVFB_RUNTIME:-}" ] || rm -rf "$XVFB_RUNTIME"
  XVFB_RUNTIME=
}
trap xvfb_remove_runtime EXIT

xvfb_server_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# The X server's own messages, when the test gives them a file.
xvfb_server_messages() {
  [ -z "${XVFB_SERVER_LOG:-}" ] || { echo "xvfb: the X server's messages:" >&2; tail -20 "$XVFB_SERVER_LOG" >&2; }
}

# The X server answers before the program starts: a server that does not is
# reported as such, with its own messages, not as a failed program.
xvfb_start() {
  unset XVFB_PID
  xvfb_until xvfb_server_answers || { echo "xvfb: the X server $DISPLAY does not answer" >&2; xvfb_server_messages; return 1; }
  if [ -n "${XVFB_BUILD:-}" ]; then
    QT_QPA_PLATFORM=xcb "$XVFB_ROOT/scripts/start-demo" "$XVFB_BUILD" "$SOLVANTA_DEMO_DIR" "$@" >"$XVFB_DIR/run.out" 2>&1 &
  else
    QT_QPA_PLATFORM=xcb "$XVFB_ROOT/scripts/run" "$@" >"$XVFB_DIR/run.out" 2>&1 &
  fi
  XVFB_PID=$!
}

# Runs the command until it succeeds; fails when the program, once started,
# ends first or the time runs out.
xvfb_until() {
  local deadline=$((SECONDS + XVFB_WAIT))
  until "$@"; do
    if [ -n "${XVFB_PID:-}" ] && ! kill -0 "$XVFB_PID" 2>/dev/null; then
      echo "xvfb: the program ended early" >&2
      tail -20 "$XVFB_DIR/run.out" >&2
      xvfb_server_messages
      return 1
    fi
    [ $SECONDS -lt $deadline ] || { echo "xvfb: timed out waiting for: $*" >&2; return 1; }
    sleep 0.2
  done
}

xvfb_window() { xdotool search --onlyvisible --name '^Solvanta$' 2>/dev/null | head -n 1; }

xvfb_has_window() { [ -n "$(xvfb_window)" ]; }

xvfb_wait_window() {
  xvfb_until xvfb_has_window
  XVFB_WINDOW=$(xvfb_window)
}

xvfb_log() { cat "$SOLVANTA_HOME"/Log/*.log 2>/dev/null || true; }

# grep reads the files itself: a writer piped into grep -q could be cut short
# once the text is found, and the pipe would then fail.
xvfb_log_has() { grep -qaF -- "$1" "$SOLVANTA_HOME"/Log/*.log 2>/dev/null; }

xvfb_wait_log() {
  xvfb_until xvfb_log_has "$1"
}

xvfb_click() {
  xdotool mousemove --window "$XVFB_WINDOW" "$1" "$2" click 1
}

xvfb_capture() {
  import -window root "$XVFB_DIR/$1.png"
  echo "$XVFB_DIR/$1.png"
  local size
  size=$(identify -format '%w %h' "$XVFB_DIR/$1.png")
  [ "$size" = "$(xdotool getdisplaygeometry)" ] ||
    { echo "xvfb_capture: $1.png is $size, not the screen's size" >&2; return 1; }
  if [ -n "${SOLVANTA_SCREENSHOT_DIR:-}" ]; then
    mkdir -p "$SOLVANTA_SCREENSHOT_DIR"
    cp "$XVFB_DIR/$1.png" "$SOLVANTA_SCREENSHOT_DIR/xvfb-$1.png"
  fi
}

# The program's shown windows besides the main one: boxes, open lists.
xvfb_other_windows() {
  local w program
  program=$(pgrep -P "$XVFB_PID" -x Solvanta) || return 0
  for w in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null); do
    [ "$w" = "$XVFB_WINDOW" ] || echo "$w"
  done
}

# A box of the program's look: a window of its own, centred on the main one.
box_window() {
  local w X Y WIDTH HEIGHT SCREEN main_x main_y
  eval "$(xdotool getwindowgeometry --shell "$XVFB_WINDOW")"
  main_x=$((2 * X + WIDTH))
  main_y=$((2 * Y + HEIGHT))
  for w in $(xvfb_other_windows); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ $((2 * X + WIDTH - main_x)) -ge -2 ] && [ $((2 * X + WIDTH - main_x)) -le 2 ] &&
      [ $((2 * Y + HEIGHT - main_y)) -ge -2 ] && [ $((2 * Y + HEIGHT - main_y)) -le 2 ]; then
      echo "$w"
      return
    fi
  done
}
box_shown() { [ -n "$(box_window)" ]; }
box_gone() { [ -z "$(box_window)" ]; }
# Clicks at coordinates of the box.
box_click() { xdotool mousemove --window "$(box_window)" "$1" "$2" click 1; }

# The quit message: 3026 as four big-endian bytes on the window's socket.
xvfb_quit() {
  local socket
  socket=$(ls "$XDG_RUNTIME_DIR"/solvanta/window-*.sock | head -n 1)
  python3 -c 'import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.sendall((3026).to_bytes(4, "big"))
s.close()' "$socket"
  local status=0
  wait "$XVFB_PID" || status=$?
  return $status
}

# Waits for the window and for the tree with the mail clients that the service
# allows (it is built at the start without them, as the fresh settings have
# none, then again once the service's allowed_mailers arrive), then opens
# "SAUVEGARDE" (the tab bar (196, 47) plus the tab's place (53, 12) and half
# its height) and captures it as $1.
xvfb_open_save_page_with_mailers() {
  XVFB_WAIT=300 xvfb_wait_window
  xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
  populated_twice() { [ "$(xvfb_log | grep -acF "C_RJBackTree::populate() > Init Selection Add Drives OK")" -ge 2 ]; }
  XVFB_WAIT=300 xvfb_until populated_twice
  xvfb_click 249 69
  xvfb_wait_log "C_RJStateManager::SetState(2, 1)"
  sleep 1
  xvfb_capture "$1"
}

# Clicks "Enregistrer" (the menu (12, 7), the action pane (0, 212), the button
# (22, 106, 120 x 21)) and waits until the selection file holds the line $1;
# then "ACCUEIL" in the tab bar and "Lancer une sauvegarde" (the home menu
# (12, 7) plus the box (0, 200) plus the button (45, 80, 150 x 21)), and waits
# for the backup's end. $2 names the script in its messages.
xvfb_save_selection_and_back_up() {
  xvfb_click 94 415
  xvfb_wait_log "C_Behavior_Save::SaveClik()"
  # The click's log line comes before the selection is written.
  selection_holds() { grep -aqF -- "$1" "$XDG_DATA_HOME/Solvanta/dossiers.txt"; }
  xvfb_until selection_holds "$1" ||
    { echo "$2: the selection does not hold the folder" >&2; exit 1; }
  echo "$2: the folder is selected"
  xvfb_click 56 69
  xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
  xvfb_click 132 377
  xvfb_wait_log "C_RJStateManager::SetState(12, 1)"
  XVFB_WAIT=600 xvfb_wait_log "C_RJStateManager::SetState(12, 0)"
}
