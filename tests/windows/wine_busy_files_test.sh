# Under Wine: files of the Arduino folder that another program holds, as a
# running Arduino's Java holds the jars of its class path (file_holder.exe:
# read access, sharing read and write, not delete), and read-only files.
# pellixkit-install.exe into a sample Arduino 1.6.7, with no driver:
# - a jar it patches, a file it replaces or one it deletes, held until the
#   holder is killed: the run refuses (9), naming the file, with the folder
#   as it was; once the holder has ended the same command installs;
# - the same files held until 2 s after the run has started: it waits them
#   out and installs;
# - a file it replaces or deletes with the read-only attribute: it installs.
# Then the wizard, clicked to the copy page with lib/pde.jar held: while
# the held jar is waited for the page says so, then Install is refused with
# the folder as it was and stays usable; with the holder ended, a second
# Install completes.
# Wine keeps a file's read-only attribute as its Unix mode, which root's
# override of file permissions (CAP_DAC_OVERRIDE) would write through: run
# as root, Wine and its server run without it, as for any other user, so
# that Wine refuses a write to a read-only file as Windows does.
# Runs in the X display of the test suite (DISPLAY), in a Wine prefix of its own.
# Programs (harness.sh): PROGRAM, pellixkit-install.exe; INSTALLER, the demo
# installer; HOLDER, file_holder.exe.
set -u
WINE_AS=()
if [ "$(id -u)" = 0 ]; then
  WINE_AS=(setpriv --bounding-set=-dac_override,-dac_read_search)
  "${WINE_AS[@]}" true 2>/dev/null || {
    echo "note: CAP_DAC_OVERRIDE cannot be dropped here: root writes read-only files regardless"
    WINE_AS=()
  }
fi
. "$(dirname "$0")/harness.sh"
# A server left by an earlier run may have the override: this run's own starts.
wine_test --prefix=busy --gui --fresh-server "$@"
# Where the wizard's folder search looks first.
ARDUINO="$PREFIX/drive_c/$PROGRAM_FILES/Arduino"
WINDOWS_DIR="C:\\$PROGRAM_FILES\\Arduino"
CLEANUP=("$ARDUINO")
HOLDER_PID=
wine_test_end() { [ -z "$HOLDER_PID" ] || kill "$HOLDER_PID" 2>/dev/null; }
READY=$PREFIX/drive_c/pellixkit-held

# windows_path RELATIVE: the Windows path of a name below the Arduino folder
windows_path() { printf '%s\\%s' "$WINDOWS_DIR" "${1//\//\\}"; }

# run WANT ARGS...: runs the program, which must end with status WANT
run() { expect_status "$1" "${WINE[@]}" "$PROGRAM" "${@:2}"; }

# sample fresh|installed: a sample Arduino 1.6.7 with the obsolete core files
# an earlier Pellixkit left (lib/ kept in $WORK/lib-before); for
# "installed", installed into once and its boards.txt changed by the user
# since, so that a run that writes it changes the folder.
sample() {
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
    fail "make_sample_arduino 1.6.7 failed"
  plant_obsolete "$ARDUINO" 1.6.7
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
  [ "$1" = fresh ] && return
  run 0 --dir="$WINDOWS_DIR" --no-driver
  echo "changed by the user" >>"$ARDUINO/hardware/pellix/avr/boards.txt"
}

# hold RELATIVE SECONDS [PROGRAM]: file_holder.exe holds the file below the
# Arduino folder for SECONDS (0: until release), counted from when PROGRAM
# starts if given; returns once it holds the file.
# @returns 1 if it could not
hold() {
  rm -f "$READY"
  "${WINE[@]}" "$HOLDER" "$(windows_path "$1")" "$2" 'C:\pellixkit-held' "${@:3}" \
    >"$WORK/holder.out" 2>&1 &
  HOLDER_PID=$!
  for _ in $(seq 600); do
    [ -e "$READY" ] && return 0
    kill -0 "$HOLDER_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "file_holder did not take $1: $(cat "$WORK/holder.out")"
  kill "$HOLDER_PID" 2>/dev/null
  wait "$HOLDER_PID" 2>/dev/null
  HOLDER_PID=
  return 1
}

# release: ends the holder, and waits until it has
release() {
  kill "$HOLDER_PID" 2>/dev/null
  wait "$HOLDER_PID" 2>/dev/null
  HOLDER_PID=
}

