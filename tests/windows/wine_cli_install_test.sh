# Under Wine: pellixkit-install.exe around the demo payload installs into a
# sample Arduino in the test run's prefix, from the command line with no
# driver, and leaves what the Linux end-to-end test expects; --verify then
# finds the folder intact (0), and --uninstall gives the folder back byte for
# byte (then 11: nothing left to undo); a changed file is different (7); a folder
# that is no Arduino folder gives 2. boards.txt as a hard link to a file
# outside is replaced by a new file at its name: the install completes and
# the outside file keeps its bytes. A folder at the install lock's name refuses the run (6)
# with nothing written. (Wine shows a symbolic link of the Unix folder as the
# folder or file it leads to, with no reparse point, and makes none
# itself: the links that the Linux tests plant cannot be shown to the
# program here.)
# Programs (harness.sh): PROGRAM, pellixkit-install.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test "$@"
ARDUINO="$PREFIX/drive_c/Pellixkit CLI Arduino"
CLEANUP=("$ARDUINO")
WINDOWS_DIR='C:\Pellixkit CLI Arduino'

# run WANT ARGS...: runs the program, which must end with status WANT
run() { expect_status "$1" "${WINE[@]}" "$PROGRAM" "${@:2}"; }

for release in 1.0.6 1.6.7; do
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" "$release" "$ARDUINO" >/dev/null ||
    fail "make_sample_arduino $release failed"
  plant_obsolete "$ARDUINO" "$release"
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
  rm -rf "$WORK/untouched"
  cp -a "$ARDUINO" "$WORK/untouched"
  run 0 --dir="$WINDOWS_DIR" --no-driver
  # The folder is shown as Windows writes it.
  grep -qF "Arduino $release found in \"$WINDOWS_DIR\\\"." "$WORK/out" ||
    fail "the folder is not shown with backslashes: $(head -n 1 "$WORK/out")"
  check_demo_install "$ARDUINO" "$release" "$WORK/lib-before" "$GENERATOR"
  run 0 --dir="$WINDOWS_DIR" --verify
  # --uninstall gives the folder back, the deleted core files and the jars
  # byte for byte; installed again for what follows.
  run 0 --dir="$WINDOWS_DIR" --uninstall
  diff -r "$WORK/untouched" "$ARDUINO" >"$WORK/diff" ||
    fail "$release: --uninstall did not give the folder back: $(head -n 3 "$WORK/diff")"
  run 11 --dir="$WINDOWS_DIR" --uninstall
  run 0 --dir="$WINDOWS_DIR" --no-driver
done
echo changed >>"$ARDUINO/lib/keywords_pellix.txt"
run 7 --dir="$WINDOWS_DIR" --verify
grep -q 'keywords_pellix.txt' "$WORK/out" || fail "--verify did not list the changed file"
run 2 --dir='C:\windows' --no-driver

rm -rf "$ARDUINO"
python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
  fail "make_sample_arduino 1.6.7 failed"
echo "outside boards" >"$WORK/outside-boards.txt"
mkdir -p "$ARDUINO/hardware/pellix/avr"
ln "$WORK/outside-boards.txt" "$ARDUINO/hardware/pellix/avr/boards.txt"
# What a killed run left beside a file and a jar goes; a user's backup stays.
for left in hardware/pellix/avr/boards.txt.pellixkit-new-0123456789abcdef \
  lib/pde.jar.pellixkit-new-fedcba9876543210 lib/pde.jar.backup; do
  echo "left" >"$ARDUINO/$left"
done
run 0 --dir="$WINDOWS_DIR" --no-driver
[ "$(cd "$ARDUINO" && find . -name '*.pellixkit-new-*')" = "" ] ||
  fail "a killed run's new files are still there: $(cd "$ARDUINO" && find . -name '*.pellixkit-new-*')"
[ "$(cat "$ARDUINO/lib/pde.jar.backup")" = left ] || fail "the user's pde.jar.backup changed"
[ "$(cat "$WORK/outside-boards.txt")" = "outside boards" ] || fail "the outside boards.txt changed"
cmp -s "$ARDUINO/hardware/pellix/avr/boards.txt" "$TREE/1.6.7/boards.txt" ||
  fail "the hard-linked boards.txt does not hold the payload's bytes"
[ "$(stat -c %h "$ARDUINO/hardware/pellix/avr/boards.txt")" = 1 ] ||
  fail "the installed boards.txt still has other names"

# --log reaches its file one folder at a time from the drive, or from the
# current folder for a relative path (".." included), and logs the run; a
# missing folder on the way is refused (1), naming the log.
mkdir -p "$PREFIX/drive_c/logs/deep/er"
run 0 --dir="$WINDOWS_DIR" --no-driver --verify '--log=C:\logs\deep\er\verify.log'
grep -q $'^result\t0\t' "$PREFIX/drive_c/logs/deep/er/verify.log" || fail "--log by a whole path wrote no log"
(cd "$PREFIX/drive_c/logs/deep" && expect_status 0 "${WINE[@]}" "$PROGRAM" --dir="$WINDOWS_DIR" \
  --no-driver --verify '--log=er\..\relative.log')
grep -q $'^result\t0\t' "$PREFIX/drive_c/logs/deep/relative.log" || fail "--log by a relative path wrote no log"
run 1 --dir="$WINDOWS_DIR" --no-driver '--log=C:\logs\missing\x.log'
grep -qF 'Unable to write the log file "C:\logs\missing\x.log": its folder "missing" cannot be opened.' "$WORK/out" ||
  fail "--log into a missing folder: no message naming it: $(tail -n 3 "$WORK/out")"
rm -rf "$PREFIX/drive_c/logs"

# Someone who may write the folder made a folder at the lock file's name:
# the run cannot take the lock, so it refuses (6), naming the file, and
# writes nothing.
rm -rf "$ARDUINO"
python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
  fail "make_sample_arduino 1.6.7 failed"
mkdir "$ARDUINO/.pellixkit-install.lock"
folder_state "$ARDUINO" >"$WORK/before"
run 6 --dir="$WINDOWS_DIR" --no-driver
grep -qF 'The install lock of "C:\Pellixkit CLI Arduino\" could not be taken: ".pellixkit-install.lock" is not a plain file of its own.  Nothing was installed.' \
  "$WORK/out" || fail "the squatted lock is not named: $(tail -n 5 "$WORK/out")"
folder_state "$ARDUINO" | cmp -s - "$WORK/before" || fail "the run refused the lock but changed the folder"
finish Wine command-line install
