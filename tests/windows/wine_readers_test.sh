# Under Wine: programs that may only read the Arduino folder hold it, as any
# reader can (file_holder.exe): C:\arduino and its lib folder opened with no
# sharing, lib\pde.jar with read sharing only. pellixkit-install.exe, with no
# driver, then installs when only the folders are held, and when the jar it
# replaces is held too, refuses (9) naming the jar and saying that another
# program uses it, with the folder as it was; never "does not exist" or
# "Unable to open directory". Once the holders end the same command installs.
# Programs (harness.sh): PROGRAM, pellixkit-install.exe; HOLDER, file_holder.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --prefix=readers --end-server "$@"
ARDUINO=$PREFIX/drive_c/arduino
CLEANUP=("$ARDUINO")
HOLDERS=()
wine_test_end() {
  local pid
  for pid in "${HOLDERS[@]}"; do kill "$pid" 2>/dev/null; done
}

# run WANT ARGS...: runs the program, which must end with status WANT
run() { expect_status "$1" "${WINE[@]}" "$PROGRAM" "${@:2}"; }

# sample: a fresh sample Arduino 1.6.7 at C:\arduino (lib/ kept in $WORK/lib-before)
sample() {
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
    fail "make_sample_arduino 1.6.7 failed"
  plant_obsolete "$ARDUINO" 1.6.7
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
}

# hold SHARING WINDOWS_PATH: file_holder.exe holds it until release; returns
# once it does. @returns 1 if it could not
hold() {
  local ready=$PREFIX/drive_c/readers-${#HOLDERS[@]}
  rm -f "$ready"
  "${WINE[@]}" "$HOLDER" --share="$1" "$2" 0 "C:\\readers-${#HOLDERS[@]}" >>"$WORK/holder.out" 2>&1 &
  HOLDERS+=($!)
  for _ in $(seq 600); do
    [ -e "$ready" ] && return 0
    kill -0 "${HOLDERS[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  fail "file_holder did not take $2: $(cat "$WORK/holder.out")"
  return 1
}

# release: ends every holder, and waits until they have
release() {
  for pid in "${HOLDERS[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  HOLDERS=()
}

# no_wrong_reason WHAT: the output says nothing of a missing or unopenable folder
no_wrong_reason() {
  if grep -Eq 'does not exist|Unable to open directory' "$WORK/out"; then
    fail "$1: a wrong reason: $(grep -E 'does not exist|Unable to open directory' "$WORK/out")"
  fi
}

# The folders held with no sharing: the install completes.
sample
hold none 'C:\arduino' && hold none 'C:\arduino\lib' && {
  run 0 --dir='C:\arduino' --no-driver
  no_wrong_reason "folders held"
  check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
}
release

# The jar held with read sharing as well: it cannot be replaced, and the
# refusal names it and why.
sample
folder_state "$ARDUINO" >"$WORK/before"
hold none 'C:\arduino' && hold none 'C:\arduino\lib' && hold read 'C:\arduino\lib\pde.jar' && {
  run 9 --dir='C:\arduino' --no-driver
  no_wrong_reason "folders and jar held"
  grep -Eq '"lib/pde.jar" is in use by another program( \([^)]*\))?\.' "$WORK/out" ||
    fail "folders and jar held: the refusal does not name lib/pde.jar: $(tail -n 5 "$WORK/out")"
  folder_state "$ARDUINO" | cmp -s - "$WORK/before" || fail "folders and jar held: the refused run changed the folder"
}
release
run 0 --dir='C:\arduino' --no-driver
check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"

finish "Wine readers"
