# Under Wine, the wizard as a screen reader uses it: accessibility_client.exe
# reads every page's tree through Microsoft Active Accessibility and walks
# the wizard to "Finished" by default actions alone, ticking Bounce off on
# the way, into a sample Arduino 1.6.7 (jars of a real release's size, so
# the progress is read moving) in the 32-bit Program Files folder, which
# the folder search proposes. The install must leave what the end-to-end
# test expects, without Bounce. Then the folder page's reason line as read
# for a subfolder clicked, a folder with a newer Pellixkit, and no Arduino
# folder at all.
# Runs in the X display of the test suite (DISPLAY); 64-bit only (see
# tests/windows/CMakeLists.txt).
# Programs (harness.sh): INSTALLER, the demo installer; CLIENT, accessibility_client.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --gui "$@"
ARDUINO="$PREFIX/drive_c/$PROGRAM_FILES/Arduino"
rm -rf "$ARDUINO"
python3 "$SRC/tools/make_sample_arduino.py" --real-size-jars "$TREE" 1.6.7 "$ARDUINO" >/dev/null || {
  echo "FAIL: make_sample_arduino failed"
  exit 1
}
plant_obsolete "$ARDUINO" 1.6.7
cp -a "$ARDUINO/lib" "$WORK/lib-before"
# A system without the driver, so the driver page offers "Skip Driver Install".
for copy in "$PREFIX"/drive_c/windows/inf/*.inf; do
  cmp -s "$copy" "$TREE/cdcacm.inf" && rm -f "$copy" "${copy%.inf}.pnf"
done

"${WINE[@]}" "$INSTALLER" &
INSTALLER_PID=$!
"${WINE[@]}" "$CLIENT" "C:\\$PROGRAM_FILES\\Arduino\\" Bounce >"$WORK/client" 2>&1
status=$?
cat "$WORK/client"
[ $status = 0 ] || fail "the accessibility client failed (status $status)"
wait_exit 30 || fail "the wizard did not end after \"Done\""
INSTALLER_PID=
[ "${EXIT_STATUS:-1}" = 0 ] || fail "the wizard's exit status ${EXIT_STATUS:-none}, want 0"

check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
LIBRARIES=$ARDUINO/$(demo_location 1.6.7 LIBRARY_SUBDIR)
[ ! -e "$LIBRARIES/Bounce" ] || fail "Bounce, ticked off, was installed"
[ -e "$LIBRARIES/Encoder" ] || fail "Encoder, left ticked, was not installed"

# reason LINE REASON: the folder page's reason as read, for the proposed
# folder or its subfolder LINE
reason() {
  "${WINE[@]}" "$INSTALLER" &
  INSTALLER_PID=$!
  "${WINE[@]}" "$CLIENT" --reason "$1" "$2" >"$WORK/client" 2>&1
  status=$?
  cat "$WORK/client"
  [ $status = 0 ] || fail "the reason for ${1/-/the proposed folder} is not read (status $status)"
  wait_exit 30 || fail "the wizard did not end after \"Cancel\""
  INSTALLER_PID=
}
reason lib/ "Not a supported Arduino folder: the ? button shows why."
printf '1.28' >"$ARDUINO/lib/pellixkit.txt"
reason - "A newer Pellixkit is installed here, and it is not replaced."
rm -rf "$ARDUINO"
reason - "No Arduino folder found in the usual places: choose yours above."
finish "Wine accessibility ($ARCH)"
