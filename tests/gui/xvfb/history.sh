#!/usr/bin/env bash
# The history page on a virtual X screen: the real program, started in fresh
# folders with journals of today and yesterday in its logs folder, is clicked
# on "HISTORIQUE"; the newest journal is shown, then the next one is clicked
# and shown; the screen is captured each time and 3026 ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/history.sh
# (ctest ProgramHistory.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup history

logs=$XDG_DATA_HOME/Solvanta/logs
mkdir -p "$logs"
journal() {
  local number=$1 when=$2 code=$3 result=$4
  {
    printf 'HEURE_DEBUT|%s\n' "$(date -d "$when" +%H:%M:%S)"
    printf '1|0|0|%s/Documents/rapport %s.odt\n' "$HOME" "$number"
    printf '2|0|0|%s/Documents/notes.txt\n' "$HOME"
    printf '1|1|8|Profil/Courrier entrant/Réunion %s\n' "$number"
    printf '7|0|0|%s/verrou.lck : accès refusé\n' "$HOME"
    printf 'HEURE_FIN|%s\nDUREE|00:07:41\nTAILLE|5242880\nDEBIT|11380\nNB_FICHIER|3\n' "$(date -d "$when" +%H:%M:%S)"
    printf 'CODE|%s\nRESULTAT|%s\n' "$code" "$result"
    date -d "$when" '+DATE|%d/%m/%y %H:%M'
  } >"$logs/jnl.$number.jnl"
}
journal 7 'yesterday 14:00' 23 JNL_BACKUP_OK
journal 8 'today 09:30' 30 JNL_RESTORE_OK
journal 9 'today 10:15' 20 JNL_BACKUP_ERRORS

xvfb_start
xvfb_wait_window
xvfb_wait_log "C_RJStateManager::SetState(0, 1)"
# The tab "HISTORIQUE": the tab bar (below the 47-pixel header) at (97, 12, 98 x 21).
xvfb_click 146 69
xvfb_wait_log "C_Behavior_TabBar::OnButtonClicked() : 1"
xvfb_wait_log "C_Behavior_History::DisplayLog()"
sleep 1
xvfb_capture history-newest
# The second journal row of today: the list at (18, 89) in the window, rows 14 pixels high.
shown=$(xvfb_log | grep -c "C_Behavior_History::DisplayLog()")
xvfb_click 90 122
xvfb_until sh -c "[ \$(cat \"$SOLVANTA_HOME\"/Log/*.log | grep -c 'C_Behavior_History::DisplayLog()') -gt $shown ]"
sleep 1
xvfb_capture history-chosen
xvfb_quit
echo "history: the program ended with 0"
