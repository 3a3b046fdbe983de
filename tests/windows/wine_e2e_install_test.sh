# End to end under Wine: the Windows installer around the demo payload, in
# the test run's Wine prefix with a sample Arduino at
# C:\Program Files (x86)\Arduino, clicked through every page as a person
# would. The folder search must propose that folder, and the install must
# leave what the Linux end-to-end test expects. The driver page is passed with
# whatever Wine answers: the driver installed, or its error shown and skipped.
# Done once with a sample 1.6.7 and once with a sample 1.0.6.
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash wine_e2e_install_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
INSTALLER=$1
GENERATOR=$2
SRC=$3
BUILD=$4
TREE=$SRC/payload/demo
PREFIX=$BUILD/wine/prefix
WORK=$(mktemp -d "$BUILD/wine-e2e.XXXXXX")
SCRIPTS=$SRC/tests/scripts
WINE=(bash "$SRC/tests/windows/wine.sh" "$PREFIX")
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null
      WINEPREFIX=$PREFIX /usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$WORK"' EXIT
. "$SCRIPTS/installer_gui.sh"
. "$SCRIPTS/checks.sh"
. "$SCRIPTS/demo_install_checks.sh"

# The prefix is made on first use; make it before anything is put into it.
"${WINE[@]}" cmd /c exit >/dev/null 2>&1 || {
  echo "FAIL: no Wine prefix"
  exit 1
}
ARDUINO="$PREFIX/drive_c/Program Files (x86)/Arduino"

# Wine starts slower than the Linux program.
START_SECONDS=60

install_into_sample() {
  local release=$1
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" "$release" "$ARDUINO" || {
    fail "make_sample_arduino $release failed"
    return
  }
  plant_obsolete "$ARDUINO" "$release"
  cp -a "$ARDUINO/lib" "$WORK/lib-before"

  start_installer "$HOME" "${WINE[@]}" "$INSTALLER" || {
    fail "$release: no window titled \"$TITLE\""
    return
  }
  wait_usable next 60 || fail "$release: \"Next\" on the welcome page never became usable"
  click next
  # The driver page: install when offered; when Wine refuses, skip.
  wait_usable skip 60 || fail "$release: the driver page offers no \"Skip Driver Install\""
  click next
  sleep 2
  if button_usable skip; then
    echo "$release: the driver installation failed under Wine; skipping it"
    click skip
  fi
  for step in next next; do
    wait_usable "$step" 20 || fail "$release: \"$step\" never became usable"
    click "$step"
  done
  wait_usable install 20 || fail "$release: \"Install\" never became usable"
  install_and_close "$ARDUINO/lib/pellixkit.txt" ||
    fail "$release: the wizard did not end its install as it should"
  check_demo_install "$ARDUINO" "$release" "$WORK/lib-before" "$GENERATOR"
}

install_into_sample 1.6.7
install_into_sample 1.0.6
rm -rf "$ARDUINO"
finish Wine end-to-end install
