# Under Wine: copies of the wizard and of pellixkit-install.exe with one byte
# of their packed payload changed (at its start, in the middle, at its last
# byte) refuse before anything is written: pellixkit-install.exe ends with
# status 10 and says the program is damaged and must be downloaded again;
# the wizard shows that message in a window of its own, not its pages, and
# ends with status 2 once it is closed. The sample Arduino stays exactly as
# it was. Runs in the X display of the test suite (DISPLAY).
# Usage: bash wine_damaged_program_test.sh ARCH WIZARD WIZARD_PACKED CLI CLI_PACKED SOURCE_DIR BUILD_DIR
#   ARCH: x64 or x86, the Wine of tests/windows/wine.sh; *_PACKED: the
#   payload_content.zst each program was built around
set -u
ARCH=$1
WIZARD=$2
WIZARD_PACKED=$3
CLI=$4
CLI_PACKED=$5
SRC=$6
BUILD=$7
PREFIX=$BUILD/wine/prefix
SCRIPTS=$SRC/tests/scripts
WINE=(bash "$SRC/tests/windows/wine.sh" "$ARCH" "$PREFIX")
[ "$ARCH" = x64 ] || bash "$SRC/scripts/wine32.sh" check || exit 77
WORK=$(mktemp -d "$BUILD/wine-damaged.XXXXXX")
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null
      "${WINE[@]}" wineserver -k 2>/dev/null; rm -rf "$WORK" "$ARDUINO"' EXIT
. "$SCRIPTS/installer_gui.sh"
. "$SCRIPTS/checks.sh"

"${WINE[@]}" cmd /c exit >/dev/null 2>&1 || {
  echo "FAIL: no Wine prefix"
  exit 1
}
ARDUINO="$PREFIX/drive_c/Pellixkit Damaged Arduino"
WINDOWS_DIR='C:\Pellixkit Damaged Arduino'
python3 "$SRC/tools/make_sample_arduino.py" "$SRC/payload/demo" 1.6.7 "$ARDUINO" >/dev/null ||
  fail "make_sample_arduino 1.6.7 failed"
START_SECONDS=60
RESTART_SERVER=("${WINE[@]}" wineserver -k)
MESSAGE="Download the installer again."

snapshot() {
  (cd "$ARDUINO" && find . -printf '%p %y %s\n' | sort &&
    find . -type f -print0 | sort -z | xargs -0 cksum)
}
snapshot >"$WORK/before"

for fraction in 0 0.5 1; do
  python3 "$SCRIPTS/damage_payload.py" "$CLI" "$CLI_PACKED" "$WORK/install.exe" "$fraction" \
    >/dev/null || fail "cannot damage $CLI at $fraction"
  python3 "$SCRIPTS/damage_payload.py" "$WIZARD" "$WIZARD_PACKED" "$WORK/installer.exe" \
    "$fraction" >/dev/null || fail "cannot damage $WIZARD at $fraction"

  "${WINE[@]}" "$WORK/install.exe" --dir="$WINDOWS_DIR" --no-driver >"$WORK/out" 2>&1
  status=$?
  [ "$status" = 10 ] || fail "pellixkit-install.exe damaged at $fraction: status $status, want 10"
  grep -qF "$MESSAGE" "$WORK/out" ||
    fail "pellixkit-install.exe damaged at $fraction says: $(tail -n 3 "$WORK/out")"

  if start_installer "$HOME" "${WINE[@]}" "$WORK/installer.exe"; then
    geometry=$(xdotool getwindowgeometry "$WINDOW" | grep -o '[0-9]*x[0-9]*$')
    [ "$geometry" != 500x360 ] || fail "the wizard damaged at $fraction shows its pages"
    press Return
    if ! wait_exit 60; then
      fail "the wizard damaged at $fraction did not end after its message"
      kill "$INSTALLER_PID"
      wait "$INSTALLER_PID"
    fi
    [ "${EXIT_STATUS:-}" = 2 ] || fail "the wizard damaged at $fraction: status ${EXIT_STATUS:-none}, want 2"
  else
    fail "the wizard damaged at $fraction shows no message window"
  fi
  INSTALLER_PID=
  snapshot >"$WORK/after"
  cmp -s "$WORK/before" "$WORK/after" || fail "damaged at $fraction, the Arduino folder changed"
done

finish "damaged program under Wine ($ARCH)"