# An obsolete core file, which the run deletes.
OBSOLETE_FILE=$(demo_location 1.6.7 CORES_SUBDIR)$(cd "$TREE/cores" &&
  grep -rlF '// this file no longer used' . | sed 's|^\./||' | sort | head -n 1)
# Each row: what is held, the file, and the sample it is met in.
HELD=(
  "jar|lib/pde.jar|fresh"
  "replaced file|hardware/pellix/avr/boards.txt|installed"
  "deleted file|$OBSOLETE_FILE|fresh"
)

for row in "${HELD[@]}"; do
  IFS='|' read -r what file kind <<<"$row"
  sample "$kind"
  folder_state "$ARDUINO" >"$WORK/before"
  if hold "$file" 0; then
    run 9 --dir="$WINDOWS_DIR" --no-driver
    pattern=$(printf '%s' "$file" | sed 's/[].[*^$()+?{}|\\]/\\&/g')
    grep -Eq "\"$pattern\" is in use by another program( \([^)]*\))?\. If Arduino is running, close it, then run pellixkit-install again\." \
      "$WORK/out" || fail "held $what: the in-use message does not name $file: $(tail -n 5 "$WORK/out")"
    folder_state "$ARDUINO" | cmp -s - "$WORK/before" || fail "held $what: the refused run changed the folder"
    release
  fi
  run 0 --dir="$WINDOWS_DIR" --no-driver
  check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"

  # Held until 2 s after the program has started: a passing hold, waited out.
  sample "$kind"
  if hold "$file" 2 "$(basename "$PROGRAM")"; then
    run 0 --dir="$WINDOWS_DIR" --no-driver
    check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
    wait "$HOLDER_PID" || fail "held $what for 2 s: file_holder failed: $(cat "$WORK/holder.out")"
    HOLDER_PID=
  fi
done

# Read-only files: each row the file and the sample it is met in.
READ_ONLY=(
  "replaced file|hardware/pellix/avr/boards.txt|installed"
  "deleted file|$OBSOLETE_FILE|fresh"
)
for row in "${READ_ONLY[@]}"; do
  IFS='|' read -r what file kind <<<"$row"
  sample "$kind"
  "${WINE[@]}" cmd /c attrib +r "$(windows_path "$file")" >/dev/null 2>&1
  # attrib lists the attributes in the columns before the path.
  attributes=$("${WINE[@]}" cmd /c attrib "$(windows_path "$file")" 2>&1)
  [[ ${attributes%%C:\\*} == *R* ]] || fail "read-only $what: attrib +r did not take: $attributes"
  run 0 --dir="$WINDOWS_DIR" --no-driver
  check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
done

# The wizard, with lib/pde.jar held from the copy page on.
sample fresh
if ! start_installer "$HOME" "${WINE[@]}" "$INSTALLER"; then
  fail "wizard: no window titled \"$TITLE\""
elif ! walk_to_copy_page; then
  fail "wizard: could not reach the copy page"
elif hold lib/pde.jar 0; then
  folder_state "$ARDUINO" >"$WORK/before"
  wait_copy_text || fail "wizard: the copy page shows no room figure before Install"
  shown=$(region_sum "$COPY_TEXT_AREA")
  click install
  # Refused once the held file has been waited for: the reason shown in the
  # figure's place and Install usable again (it is not while a run goes on).
  # While it waits, with Install unusable, the page says so in that place.
  refused= waiting=
  end=$((SECONDS + 30))
  while [ -z "$refused" ] && [ "$SECONDS" -lt "$end" ]; do
    if button_usable install; then
      [ "$(region_sum "$COPY_TEXT_AREA")" != "$shown" ] && refused=yes
    elif copy_text_shown; then
      waiting=yes
    fi
    sleep 0.1
  done
  [ -n "$waiting" ] || fail "wizard: the copy page said nothing while the held file was waited for"
  if [ -n "$refused" ]; then
    echo "wizard: refused $((SECONDS - end + 30)) s after the click"
  else
    fail "wizard: no refusal with \"Install\" usable within 30 s"
  fi
  folder_state "$ARDUINO" | cmp -s - "$WORK/before" || fail "wizard: the refused Install changed the folder"
  release
  install_and_close "$ARDUINO/lib/pellixkit.txt" ||
    fail "wizard: the second Install did not end as it should"
  check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
fi
finish "Wine files in use ($ARCH)"
