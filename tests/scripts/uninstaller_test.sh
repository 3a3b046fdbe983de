# The Apps & features entry and pellixkit-uninstall on Linux, through the
# stand-in of the Uninstall key (the simulated Windows system's
# uninstall/ folder, install/apps_entry.h): an install writes the folder's
# entry with every value and puts the uninstaller the build made into the
# folder, a repair keeps one entry; the uninstaller with /VERYSILENT ends
# with 0 and leaves the folder as before, byte for byte, without the entry
# or itself, keeping and naming a file changed since; a registry write that
# fails leaves the install done and says why, and --uninstall then removes
# the uninstaller too; a system without Apps & features gets neither; the
# uninstaller refuses an unknown switch (1) and a folder without an
# install's record (11), changing nothing. Its window, from the keyboard
# alone (under the suite's X display): Esc answers the question with
# Cancel (1, nothing changed); Tab to Remove and Enter remove, and Enter
# on the focused Close ends it with 0.
# Usage: bash uninstaller_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
SRC=$3
BUILD=$4
CLI=$5
TREE=$SRC/payload/demo
. "$(dirname "$0")/checks.sh"
work_folder
. "$(dirname "$0")/installer_gui.sh"
ARDUINO=$WORK/arduino
ENTRIES=$WORK/windows/uninstall
mkdir -p "$ENTRIES"
SUITE_DISPLAY=${DISPLAY:-}
unset DISPLAY

# state: every entry of the sample with its kind and mode, and each file's sum
state() { (cd "$ARDUINO" && find . -printf '%y %m %p\n' | sort && find . -type f -exec cksum {} + | sort); }

# fresh: a new sample Arduino 1.6.7, its state in $WORK/before
fresh() {
  rm -rf "$ARDUINO"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
    fail "make_sample_arduino failed"
  state >"$WORK/before"
}

# uninstall WANT: the uninstaller in the folder, quietly (made runnable:
# the install writes files without the execute bit)
uninstall() {
  chmod +x "$ARDUINO/pellixkit-uninstall"
  expect_status "$1" "$ARDUINO/pellixkit-uninstall" /VERYSILENT
}

expect_back() {
  state | cmp -s - "$WORK/before" || fail "$1: the folder is not as before the install"
  [ -z "$(ls -A "$ENTRIES/HKLM" 2>/dev/null)" ] || fail "$1: the entry is still there"
}

fresh
expect_status 0 "$CLI" "--dir=$ARDUINO" --no-driver
expect_status 0 "$CLI" "--dir=$ARDUINO" --no-driver
grep -q "can also be removed from this folder in Apps & features" "$WORK/out" ||
  fail "the install does not say it can be removed in Apps & features"
cmp -s "$ARDUINO/pellixkit-uninstall" "$BUILD/pellixkit-uninstall" ||
  fail "the folder's uninstaller is not the one built"
