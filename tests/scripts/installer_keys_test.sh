# The real installer driven with the keys alone, by a user named José (his
# home holds an "é"): Enter walks every page to "Finished", installing the
# driver into a simulated Windows and the demo payload into the proposed
# folder, and Enter on "Done" ends it; Escape on a middle page cancels as
# "Cancel" does, with nothing installed; Escape and a close request while
# the install run works leave the run to finish, marker and all; Tab,
# Shift+Tab, Space and the arrows alone choose the folder again and tick a
# library off, with the focus seen moving on every page (screenshots in
# BUILD_DIR/keyboard-walk).
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash installer_keys_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
INSTALLER=$1
GENERATOR=$2
SRC=$3
TREE=$SRC/payload/demo
WORK=$(mktemp -d)
HOME_DIR=$WORK/José
ARDUINO=$HOME_DIR/Downloads/arduino-1.6.7
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill -CONT "$INSTALLER_PID" 2>/dev/null &&
      kill "$INSTALLER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/demo_install_checks.sh"
. "$(dirname "$0")/keys_checks.sh"

# A simulated Windows without the driver, and the installer's own temporary folder.
mkdir -p "$WORK/windows/inf" "$WORK/tmp"
export PELLIXKIT_SIMULATED_WINDOWS=$WORK/windows TMPDIR=$WORK/tmp

# fresh_sample [OPTION]: a fresh sample made with the sample tool's option,
# and what an earlier Pellixkit left; lib/ kept as it was.
fresh_sample() {
  rm -rf "$HOME_DIR" "$WORK/lib-before"
  make_sample_home "$HOME_DIR" "$SRC" "$@" || exit 1
  plant_obsolete "$ARDUINO" 1.6.7
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
}

start() {
  start_installer "$HOME_DIR" "$INSTALLER" || {
    fail "no window titled \"$TITLE\""
    exit 1
  }
}

check_escape_on_folder_page

# Enter from the welcome page to "Done".
start
walk_with_keys 4 || fail "could not reach the copy page with Enter"
finish_with_keys "$ARDUINO/lib/pellixkit.txt" || fail "Enter did not install and end the wizard"
ls "$WORK/windows/inf" | grep -q . || fail "Enter on the driver page installed no driver"
check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"

check_close_during_run

SHOTS=$4/keyboard-walk check_keyboard_only_walk

check_windows_keys

finish installer keys
