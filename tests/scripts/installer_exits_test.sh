# The real installer, clicked as a person would, in a home folder whose name
# holds "&" and "@": the path menu lists and browses that folder; a run that
# fails shows its failure text without drawing over the footer or the
# buttons; and the private temporary folder is gone after "Cancel" and after
# Escape, the process ending with status 0 each time.
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash installer_exits_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
INSTALLER=$1
SRC=$3
WORK=$(mktemp -d)
HOME_DIR="$WORK/R&D@lab"
ARDUINO=$HOME_DIR/Downloads/arduino-1.6.7
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"
. "$(dirname "$0")/checks.sh"

make_sample_home "$HOME_DIR" "$SRC" || exit 1
# The installer's own temporary folder, apart from the suite's.
export TMPDIR=$WORK/tmp
mkdir -p "$TMPDIR"
# A folder where a tool must be written: that entry fails, even for root.
mkdir -p "$ARDUINO/hardware/tools/pellix.exe"

temp_folders() {
  find "$TMPDIR" -mindepth 1 -maxdepth 1 -name 'pellixkit-*' | wc -l
}

# Starts the installer and clicks on to the driver page, which writes the
# driver package to the temporary folder.
start_to_driver_page() {
  start_installer "$HOME_DIR" "$INSTALLER" || {
    fail "no window titled \"$TITLE\""
    return 1
  }
  wait_usable next && click next && wait_usable skip || {
    fail "the driver page never offered \"Skip Driver Install\""
    return 1
  }
  [ "$(temp_folders)" = 1 ] || fail "no private temporary folder while the installer runs"
}

# The visible windows without a name: a pop-up menu is one of them.
unnamed_windows() {
  xdotool search --onlyvisible --name '^$' 2>/dev/null | wc -l
}

# Picks the path menu item `$1` steps below (Down) or above (Up) the chosen
# one, once the menu is open.
choose_path_item() {
  local before _
  before=$(unnamed_windows)
  click path_menu || return 1
  for _ in $(seq 100); do
    [ "$(unnamed_windows)" -gt "$before" ] && break
    sleep 0.1
  done
  xdotool key "$1" Return
}

# The region between the failure text's place and the buttons, with the footer rule.
footer_region() {
  local x y w h top
  read -r x y w h < <(layout_rect COPY_FILE_BOX)
  top=$((y + h + 1))
  read -r x y w h < <(layout_rect BACK_BUTTON)
  import -window "$WINDOW" -crop "${WINDOW_W}x$((y - top))+0+$top" "$1" 2>/dev/null
}

# Cancel after a failed run.
if start_to_driver_page; then
  click skip
  wait_usable next || fail "\"Next\" is not usable for the Arduino in \"$HOME_DIR\""
  choose_path_item Down # .../R&D@lab/Downloads/, which holds no Arduino
  wait_unusable next || fail "choosing the Downloads folder in the path menu kept \"Next\""
  choose_path_item Up # .../R&D@lab/Downloads/arduino-1.6.7/ again
  wait_usable next || fail "choosing the Arduino folder in the path menu did not test it"
  click next
  wait_usable next && click next
  wait_usable install || fail "\"Install\" never became usable"
  footer_region "$WORK/before.png"
  click install
  wait_usable cancel 20 || fail "\"Cancel\" never became usable after the failure"
  # A full repaint, as after the window was covered.
  xdotool windowunmap --sync "$WINDOW" windowmap --sync "$WINDOW"
  # The repaint comes when the installer gets to it: looked at until it
  # matches, for up to 10 s.
  for _ in $(seq 100); do
    footer_region "$WORK/after.png"
    differing=$(compare -metric AE "$WORK/before.png" "$WORK/after.png" null: 2>&1)
    [ "$differing" = 0 ] && break
    sleep 0.1
  done
  [ "$differing" = 0 ] || fail "the failure text changed $differing pixels around the footer rule"
  for button in back install; do
    button_usable "$button" && fail "\"$button\" shows a black label after the failure"
  done
  click cancel
  wait_exit 10 || fail "the installer did not end after \"Cancel\""
  [ "${EXIT_STATUS:-1}" = 0 ] || fail "exit status ${EXIT_STATUS:-none} after \"Cancel\", want 0"
  INSTALLER_PID=
  [ "$(temp_folders)" = 0 ] || fail "the temporary folder is left after \"Cancel\""
fi

# Escape on the driver page.
if start_to_driver_page; then
  xdotool windowfocus --sync "$WINDOW" key Escape
  wait_exit 10 || fail "the installer did not end after Escape"
  [ "${EXIT_STATUS:-1}" = 0 ] || fail "exit status ${EXIT_STATUS:-none} after Escape, want 0"
  INSTALLER_PID=
  [ "$(temp_folders)" = 0 ] || fail "the temporary folder is left after Escape"
fi

finish installer exit
