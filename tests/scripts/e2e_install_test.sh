# End to end: the real installer, started with a HOME whose Downloads holds a
# sample Arduino 1.6.7, clicked through every page as a person would, must
# install the demo payload into that folder: files with the payload's bytes,
# jars patched member by member and still valid, obsolete core files gone,
# the version marker last, and exit status 0 after "Done", leaving nothing
# in the temporary folder. The sample's jars have a real release's size, so
# the class files go into jars of 1.3 MB and 600 members each.
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash e2e_install_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
INSTALLER=$1
GENERATOR=$2
SRC=$3
TREE=$SRC/payload/demo
WORK=$(mktemp -d)
HOME_DIR=$WORK/home
ARDUINO=$HOME_DIR/Downloads/arduino-1.6.7
CORES=$ARDUINO/hardware/pellix/avr/cores
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"
. "$(dirname "$0")/checks.sh"

make_sample_home "$HOME_DIR" "$SRC" --real-size-jars || exit 1
# The installer's own temporary folder, apart from the suite's.
export TMPDIR=$WORK/tmp
mkdir -p "$TMPDIR"
# What an earlier Pellixkit left behind that this one removes.
obsolete=$(cd "$TREE" && grep -rlF '// this file no longer used' cores | sed 's|^cores/||')
for name in $obsolete; do
  mkdir -p "$(dirname "$CORES/$name")"
  echo "old header" >"$CORES/$name"
done
cp -a "$ARDUINO/lib" "$WORK/lib-before"

start_installer "$HOME_DIR" "$INSTALLER" || {
  echo "FAIL: no window titled \"$TITLE\""
  exit 1
}
size=$(xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = 500x360 ] || fail "the window is $size, want 500x360"

walk_to_copy_page || {
  fail "could not reach the copy page"
  exit 1
}
click install
wait_file "$ARDUINO/lib/pellixkit.txt" 60 || fail "the version marker never appeared"
wait_usable done 10 || fail "\"Done\" never became usable"
click done
wait_exit 10 || fail "the installer did not end after \"Done\""
[ "${EXIT_STATUS:-1}" = 0 ] || fail "exit status ${EXIT_STATUS:-none}, want 0"
INSTALLER_PID=
[ -z "$(ls -A "$TMPDIR")" ] || fail "the installer left $(ls -A "$TMPDIR") in its temporary folder"

# Destinations for 1.6.7 with the demo entry whose bytes each must hold.
while read -r dest entry; do
  cmp -s "$ARDUINO/$dest" "$TREE/$entry" || fail "$dest does not hold the bytes of $entry"
done <<'EOF'
hardware/tools/pellix.exe pellix.exe
hardware/tools/arm/bin/arm-none-eabi-gcc.exe arm/bin/arm-none-eabi-gcc.exe
hardware/pellix/avr/boards.txt 1.6.7/boards.txt
hardware/pellix/avr/platform.txt 1.6.7/platform.txt
hardware/pellix/avr/keywords.txt cores/keywords.txt
hardware/pellix/avr/cores/pellix3/avr/wdt.h cores/pellix3/avr/wdt.h
hardware/pellix/avr/libraries/Servo/Servo.cpp 1.6.7/libraries/Servo/Servo.cpp
hardware/pellix/avr/libraries/AccelStepper/AccelStepper.h libraries/AccelStepper/AccelStepper.h
examples/Pellix/Serial/EchoBoth/EchoBoth.pde examples/Pellix/Serial/EchoBoth/EchoBoth.pde
examples/01.Basics/Blink/Blink.ino 1.6.7/examples/01.Basics/Blink/Blink.ino
hardware/tools/arm/arm-none-eabi/lib/libarm_cortexM4l_math.a armlib/libarm_cortexM4l_math.a
lib/keywords_pellix.txt 1.6.7/keywords_pellix.txt
lib/theme/theme.txt 1.6.7/theme.txt
src/processing/app/PellixSerialPortNames.java 1.6.7/processing/app/PellixSerialPortNames.java
EOF

# Every alias holds the bytes of the entry it names.
while IFS=$'\t' read -r _ _ name; do
  alias=${name%% --> *} target=${name#* --> }
  cmp -s "$ARDUINO/hardware/tools/$alias" "$TREE/$target" ||
    fail "alias $alias does not hold the bytes of $target"
done < <("$GENERATOR" list "$TREE" | grep -F ' --> ')

# Entries of other releases, descriptions, pictures and the driver stay out.
for absent in lib/keywords.txt hardware/pellix/avr/libraries/AccelStepper.txt \
  hardware/pellix/avr/libraries/AccelStepper.png hardware/tools/cdcacm.inf cdcacm.inf \
  final.png; do
  [ ! -e "$ARDUINO/$absent" ] || fail "$absent was installed"
done
for name in $obsolete; do
  [ ! -e "$CORES/$name" ] || fail "obsolete core file $name is still there"
done
printf '1.27' | cmp -s - "$ARDUINO/lib/pellixkit.txt" || fail "lib/pellixkit.txt does not hold exactly 1.27"

# Jars: valid, each class file in as its member, every other member as before:
# the jar unpacked must equal the jar before unpacked with the class files
# copied over it.
for jar in pde.jar arduino-core.jar; do
  after=$ARDUINO/lib/$jar before=$WORK/lib-before/$jar classes=$TREE/1.6.7/WINDOWS/$jar
  unzip -tq "$after" >/dev/null || fail "unzip -t fails on lib/$jar"
  (cd "$classes" && find . -name '*.class' | sed 's|^\./||' | sort) >"$WORK/classes"
  [ -s "$WORK/classes" ] || fail "no class files for $jar"
  rm -rf "$WORK/want" "$WORK/got"
  unzip -q "$before" -d "$WORK/want" && unzip -q "$after" -d "$WORK/got" ||
    fail "lib/$jar cannot be unpacked"
  (cd "$classes" && cp --parents $(cat "$WORK/classes") "$WORK/want/")
  diff -r "$WORK/want" "$WORK/got" >/dev/null || fail "lib/$jar differs: $(diff -rq "$WORK/want" "$WORK/got" | head -n 3)"
  sort -u <(unzip -Z1 "$before") "$WORK/classes" | cmp -s - <(unzip -Z1 "$after" | sort) ||
    fail "lib/$jar holds other members than before plus the class files"
done
for jar in "$ARDUINO"/lib/*.jar; do
  unzip -tq "$jar" >/dev/null || fail "unzip -t fails on ${jar#"$ARDUINO"/}"
done

finish end-to-end install
