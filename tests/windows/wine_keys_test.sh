# Under Wine, as a user named José, the installer driven with the keys
# alone: Enter walks every page, the folder search proposing
# C:\users\José\Downloads\arduino-1.6.7, installs the driver from the
# temporary folder in his profile and the demo payload as the Linux
# end-to-end test expects, and Enter on "Done" ends it; Escape on a middle
# page cancels with nothing installed; Escape and a close request while the
# install run works leave the run to finish.
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash wine_keys_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
INSTALLER=$1
GENERATOR=$2
SRC=$3
BUILD=$4
TREE=$SRC/payload/demo
WORK=$(mktemp -d "$BUILD/wine-keys.XXXXXX")
INSTALLER_PID=
. "$SRC/tests/scripts/installer_gui.sh"
. "$SRC/tests/scripts/checks.sh"
. "$SRC/tests/scripts/demo_install_checks.sh"
. "$SRC/tests/windows/user_prefix.sh"
trap '[ -n "$INSTALLER_PID" ] && kill -CONT "$INSTALLER_PID" 2>/dev/null &&
      kill "$INSTALLER_PID" 2>/dev/null
      WINEPREFIX=$USER_PREFIX /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$WORK"' EXIT

make_user_prefix || exit 1
ARDUINO=$PROFILE/Downloads/arduino-1.6.7
DRIVER_COPY=$USER_PREFIX/drive_c/windows/inf/cdcacm.inf
# Wine starts slower than the Linux program.
START_SECONDS=60

fresh_sample() {
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null || {
    fail "make_sample_arduino failed"
    exit 1
  }
  plant_obsolete "$ARDUINO" 1.6.7
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
}

start() {
  start_installer "$HOME" "${USER_WINE[@]}" "$INSTALLER" || {
    fail "no window titled \"$TITLE\""
    exit 1
  }
}

# Escape on the folder page.
fresh_sample
start
walk_with_keys 2 || fail "could not reach the folder page with Enter"
press Escape
wait_exit 20 || fail "the installer did not end after Escape on the folder page"
[ "${EXIT_STATUS:-1}" = 0 ] || fail "exit status ${EXIT_STATUS:-none} after Escape, want 0"
INSTALLER_PID=
diff -r "$WORK/lib-before" "$ARDUINO/lib" >/dev/null || fail "Escape on the folder page changed lib/"

# Enter from the welcome page to "Done", the driver installed anew.
rm -f "$DRIVER_COPY"
start
walk_with_keys 4 || fail "could not reach the copy page with Enter"
package=$(find "$PROFILE" -name cdcacm.inf | head -n 1)
[ -n "$package" ] || fail "no driver package in José's profile"
finish_with_keys "$ARDUINO/lib/pellixkit.txt" || fail "Enter did not install and end the wizard"
cmp -s "$DRIVER_COPY" "$TREE/cdcacm.inf" || fail "the driver was not installed"
check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"

# Escape and a close request during the run, tried until they come before its end.
for attempt in 1 2 3; do
  fresh_sample
  start
  walk_with_keys 4 || fail "could not reach the copy page with Enter"
  close_during_run "$ARDUINO"
  result=$?
  [ "$result" = 1 ] || break
  echo "the run ended before the installer was frozen; again"
  press Return
  wait_exit 20
  INSTALLER_PID=
done
if [ "$result" = 0 ]; then
  done_with_keys || fail "after the close request: Enter on \"Done\" did not end it"
  check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
else
  fail "Escape and a close request during the run: not tested or failed (see above)"
fi
rm -rf "$ARDUINO"

finish Wine installer keys