entries=("$ENTRIES"/HKLM/Pellixkit-1.27-*)
[ ${#entries[@]} = 1 ] && [ -f "${entries[0]}" ] || fail "the install and its repair wrote ${#entries[@]} entries, want 1"
full=$(realpath "$ARDUINO")
program=$full/pellixkit-uninstall
cat >"$WORK/want" <<WANT
DisplayName	REG_SZ	Pellixkit 1.27 ($full)
DisplayVersion	REG_SZ	1.27
Publisher	REG_SZ	Pellixkit
InstallLocation	REG_SZ	$full/
DisplayIcon	REG_SZ	$program
UninstallString	REG_SZ	"$program"
QuietUninstallString	REG_SZ	"$program" /VERYSILENT
NoModify	REG_DWORD	1
NoRepair	REG_DWORD	1
WANT
grep -v '^EstimatedSize' "${entries[0]}" | diff "$WORK/want" - || fail "the entry's values differ"
kib=$(sed -n 's/^EstimatedSize\tREG_DWORD\t//p' "${entries[0]}")
[ "${kib:-0}" -gt $(($(stat -c %s "$BUILD/pellixkit-uninstall") / 1024)) ] ||
  fail "EstimatedSize \"$kib\" does not count the uninstaller and the payload"
uninstall 0
expect_back "the quiet uninstaller"

# A file changed since the install is kept, and named.
fresh
expect_status 0 "$CLI" "--dir=$ARDUINO" --no-driver
echo "my board" >>"$ARDUINO/hardware/pellix/avr/boards.txt"
uninstall 0
grep -q "hardware/pellix/avr/boards.txt" "$WORK/out" || fail "the changed file is not named"
[ -e "$ARDUINO/hardware/pellix/avr/boards.txt" ] || fail "the changed file was removed"
[ ! -e "$ARDUINO/lib/pellixkit.txt" ] || fail "the marker stays beside a kept file"

# A registry write that fails: installed all the same, and said.
fresh
echo 5 >"$ENTRIES/refuse_write"
expect_status 0 "$CLI" "--dir=$ARDUINO" --no-driver
grep -q "Apps & features cannot remove it: .*Windows error 5" "$WORK/out" ||
  fail "the failed registry write is not said: $(tail -n 3 "$WORK/out")"
[ -e "$ARDUINO/lib/pellixkit.txt" ] || fail "the failed registry write undid the install"
rm "$ENTRIES/refuse_write"
expect_status 0 "$CLI" --uninstall "--dir=$ARDUINO"
expect_back "--uninstall after a failed registry write"

# No Apps & features: no uninstaller, no entry.
fresh
rmdir "$ENTRIES/HKLM" "$ENTRIES"
expect_status 0 "$CLI" "--dir=$ARDUINO" --no-driver
[ ! -e "$ARDUINO/pellixkit-uninstall" ] || fail "an uninstaller was written without Apps & features"
! grep -q "Apps & features" "$WORK/out" || fail "Apps & features is named where there is none"
mkdir -p "$ENTRIES"

# Refusals change nothing.
fresh
cp "$BUILD/pellixkit-uninstall" "$ARDUINO/"
state >"$WORK/before"
expect_status 1 "$ARDUINO/pellixkit-uninstall" /bogus
grep -q '/VERYSILENT' "$WORK/out" || fail "an unknown switch does not show the switches"
expect_status 11 "$ARDUINO/pellixkit-uninstall" /S
grep -q "holds no record" "$WORK/out" || fail "the refusal does not say why"
state | cmp -s - "$WORK/before" || fail "a refused uninstaller changed the folder"
# The window from the keyboard.
TITLE="Remove Pellixkit 1.27"
BUTTON_NAMES[remove]=Remove BUTTON_NAMES[close]=Close
fresh
expect_status 0 "$CLI" "--dir=$ARDUINO" --no-driver
chmod +x "$ARDUINO/pellixkit-uninstall"
state >"$WORK/installed"
export DISPLAY=$SUITE_DISPLAY
if start_installer "$WORK" "$ARDUINO/pellixkit-uninstall"; then
  wait_usable cancel || fail "the question shows no usable Cancel"
  press Escape
  wait_exit 10 || fail "Esc did not end the uninstaller"
  [ "${EXIT_STATUS:-}" = 1 ] || fail "Esc: exit status ${EXIT_STATUS:-none}, want 1"
  state | cmp -s - "$WORK/installed" || fail "Esc changed the folder"
else
  fail "no uninstaller window"
fi
if start_installer "$WORK" "$ARDUINO/pellixkit-uninstall"; then
  wait_usable remove || fail "the question shows no usable Remove"
  press Tab Return
  wait_usable close 30 || fail "the outcome shows no usable Close"
  press Return
  wait_exit 10 || fail "Enter on Close did not end the uninstaller"
  [ "${EXIT_STATUS:-}" = 0 ] || fail "the window's removal: exit status ${EXIT_STATUS:-none}, want 0"
  expect_back "the uninstaller's window"
else
  fail "no uninstaller window the second time"
fi
INSTALLER_PID=
finish uninstaller
