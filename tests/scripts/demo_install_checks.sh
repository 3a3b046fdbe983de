# demo_install_checks.sh -- what an install of the demo payload must leave in
# a sample Arduino folder (sourced, not run; needs checks.sh, and TREE, the
# demo tree, and WORK, a scratch folder, set)
#
#   plant_obsolete ARDUINO RELEASE   writes the core files an earlier
#                                    Pellixkit left, which the install removes
#   check_demo_install ARDUINO RELEASE LIB_BEFORE GENERATOR
#                                    files, aliases, absent entries, obsolete
#                                    files, version marker and jars; LIB_BEFORE
#                                    is a copy of lib/ taken before the install

# @returns the location `key` of RELEASE in the demo tree
demo_location() {
  sed -n "s/^$2[[:space:]]*\"\(.*\)\"/\1/p" "$TREE/$1/WINDOWS/locations.txt"
}

plant_obsolete() {
  local cores name
  cores=$1/$(demo_location "$2" CORES_SUBDIR)
  OBSOLETE=$(cd "$TREE" && grep -rlF '// this file no longer used' cores | sed 's|^cores/||')
  for name in $OBSOLETE; do
    mkdir -p "$(dirname "$cores/$name")"
    echo "old header" >"$cores/$name"
  done
}

# Destinations of each release with the demo entry whose bytes each must hold.
demo_destinations() {
  case $1 in
  1.6.7)
    cat <<'EOF'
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
    ;;
  1.0.6)
    cat <<'EOF'
hardware/tools/pellix.exe pellix.exe
hardware/tools/arm/bin/arm-none-eabi-gcc.exe arm/bin/arm-none-eabi-gcc.exe
hardware/pellix/boards.txt 1.0.6/boards.txt
hardware/pellix/cores/pellix3/avr/wdt.h cores/pellix3/avr/wdt.h
libraries/Servo/Servo.cpp 1.0.6/libraries/Servo/Servo.cpp
libraries/AccelStepper/AccelStepper.h libraries/AccelStepper/AccelStepper.h
examples/Pellix/Serial/EchoBoth/EchoBoth.pde examples/Pellix/Serial/EchoBoth/EchoBoth.pde
examples/01.Basics/Blink/Blink.pde 1.0.6/examples/01.Basics/Blink/Blink.pde
hardware/tools/arm/arm-none-eabi/lib/libarm_cortexM4l_math.a armlib/libarm_cortexM4l_math.a
lib/keywords_pellix.txt 1.0.6/keywords_pellix.txt
lib/theme/theme.txt 1.0.6/theme.txt
EOF
    ;;
  esac
}

check_demo_install() {
  local arduino=$1 release=$2 before=$3 generator=$4 dest entry alias target absent name key
  local jar after classes cores
  while read -r dest entry; do
    cmp -s "$arduino/$dest" "$TREE/$entry" || fail "$dest does not hold the bytes of $entry"
  done < <(demo_destinations "$release")

  # Every alias holds the bytes of the entry it names.
  while IFS=$'\t' read -r _ _ name; do
    alias=${name%% --> *} target=${name#* --> }
    cmp -s "$arduino/$(demo_location "$release" TOOL_SUBDIR)$alias" "$TREE/$target" ||
      fail "alias $alias does not hold the bytes of $target"
  done < <("$generator" list "$TREE" | grep -F ' --> ')

  # Descriptions, pictures and the driver stay out.
  for absent in "$(demo_location "$release" LIBRARY_SUBDIR)AccelStepper.txt" \
    "$(demo_location "$release" LIBRARY_SUBDIR)AccelStepper.png" hardware/tools/cdcacm.inf \
    cdcacm.inf final.png; do
    [ ! -e "$arduino/$absent" ] || fail "$absent was installed"
  done
  # Entries of other releases stay out.
  [ "$release" = 1.0.6 ] || [ ! -e "$arduino/lib/keywords.txt" ] ||
    fail "lib/keywords.txt of 1.0.6 was installed"
  cores=$arduino/$(demo_location "$release" CORES_SUBDIR)
  for name in $OBSOLETE; do
    [ ! -e "$cores/$name" ] || fail "obsolete core file $name is still there"
  done
  printf '1.27' | cmp -s - "$arduino/lib/pellixkit.txt" ||
    fail "lib/pellixkit.txt does not hold exactly 1.27"
  # lib/ gains the payload's files there and the marker, nothing else (no lock file).
  comm -13 <(cd "$before" && find . ! -type d | sed 's|^\./|lib/|' | sort) \
    <(cd "$arduino/lib" && find . ! -type d | sed 's|^\./|lib/|' | sort) >"$WORK/lib-gained"
  { demo_destinations "$release" | cut -d' ' -f1 | grep '^lib/'; echo lib/pellixkit.txt; } |
    sort | comm -13 - "$WORK/lib-gained" >"$WORK/lib-extra"
  [ ! -s "$WORK/lib-extra" ] || fail "lib/ gained files the payload does not put there: $(cat "$WORK/lib-extra")"

  # Jars: valid, each class file in as its member, every other member as before.
  for key in ARDUINO_JAR_FILE1 ARDUINO_JAR_FILE2; do
    jar=$(demo_location "$release" "$key")
    [ -n "$jar" ] || continue
    after=$arduino/$jar
    classes=$TREE/$release/WINDOWS/$(basename "$jar")
    unzip -tq "$after" >/dev/null || fail "unzip -t fails on $jar"
    (cd "$classes" && find . -name '*.class' | sed 's|^\./||' | sort) >"$WORK/classes"
    [ -s "$WORK/classes" ] || fail "no class files for $jar"
    while read -r name; do
      unzip -p "$after" "$name" | cmp -s - "$classes/$name" ||
        fail "$jar member $name is not its class file"
    done <"$WORK/classes"
    while read -r name; do
      grep -qxF "$name" "$WORK/classes" && continue
      cmp -s <(unzip -p "$before/$(basename "$jar")" "$name") <(unzip -p "$after" "$name") ||
        fail "$jar member $name changed"
    done < <(unzip -Z1 "$before/$(basename "$jar")")
    sort -u <(unzip -Z1 "$before/$(basename "$jar")") "$WORK/classes" |
      cmp -s - <(unzip -Z1 "$after" | sort) ||
      fail "$jar holds other members than before plus the class files"
  done
  for jar in "$arduino"/lib/*.jar; do
    unzip -tq "$jar" >/dev/null || fail "unzip -t fails on ${jar#"$arduino"/}"
  done
}
