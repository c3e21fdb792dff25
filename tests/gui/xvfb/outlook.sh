#!/usr/bin/env bash
# Outlook in the demo on a virtual X screen: the real program, started by
# scripts/run with SOLVANTA_DEMO_OUTLOOK=1 in fresh folders (the stand-in's
# small store, the registry key and the account's allowed_mailers "78"), shows
# the Outlook root on the "SAUVEGARDE" page; opened, it lists the store's
# folders. One folder is ticked, the selection kept with "Enregistrer" and
# backed up from "Lancer une sauvegarde"; the stand-in's stored items rebuild
# to that folder's messages byte for byte, and 3026 ends the program with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/outlook.sh
# (ctest ProgramOutlook.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup outlook
export SOLVANTA_DEMO_OUTLOOK=1
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\001' >"$data/dossiers.txt"

xvfb_start
xvfb_open_save_page_with_mailers outlook-save-page
# The Outlook root's expander, then the one of the store "Dossiers
# personnels", at the rows' places in the captures. The GUI thread lists the
# folders before it takes the next click, so each row is in place for it.
xvfb_click 313 146
xvfb_click 333 182
# The box of "Éléments envoyés".
xvfb_click 372 218
xvfb_wait_log "C_Behavior_Save::onChecked()"
sleep 1
xvfb_capture outlook-ticked
xvfb_save_selection_and_back_up "1|7|Dossiers personnels/Éléments envoyés/" outlook
xvfb_capture outlook-backup-end

# The stored messages rebuilt by outside tools are the folder's, byte for byte.
account=$SOLVANTA_DEMO_DIR/accounts/DEMO0001/
python3 "$XVFB_ROOT/tests/core/backup_rebuild.py" "$account" demo-cle demo-cle "$XVFB_DIR/rebuilt/" >/dev/null
python3 - "$SOLVANTA_PLATFORM_ROOT/outlook.json" "$XVFB_DIR/rebuilt/mail" <<'PY'
import filecmp, json, os, sys
manifest = json.load(open(sys.argv[1], encoding="utf-8"))
wanted = [m["path"] for m in manifest["messages"]
          if m["folderPath"] == "Dossiers personnels/Éléments envoyés" and m["class"] == 43]
stored = [os.path.join(d, f) for d, _, files in os.walk(sys.argv[2]) for f in files]
if not wanted or len(stored) != len(wanted):
    sys.exit("outlook: %d items stored for %d messages" % (len(stored), len(wanted)))
for path in wanted:
    if not any(filecmp.cmp(path, s, shallow=False) for s in stored):
        sys.exit("outlook: %s is not stored" % path)
PY
echo "outlook: the folder's messages are stored"
xvfb_quit
echo "outlook: the program ended with 0"
