# Two installers, one folder, two real processes: while the engine's install
# holds a sample Arduino 1.6.7 (paused by its install watcher after its first
# file),
# the wizard's Install is refused with the reason shown and its buttons
# usable; once the first is done, the wizard's retry installs, and both leave
# valid jars holding every class.
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash two_installers_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
INSTALLER=$1
SRC=$3
TREE=$SRC/payload/demo
WORK=$(mktemp -d)
HOME_DIR=$WORK/home
ARDUINO=$HOME_DIR/Downloads/arduino-1.6.7
FIRST_FILE=$ARDUINO/hardware/tools/diskforge.exe
GO=$WORK/go
INSTALLER_PID=
FIRST=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null
      [ -n "$FIRST" ] && kill -9 "$FIRST" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"
. "$(dirname "$0")/checks.sh"

mkdir -p "$HOME_DIR/Documents"
python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null || {
  echo "FAIL: make_sample_arduino failed"
  exit 1
}
mkfifo "$GO"
env -u DISPLAY "$4/tests/headless_install" --pause-after=hardware/tools/diskforge.exe \
  "$ARDUINO/" <"$GO" >"$WORK/first.out" 2>&1 &
FIRST=$!
exec 8>"$GO"
wait_locked "$ARDUINO/.pellixkit-install.lock" ||
  fail "the first installer never took the folder's lock"

start_installer "$HOME_DIR" "$INSTALLER" || {
  echo "FAIL: no window titled \"$TITLE\""
  exit 1
}
walk_to_copy_page || {
  fail "could not reach the copy page"
  exit 1
}
wait_copy_text || fail "the copy page shows no room figure before Install"
shown=$(region_sum "$COPY_TEXT_AREA")
click install
wait_region_change "$COPY_TEXT_AREA" "$shown" 10 || fail "the refused Install shows no reason"
for button in install cancel; do
  button_usable "$button" || fail "\"$button\" is not usable after the refusal"
done
[ ! -e "$ARDUINO/lib/pellixkit.txt" ] || fail "the version marker was written while refused"
kill -0 "$FIRST" 2>/dev/null || fail "the first installer did not wait"

# The first installer goes on and finishes.
echo go >&8
exec 8>&-
wait "$FIRST"
status=$?
FIRST=
[ "$status" = 0 ] || fail "the first installer ended with $status: $(cat "$WORK/first.out")"
rm "$FIRST_FILE"

# The wizard's retry installs.
click install
wait_usable done 60 || fail "\"Done\" never became usable after the retry"
click done
wait_exit 10 || fail "the installer did not end after \"Done\""
[ "${EXIT_STATUS:-1}" = 0 ] || fail "exit status ${EXIT_STATUS:-none}, want 0"
INSTALLER_PID=
cmp -s "$FIRST_FILE" "$TREE/diskforge.exe" || fail "the retry did not install diskforge.exe"
for jar in pde.jar arduino-core.jar; do
  unzip -tq "$ARDUINO/lib/$jar" >/dev/null || fail "unzip -t fails on lib/$jar"
  while read -r member; do
    unzip -p "$ARDUINO/lib/$jar" "$member" | cmp -s - "$TREE/1.6.7/WINDOWS/$jar/$member" ||
      fail "lib/$jar member $member is not its class file"
  done < <(cd "$TREE/1.6.7/WINDOWS/$jar" && find . -name '*.class' | sed 's|^\./||')
done

finish two-installer
