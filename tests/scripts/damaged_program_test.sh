# A copy of either program with one byte of its packed payload changed (at
# its start, in the start-up frame, in the middle and at its last byte):
# pellixkit-install ends with status 10 and the wizard shows the message
# before any page and ends with status 2, each saying the program is damaged
# and must be downloaded again, and the Arduino folder is exactly as before.
# The undamaged programs install (the other script tests show how well).
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash damaged_program_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
INSTALLER=$1
SRC=$3
BUILD=$4
CLI=$5
WORK=$(mktemp -d)
HOME_DIR=$WORK/home
ARDUINO=$HOME_DIR/Downloads/arduino-1.6.7
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"
. "$(dirname "$0")/checks.sh"

PACKED=$BUILD/installer_payload/payload_content.zst
make_sample_home "$HOME_DIR" "$SRC" || exit 1
export TMPDIR=$WORK/tmp
mkdir -p "$TMPDIR"

# Every name, kind, size and content in the Arduino folder, the rest of
# Downloads and Documents (FLTK keeps its own preferences in ~/.config).
snapshot() {
  (cd "$HOME_DIR" && find Downloads Documents -printf '%p %y %s\n' | sort &&
    find Downloads Documents -type f -print0 | sort -z | xargs -0 cksum)
}
snapshot >"$WORK/before"

# The start-up frame ends where the install frame begins: a fraction inside it.
start_size=$(grep -o 'packing = {[^,]*, [0-9]*' "$BUILD/installer_payload/payload_table.cc" |
  grep -o '[0-9]*$')
size=$(stat -c %s "$PACKED")
start_fraction=$(awk -v s="$start_size" -v n="$size" 'BEGIN { printf "%.6f", s / 2 / n }')
MESSAGE="Download the installer again."

for fraction in 0 "$start_fraction" 0.5 1; do
  python3 "$SRC/tests/scripts/damage_payload.py" "$CLI" "$PACKED" "$WORK/cli" "$fraction" \
    >/dev/null || fail "cannot damage $CLI at $fraction"
  python3 "$SRC/tests/scripts/damage_payload.py" "$INSTALLER" "$PACKED" "$WORK/wizard" \
    "$fraction" >/dev/null || fail "cannot damage $INSTALLER at $fraction"

  HOME=$HOME_DIR "$WORK/cli" --dir="$ARDUINO" --no-driver >"$WORK/out" 2>"$WORK/err"
  status=$?
  [ "$status" = 10 ] || fail "pellixkit-install damaged at $fraction: status $status, want 10"
  grep -qF "damaged" "$WORK/err" && grep -qF "$MESSAGE" "$WORK/err" ||
    fail "pellixkit-install damaged at $fraction says: $(cat "$WORK/err")"

  if start_installer "$HOME_DIR" "$WORK/wizard" 2>"$WORK/err"; then
    geometry=$(xdotool getwindowgeometry "$WINDOW" | grep -o '[0-9]*x[0-9]*$')
    [ "$geometry" != 500x360 ] || fail "the wizard damaged at $fraction shows its pages"
    press Return
    if ! wait_exit; then
      fail "the wizard damaged at $fraction did not end after its message"
      kill "$INSTALLER_PID"
      wait "$INSTALLER_PID"
    fi
    [ "${EXIT_STATUS:-}" = 2 ] || fail "the wizard damaged at $fraction: status ${EXIT_STATUS:-none}, want 2"
    grep -qF "$MESSAGE" "$WORK/err" || fail "the wizard damaged at $fraction says: $(cat "$WORK/err")"
  else
    fail "the wizard damaged at $fraction shows no message window"
  fi
  INSTALLER_PID=
  snapshot >"$WORK/after"
  cmp -s "$WORK/before" "$WORK/after" || fail "damaged at $fraction, the home changed:
$(diff "$WORK/before" "$WORK/after" | head)"
done

# The programs as built install, so the copies failed for their damage alone.
HOME=$HOME_DIR "$CLI" --dir="$ARDUINO" --no-driver >/dev/null 2>"$WORK/err" ||
  fail "the undamaged pellixkit-install failed: $(cat "$WORK/err")"
[ -f "$ARDUINO/lib/pellixkit.txt" ] || fail "the undamaged pellixkit-install wrote no marker"

finish damaged program
