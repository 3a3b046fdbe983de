# Under Wine: Apps & features. After pellixkit-install.exe installs into a
# sample Arduino 1.6.7 (in a folder whose path has a space), the folder's
# entry under HKLM's Uninstall key holds the values Windows shows and runs,
# read with `reg query`, and its uninstaller is the one the build made. Its
# QuietUninstallString, run from cmd, ends with 0 and leaves the folder as
# before the install, byte for byte, without the entry, the uninstaller or
# the uninstaller's copy. After the wizard's unattended install, the
# UninstallString runs the uninstaller with its window, which
# accessibility_client.exe reads and answers (Remove, then Close) as a
# screen reader's user would: the folder is back again. An uninstaller put
# into a folder without an install's record refuses it (11) and changes
# nothing.
# Runs in the X display of the test suite (DISPLAY); 64-bit only (see
# tests/windows/CMakeLists.txt).
# Programs (harness.sh): CLI, pellixkit-install.exe; INSTALLER, the demo
# installer; UNINSTALLER, pellixkit-uninstall.exe; CLIENT, accessibility_client.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --gui "$@"
ARDUINO="$PREFIX/drive_c/Pellixkit Uninstall/Arduino"
WINDOWS_DIR='C:\Pellixkit Uninstall\Arduino'
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
PROGRAM_NAME=pellixkit-uninstall.exe
CLEANUP=("$ARDUINO" "$PREFIX/drive_c/quiet.bat")

# entry_values: the values of the folder's entry, one "NAME TYPE VALUE" a
# line, sorted; nothing when there is none
entry_values() {
  "${WINE[@]}" reg query "$UNINSTALL_KEY" /s 2>/dev/null | tr -d '\r' | awk -v name="Pellixkit 1.27 ($WINDOWS_DIR)" '
    /^HKEY_/ { if (found) exit; key = $0; n = 0; next }
    /^    / { sub(/^    /, ""); line[++n] = $0; if ($0 == "DisplayName    REG_SZ    " name) found = 1 }
    END { if (found) for (i = 1; i <= n; i++) print line[i] }' | sort
}

# expect_back WHAT: the folder is as before the install, its entry and the
# uninstaller gone (the copy deletes the program a moment after its first
# run ended)
expect_back() {
  local waited=0
  while [ -e "$ARDUINO/$PROGRAM_NAME" ] && [ $waited -lt 300 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  folder_state "$ARDUINO" | cmp -s - "$WORK/before" || {
    folder_state "$ARDUINO" | diff "$WORK/before" - | head -20
    fail "$1: the folder is not as before the install"
  }
  [ -z "$(entry_values)" ] || fail "$1: the entry is still there"
}

# installed WHAT: the entry exists and names the uninstaller the build made
installed() {
  cmp -s "$ARDUINO/$PROGRAM_NAME" "$UNINSTALLER" || fail "$1: the uninstaller is not the one built"
  entry_values >"$WORK/values"
  grep -q . "$WORK/values" || fail "$1: no entry in $UNINSTALL_KEY"
}

rm -rf "$ARDUINO"
python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
  fail "make_sample_arduino failed"
plant_obsolete "$ARDUINO" 1.6.7
folder_state "$ARDUINO" >"$WORK/before"

expect_status 0 "${WINE[@]}" "$CLI" "--dir=$WINDOWS_DIR" --no-driver
installed "pellixkit-install"
program="$WINDOWS_DIR\\$PROGRAM_NAME"
cat >"$WORK/want" <<WANT
DisplayIcon    REG_SZ    $program
DisplayName    REG_SZ    Pellixkit 1.27 ($WINDOWS_DIR)
DisplayVersion    REG_SZ    1.27
InstallLocation    REG_SZ    $WINDOWS_DIR\\
NoModify    REG_DWORD    0x1
NoRepair    REG_DWORD    0x1
Publisher    REG_SZ    Pellixkit
QuietUninstallString    REG_SZ    "$program" /VERYSILENT
UninstallString    REG_SZ    "$program"
WANT
grep -v '^EstimatedSize' "$WORK/values" | diff "$WORK/want" - || fail "the entry's values differ"
size=$(sed -n 's/^EstimatedSize    REG_DWORD    //p' "$WORK/values")
[ -n "$size" ] && [ $((size)) -gt $(($(stat -c %s "$UNINSTALLER") / 1024)) ] ||
  fail "EstimatedSize \"$size\" does not count the uninstaller and the payload"

# The quiet command as Windows keeps it, run from cmd with its exit status.
quiet=$(sed -n 's/^QuietUninstallString    REG_SZ    //p' "$WORK/values")
printf '%s\r\nexit /b %%errorlevel%%\r\n' "$quiet" >"$PREFIX/drive_c/quiet.bat"
expect_status 0 "${WINE[@]}" cmd /c 'C:\quiet.bat'
expect_back "QuietUninstallString"
# The copy's file goes when it ends; its folder, emptied then, stays for the next run.
left=$(find "$PREFIX/drive_c/users" -path '*/Temp/pellixkit-uninstall-*' -type f)
[ -z "$left" ] || fail "the uninstaller's copy is left: $left"

# The wizard registers too; the entry's command, without a switch, shows the window.
expect_status 0 "${WINE[@]}" "$INSTALLER" /VERYSILENT "/DIR=$WINDOWS_DIR" --no-driver
installed "the wizard"
"${WINE[@]}" "$ARDUINO/$PROGRAM_NAME" &
uninstaller=$!
"${WINE[@]}" "$CLIENT" --uninstaller "$WINDOWS_DIR\\" >"$WORK/client" 2>&1
status=$?
cat "$WORK/client"
[ $status = 0 ] || fail "the accessibility client failed (status $status)"
wait "$uninstaller"
status=$?
[ $status = 0 ] || fail "the uninstaller with its window ended with $status, want 0"
expect_back "UninstallString"

# No record of an install: refused, nothing changed.
cp "$UNINSTALLER" "$ARDUINO/$PROGRAM_NAME"
folder_state "$ARDUINO" >"$WORK/refused"
expect_status 11 "${WINE[@]}" "$ARDUINO/$PROGRAM_NAME" /VERYSILENT
folder_state "$ARDUINO" | cmp -s - "$WORK/refused" || fail "the refused folder changed"
finish "Wine uninstaller ($ARCH)"
