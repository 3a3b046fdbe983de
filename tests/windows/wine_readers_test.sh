# Under Wine: programs that may only read the Arduino folder hold it, as any
# reader can (file_holder.exe): C:\arduino and its lib folder opened with no
# sharing, lib\pde.jar with read sharing only. pellixkit-install.exe, with no
# driver, then installs when only the folders are held, and when the jar it
# replaces is held too, refuses (9) naming the jar and saying that another
# program uses it, with the folder as it was; never "does not exist" or
# "Unable to open directory". Once the holders end the same command installs.
# Usage: bash wine_readers_test.sh ARCH INSTALL_EXE HOLDER_EXE GENERATOR SOURCE_DIR BUILD_DIR
#   ARCH: x64 or x86, the Wine of tests/windows/wine.sh
set -u
ARCH=$1
PROGRAM=$2
HOLDER=$3
GENERATOR=$4
SRC=$5
BUILD=$6
TREE=$SRC/payload/demo
PREFIX=$BUILD/wine/prefix-readers
WINE=(bash "$SRC/tests/windows/wine.sh" "$ARCH" "$PREFIX")
[ "$ARCH" = x64 ] || bash "$SRC/scripts/wine32.sh" check || exit 77
ARDUINO=$PREFIX/drive_c/arduino
WORK=$(mktemp -d "$BUILD/wine-readers.XXXXXX")
HOLDERS=()
trap 'for pid in "${HOLDERS[@]}"; do kill "$pid" 2>/dev/null; done
      "${WINE[@]}" wineserver -k 2>/dev/null; rm -rf "$WORK" "$ARDUINO"' EXIT
. "$SRC/tests/scripts/checks.sh"
. "$SRC/tests/scripts/demo_install_checks.sh"

"${WINE[@]}" cmd /c exit >/dev/null 2>&1 || {
  echo "FAIL: no Wine prefix"
  exit 1
}

# run WANT ARGS...: runs the program, which must end with status WANT
run() { expect_status "$1" "${WINE[@]}" "$PROGRAM" "${@:2}"; }

# folder_state: every entry of the sample, and each file's sum
folder_state() { (cd "$ARDUINO" && find . -printf '%y %p\n' | sort && find . -type f -exec cksum {} + | sort); }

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
folder_state >"$WORK/before"
hold none 'C:\arduino' && hold none 'C:\arduino\lib' && hold read 'C:\arduino\lib\pde.jar' && {
  run 9 --dir='C:\arduino' --no-driver
  no_wrong_reason "folders and jar held"
  grep -Eq '"lib/pde.jar" is in use by another program( \([^)]*\))?\.' "$WORK/out" ||
    fail "folders and jar held: the refusal does not name lib/pde.jar: $(tail -n 5 "$WORK/out")"
  folder_state | cmp -s - "$WORK/before" || fail "folders and jar held: the refused run changed the folder"
}
release
run 0 --dir='C:\arduino' --no-driver
check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"

finish "Wine readers"
