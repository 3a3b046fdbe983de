# Under Wine: the Arduino folder cannot be swapped while an install run holds
# it. The install of the demo payload (headless_install.exe: the engine of
# pellixkit-install.exe, with an install watcher that pauses it) is paused
# once it holds the checked folder, before its first write, and again just
# after its first file. Meanwhile a Windows program (cmd) moves the folder
# away and makes another at its path, as an unelevated program of the user
# could. The run either installs into the folder it checked or stops with a
# message; the folder put at the path gets nothing, and nothing else
# appears beside them.
# Usage: bash wine_held_folder_test.sh ARCH HEADLESS_EXE GENERATOR SOURCE_DIR BUILD_DIR
#   ARCH: x64 or x86, the Wine of tests/windows/wine.sh
set -u
ARCH=$1
PROGRAM=$2
GENERATOR=$3
SRC=$4
BUILD=$5
TREE=$SRC/payload/demo
PREFIX=$BUILD/wine/prefix
WINE=(bash "$SRC/tests/windows/wine.sh" "$ARCH" "$PREFIX")
[ "$ARCH" = x64 ] || bash "$SRC/scripts/wine32.sh" check || exit 77
WORK=$(mktemp -d "$BUILD/wine-held.XXXXXX")
PARENT="$PREFIX/drive_c/Pellixkit Held"
trap 'rm -rf "$WORK" "$PARENT"' EXIT
. "$SRC/tests/scripts/checks.sh"
. "$SRC/tests/scripts/demo_install_checks.sh"

"${WINE[@]}" cmd /c exit >/dev/null 2>&1 || {
  echo "FAIL: no Wine prefix"
  exit 1
}
ARDUINO="$PARENT/arduino"
MOVED="$PARENT/moved"

for pause in --pause-held --pause-after=hardware/tools/diskforge.exe; do
  rm -rf "$PARENT" "$WORK/lib-before" "$WORK/go"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
    fail "make_sample_arduino failed"
  plant_obsolete "$ARDUINO" 1.6.7
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
  mkfifo "$WORK/go"
  "${WINE[@]}" "$PROGRAM" "$pause" 'C:/Pellixkit Held/arduino/' <"$WORK/go" >"$WORK/run.out" 2>&1 &
  run=$!
  exec 8>"$WORK/go"
  for _ in $(seq 1200); do
    grep -q '^paused' "$WORK/run.out" && break
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  grep -q '^paused' "$WORK/run.out" || fail "$pause: the run never paused: $(tail -n 3 "$WORK/run.out")"
  # The swap, by Windows programs: the folder moved away, another made at its path.
  "${WINE[@]}" cmd /c move 'C:\Pellixkit Held\arduino' 'C:\Pellixkit Held\moved' \
    >"$WORK/move.out" 2>&1
  "${WINE[@]}" cmd /c mkdir 'C:\Pellixkit Held\arduino' >/dev/null 2>&1
  echo go >&8
  exec 8>&-
  wait "$run"
  status=$?

  # Where the folder that was checked is now, and what stands at its path.
  checked=$ARDUINO other=
  if [ -e "$MOVED" ]; then
    checked=$MOVED other=$ARDUINO
  fi
  echo "$pause: the move $([ -n "$other" ] && echo succeeded || echo was refused), the run ended with $status"
  if [ -n "$other" ] && [ -n "$(ls -A "$other")" ]; then
    fail "$pause: the folder put at the path got files: $(cd "$other" && find . | head -n 5)"
  fi
  extra=$(ls -A "$PARENT" | grep -vxF -e arduino -e moved)
  [ -z "$extra" ] || fail "$pause: other things appeared beside the folder: $extra"
  if [ "$status" = 0 ]; then
    check_demo_install "$checked" 1.6.7 "$WORK/lib-before" "$GENERATOR"
  else
    grep -q 'headless_install: ' "$WORK/run.out" ||
      fail "$pause: the run ended with $status and no message: $(tail -n 3 "$WORK/run.out")"
    [ ! -e "$checked/lib/pellixkit.txt" ] || fail "$pause: a stopped run wrote the version marker"
  fi
done
finish Wine held folder
