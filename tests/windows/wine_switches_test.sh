# Under Wine: the wizard with an administrator's switches. /VERYSILENT
# /DIR=C:\... installs into a sample Arduino with no window at any moment and
# exit status 0, leaving what the end-to-end test expects; into a folder
# with a newer Pellixkit it ends with 3 and changes nothing; /? prints the
# usage, as pellixkit-install.exe /? and -h do; pellixkit-install.exe takes
# /DIR= as --dir=.
# Runs in the X display of the test suite (DISPLAY).
# Programs (harness.sh): INSTALLER, the demo installer; CLI, pellixkit-install.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test "$@"
ARDUINO="$PREFIX/drive_c/Pellixkit Switches/Arduino"
CLEANUP=("$ARDUINO")
WINDOWS_DIR='C:\Pellixkit Switches\Arduino'

# silent_run WANT ARGS...: the wizard with ARGS ends with status WANT, and
# no window of its title is shown while it runs
silent_run() {
  local want=$1 got windows=0
  shift
  "${WINE[@]}" "$INSTALLER" "$@" >"$WORK/out" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    xdotool search --onlyvisible --name '^Pellixkit 1.27 Installer$' >/dev/null 2>&1 &&
      windows=$((windows + 1))
    sleep 0.05
  done
  wait "$pid"
  got=$?
  [ "$got" = "$want" ] || fail "$*: exit status $got, want $want: $(tail -n 3 "$WORK/out")"
  [ "$windows" = 0 ] || fail "$*: a window was shown"
}

for release in 1.6.7 1.0.6; do
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" "$release" "$ARDUINO" >/dev/null ||
    fail "make_sample_arduino $release failed"
  plant_obsolete "$ARDUINO" "$release"
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
  silent_run 0 /VERYSILENT /SUPPRESSMSGBOXES /NORESTART "/DIR=$WINDOWS_DIR" --no-driver
  check_demo_install "$ARDUINO" "$release" "$WORK/lib-before" "$GENERATOR"
done

# folder_state: every entry of the sample Arduino, and each file's sum
folder_state() { (cd "$ARDUINO" && find . -printf '%y %p\n' | sort && find . -type f -exec cksum {} + | sort); }
printf '1.28' >"$ARDUINO/lib/pellixkit.txt"
folder_state >"$WORK/before"
silent_run 3 /S "/D=$WINDOWS_DIR"
grep -q "holds a newer Pellixkit" "$WORK/out" || fail "status 3 does not say why"
folder_state | cmp -s - "$WORK/before" || fail "the refused folder changed"

for program in "$INSTALLER" "$CLI"; do
  expect_status 0 "${WINE[@]}" "$program" '/?'
  grep -q '/VERYSILENT, /S' "$WORK/out" || fail "$program /?: no usage: $(head -3 "$WORK/out")"
done
expect_status 0 "${WINE[@]}" "$CLI" -h
grep -q '/VERYSILENT, /S' "$WORK/out" || fail "pellixkit-install -h: no usage"
expect_status 1 "${WINE[@]}" "$CLI" /qn
grep -qF 'use /VERYSILENT instead' "$WORK/out" || fail "/qn: no advice"
rm -f "$ARDUINO/lib/pellixkit.txt"
expect_status 0 "${WINE[@]}" "$CLI" "/DIR=$WINDOWS_DIR" --no-driver
[ -e "$ARDUINO/lib/pellixkit.txt" ] || fail "pellixkit-install /DIR=: nothing installed"
finish Wine installer switches
