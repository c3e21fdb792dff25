#!/usr/bin/env bash
# Thunderbird in the demo on a virtual X screen: the real program, started by
# scripts/run in fresh folders whose home holds a small Thunderbird profile
# (mailgen.py thunderbird --dotted), shows "ThunderBird" under "Messagerie" on
# the "SAUVEGARDE" page (the demo account allows Thunderbird's code 8). Its
# folders "Factures.2024" (a dot in its name) and "Inbox" (with its subfolder)
# are ticked, kept with "Enregistrer" and backed up from "Lancer une
# sauvegarde"; the mailboxes are then lost, and restored to their place from
# the "RESTAURATION" page: Python's mailbox module reads back the messages
# that Thunderbird had not deleted, byte for byte. A second start in a home without
# a profile shows no Thunderbird row and logs no error but the new account's
# journals line. 3026 ends each run with 0.
#   xvfb-run -a -s "-screen 0 1280x1024x24" tests/gui/xvfb/thunderbird.sh
# (ctest ProgramThunderbird.Xvfb runs it on the test build through scripts/start-demo)
source "$(dirname "$0")/common.sh"
xvfb_setup thunderbird
python3 "$XVFB_ROOT/tests/fixtures/mail/mailgen.py" thunderbird --dotted --out "$HOME/.thunderbird" >/dev/null
folders="$HOME/.thunderbird/Profiles/abc.default/Mail/Local Folders"
inbox="$folders/Inbox" invoices="$folders/Factures.2024"
cp "$inbox" "$XVFB_DIR/Inbox.before"
cp "$invoices" "$XVFB_DIR/Factures.2024.before"
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\001' >"$data/dossiers.txt"

xvfb_start
xvfb_open_save_page_with_mailers thunderbird-save-page
# The expanders of "ThunderBird" and "Local Folders", at the rows' places in
# the captures; the GUI thread lists the folders before it takes the next click.
xvfb_click 313 146
xvfb_click 333 164
# The boxes of "Factures.2024" and "Inbox", the first two folders.
xvfb_click 372 182
xvfb_click 372 200
checked_twice() { [ "$(xvfb_log | grep -acF "C_Behavior_Save::onChecked()")" -ge 2 ]; }
xvfb_until checked_twice
sleep 1
xvfb_capture thunderbird-ticked
xvfb_save_selection_and_back_up "1|8|Local Folders/Inbox/" thunderbird
grep -aqF "1|8|Local Folders/Factures.2024/" "$XDG_DATA_HOME/Solvanta/dossiers.txt" ||
  { echo "thunderbird: the selection does not hold Factures.2024" >&2; exit 1; }
echo "thunderbird: the backup ended"

# The mailboxes are lost; "DONNEES" (304, 12, 83 x 21) in the tab bar, then
# "RESTAURATION": the data menu (12, 7) plus the button (22, 13, 180 x 23).
cp -r "$inbox.sbd" "$XVFB_DIR/Inbox.sbd.before"
rm -r "$inbox" "$inbox.sbd" "$invoices" "$invoices.sbd"
xvfb_click 345 69
xvfb_wait_log "C_RJStateManager::SetState(7, 1)"
xvfb_click 124 111
XVFB_WAIT=300 xvfb_wait_log "C_RJStateManager::SetState(6, 1)"
sleep 1
xvfb_capture thunderbird-restore-page
# "Emplacement d'origine" in the options, then the box of the "Thunderbird" row.
xvfb_click 28 264
xvfb_click 313 152
sleep 1
xvfb_capture thunderbird-restore-ticked
# "Restaurer": the menu (12, 7) below the options pane.
xvfb_click 127 504
xvfb_wait_log "C_Behavior_Restore::RestoreButtonClick()"
XVFB_WAIT=300 xvfb_wait_log "C_RJStateManager::SetState(10, 0)"
sleep 1
xvfb_capture thunderbird-restore-end
# Python's mailbox module: the messages Thunderbird had not deleted (status
# 0001) are back in each mailbox, byte for byte; each stored message ends
# with its blank line, so the restore adds no line of its own between them.
python3 - "$XVFB_DIR" "$inbox" "$invoices" <<'PY'
import mailbox, sys
folder, inbox, invoices = sys.argv[1:]
for before, after in ((folder + "/Inbox.before", inbox), (folder + "/Inbox.sbd.before/Archives", inbox + ".sbd/Archives"),
                      (folder + "/Factures.2024.before", invoices)):
    old = mailbox.mbox(before, create=False)
    new = mailbox.mbox(after, create=False)
    kept = sorted(old.get_bytes(k) for k in old.keys() if old[k]["X-Mozilla-Status"] == "0001")
    got = sorted(new.get_bytes(k) for k in new.keys())
    if not kept or len(got) != len(kept):
        sys.exit(f"thunderbird: {after} holds {len(got)} messages for {len(kept)}")
    if got != kept:
        sys.exit(f"thunderbird: the messages of {after} are not those backed up")
    print(f"thunderbird: {after.split('/Mail/')[1]}: {len(got)} messages back")
PY
xvfb_quit
echo "thunderbird: the program ended with 0"

# A home without a Thunderbird profile: no Thunderbird row (the tree does not
# list Thunderbird's folders), no error line but the journals' one of a new
# account. The "Messagerie" row stays, empty: the account allows a mail client.
xvfb_setup thunderbird-none
data=$XDG_DATA_HOME/Solvanta
mkdir -p "$data"
printf 'RJ\001\001' >"$data/dossiers.txt"
xvfb_start
xvfb_open_save_page_with_mailers thunderbird-none-save-page
xvfb_quit
if xvfb_log | grep -aqF "C_RJThunderbird::"; then
  echo "thunderbird: the program looked for Thunderbird without a profile" >&2
  exit 1
fi
# The log is UTF-8: the bytes are compared as they stand.
errors=$(xvfb_log | LC_ALL=C grep -a -- "-Error-" |
  LC_ALL=C grep -avF "C_RJBackNet::get_log() > Erreur du désarchivage des journaux" || true)
[ -z "$errors" ] || { echo "thunderbird: error lines without a profile: $errors" >&2; exit 1; }
echo "thunderbird: no Thunderbird and no error line without a profile"
