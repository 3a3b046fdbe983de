# Under Wine, as a user named José, the installer driven with the keys
# alone: Enter walks every page, the folder search proposing
# C:\users\José\Downloads\arduino-1.6.7, installs the driver from the
# temporary folder in his profile and the demo payload as the Linux
# end-to-end test expects, and Enter on "Done" ends it; Escape on a middle
# page cancels with nothing installed; Escape and a close request while the
# install run works leave the run to finish; Tab, Shift+Tab, Space and the
# arrows alone choose the folder again and tick a library off, with the
# focus seen moving on every page (screenshots in BUILD_DIR/wine/keyboard-walk).
# Runs in the X display of the test suite (DISPLAY), in the prefix of José.
# Programs (harness.sh): INSTALLER, the demo installer.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --prefix=jose --user=José --gui "$@"
. "$SCRIPTS/keys_checks.sh"
ARDUINO=$PROFILE/Downloads/arduino-1.6.7
DRIVER_COPY=$PREFIX/drive_c/windows/inf/cdcacm.inf

# fresh_sample [OPTION]: a new sample made with the sample tool's option.
fresh_sample() {
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$@" "$TREE" 1.6.7 "$ARDUINO" >/dev/null || {
    fail "make_sample_arduino failed"
    exit 1
  }
  plant_obsolete "$ARDUINO" 1.6.7
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
}

start() {
  start_installer "$HOME" "${WINE[@]}" "$INSTALLER" || {
    fail "no window titled \"$TITLE\""
    exit 1
  }
}

check_escape_on_folder_page

# Enter from the welcome page to "Done", the driver installed anew.
rm -f "$DRIVER_COPY"
start
walk_with_keys 4 || fail "could not reach the copy page with Enter"
finish_with_keys "$ARDUINO/lib/pellixkit.txt" || fail "Enter did not install and end the wizard"
cmp -s "$DRIVER_COPY" "$TREE/cdcacm.inf" || fail "the driver was not installed"
# The package was written in a private folder below José's temporary
# folder (wine_unicode_names_test reads its path from the log) and removed.
[ -z "$(find "$PROFILE" -name cdcacm.inf)" ] || fail "the driver package was left in José's profile"
check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"

# Windows takes a posted close before waiting input (installer_gui.sh).
CLOSE_AFTER_START=1 check_close_during_run

# Tab, Shift+Tab, Space and the arrows; the driver is installed already.
SHOTS=$BUILD/wine/keyboard-walk check_keyboard_only_walk
check_windows_keys
rm -rf "$ARDUINO"

finish Wine installer keys
