# Under Wine: the Arduino folder cannot be swapped while an install run holds
# it. The install of the demo payload (headless_install.exe: the engine of
# pellixkit-install.exe, with an install watcher that pauses it) is paused
# once it holds the checked folder, before its first write, and again just
# after its first file. Meanwhile a Windows program (cmd) moves the folder,
# or the folder above it, away and makes a folder at its path again, as an
# unelevated program of the user could. The run either installs into the
# folder it checked or stops with a message; no file appears anywhere else.
# Programs (harness.sh): PROGRAM, headless_install.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test "$@"
PARENT="$PREFIX/drive_c/Pellixkit Held"
CLEANUP=("$PARENT")
HOME_DIR="$PARENT/home"
ARDUINO="$HOME_DIR/arduino"
WINDOWS_HOME='C:\Pellixkit Held\home'

# swap WHAT: as a Windows program of the user, moves the Arduino folder
# ("folder") or the folder above it ("parent") away, and makes a folder at
# the Arduino folder's path again.
swap() {
  case $1 in
  folder) "${WINE[@]}" cmd /c move "$WINDOWS_HOME\arduino" "$WINDOWS_HOME\moved" ;;
  parent) "${WINE[@]}" cmd /c move "$WINDOWS_HOME" "$WINDOWS_HOME-moved" ;;
  esac >"$WORK/move.out" 2>&1
  "${WINE[@]}" cmd /c mkdir "$WINDOWS_HOME\arduino" >/dev/null 2>&1
}

for pause in --pause-held --pause-after=hardware/tools/diskforge.exe; do
  for what in folder parent; do
    rm -rf "$PARENT" "$WORK/lib-before" "$WORK/go"
    python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
      fail "make_sample_arduino failed"
    plant_obsolete "$ARDUINO" 1.6.7
    cp -a "$ARDUINO/lib" "$WORK/lib-before"
    mkfifo "$WORK/go"
    "${WINE[@]}" "$PROGRAM" "$pause" 'C:/Pellixkit Held/home/arduino/' <"$WORK/go" \
      >"$WORK/run.out" 2>&1 &
    run=$!
    exec 8>"$WORK/go"
    for _ in $(seq 1200); do
      grep -q '^paused' "$WORK/run.out" && break
      kill -0 "$run" 2>/dev/null || break
      sleep 0.1
    done
    grep -q '^paused' "$WORK/run.out" ||
      fail "$pause $what: the run never paused: $(tail -n 3 "$WORK/run.out")"
    swap "$what"
    echo go >&8
    exec 8>&-
    wait "$run"
    status=$?

    # Where the folder that was checked is now.
    checked=$ARDUINO moved=refused
    if [ -e "$HOME_DIR/moved" ]; then
      checked=$HOME_DIR/moved moved=made
    elif [ -e "$HOME_DIR-moved/arduino" ]; then
      checked=$HOME_DIR-moved/arduino moved=made
    fi
    echo "$pause, the $what moved: the move was $moved, the run ended with $status"
    outside=$(find "$PARENT" -path "$checked" -prune -o ! -type d -print)
    [ -z "$outside" ] || fail "$pause $what: files outside the checked folder: $outside"
    # With the move refused nothing stands in the run's way.
    [ "$moved" = made ] || [ "$status" = 0 ] ||
      fail "$pause $what: the run stopped although nothing moved: $(tail -n 3 "$WORK/run.out")"
    if [ "$status" = 0 ]; then
      check_demo_install "$checked" 1.6.7 "$WORK/lib-before" "$GENERATOR"
    else
      grep -q 'headless_install: ' "$WORK/run.out" ||
        fail "$pause $what: the run ended with $status and no message: $(tail -n 3 "$WORK/run.out")"
      [ ! -e "$checked/lib/pellixkit.txt" ] || fail "$pause $what: a stopped run wrote the marker"
    fi
  done
done
finish Wine held folder
