# Checks the demo payload's per-release control files and the sample Arduino
# folders that tools/make_sample_arduino.py makes from them, using unzip and
# coreutils cksum as the judges of the jars.
# Usage: bash sample_arduino_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
SRC=$3
TREE=$SRC/payload/demo
TOOL=$SRC/tools/make_sample_arduino.py
RELEASES="1.0.6 1.6.3 1.6.5-r5 1.6.6 1.6.7"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/checks.sh"

# The member names checked by a release's criteria file, one per line.
criteria_members() {
  sed -n 's/^zipcksum:.* //p' "$TREE/$1/WINDOWS/directory_criteria.txt"
}

# check_sample RELEASE [DIR OPTION]: every line of the criteria file must hold
# in the sample folder; the checked members must have the first pair of their line.
check_sample() {
  local v=$1 dir=${2:-$WORK/sample-$1} option=${3:-}
  if ! python3 "$TOOL" $option "$TREE" "$v" "$dir"; then
    fail "$v: make_sample_arduino $option failed"
    return
  fi
  local line kind arg jar checksum size member got
  while IFS= read -r line; do
    kind=${line%%:*} arg=${line#*:}
    case $kind in
      dir) [ -d "$dir/$arg" ] || fail "$v: folder $arg missing" ;;
      file) [ -f "$dir/$arg" ] || fail "$v: file $arg missing" ;;
      version)
        got=$(head -c 64 "$dir/$arg" 2>/dev/null)
        [[ $got == "${v%%-*}"* ]] || fail "$v: $arg reads '$got'" ;;
      zipcksum)
        read -r jar checksum size _ <<<"$arg"
        member=${arg##* }
        got=$(unzip -p "$dir/$jar" "$member" | cksum)
        [ "$got" = "$checksum $size" ] ||
          fail "$v: $jar $member has cksum '$got', want '$checksum $size'" ;;
    esac
  done <"$TREE/$v/WINDOWS/directory_criteria.txt"
  while IFS= read -r jar; do
    unzip -tq "$jar" >/dev/null || fail "$v: unzip -t fails on ${jar#"$dir"/}"
  done < <(find "$dir" -name '*.jar')
}

# The payload's class files: class-file magic, none on a checked member, and
# both members that the sample jars hold (replaced) and new ones (added).
check_class_files() {
  local v=$1 jar_dir member jar replaced=0 added=0 magic
  for jar_dir in "$TREE/$v/WINDOWS"/*.jar; do
    jar=$WORK/sample-$v/lib/$(basename "$jar_dir")
    while IFS= read -r member; do
      magic=$(od -An -tx1 -N4 "$jar_dir/$member" | tr -d ' ')
      [ "$magic" = cafebabe ] || fail "$v: $member does not begin with CA FE BA BE"
      criteria_members "$v" | grep -qxF "$member" &&
        fail "$v: $member would change a member that detection checks"
      if unzip -Z1 "$jar" 2>/dev/null | grep -qxF "$member"; then
        replaced=$((replaced + 1))
      else
        added=$((added + 1))
      fi
    done < <(cd "$jar_dir" && find . -name '*.class' | sed 's|^\./||')
  done
  [ "$replaced" -gt 0 ] || fail "$v: no class file replaces a sample jar member"
  [ "$added" -gt 0 ] || fail "$v: no class file adds a new member"
}

for v in $RELEASES; do
  check_sample "$v"
  check_class_files "$v"
done

# Real-size jars: the criteria still hold, and each jar has its release's
# member count and about its size (within 1%), the same bytes every time.
while read -r v jar members bytes; do
  dir=$WORK/real-$v
  [ -d "$dir" ] || check_sample "$v" "$dir" --real-size-jars
  got=$(unzip -Z1 "$dir/lib/$jar" | wc -l)
  [ "$got" -eq "$members" ] || fail "$v real-size lib/$jar has $got members, want $members"
  [ "$(unzip -Z1 "$dir/lib/$jar" | sort -u | wc -l)" -eq "$got" ] ||
    fail "$v real-size lib/$jar names a member twice"
  got=$(stat -c %s "$dir/lib/$jar")
  [ $((got * 100 / bytes)) -eq 99 ] || [ $((got * 100 / bytes)) -eq 100 ] ||
    fail "$v real-size lib/$jar is $got bytes, want about $bytes"
done <<'EOF'
1.0.6 pde.jar 1500 2600000
1.6.3 pde.jar 600 1300000
1.6.3 arduino-core.jar 600 1300000
1.6.7 pde.jar 600 1300000
1.6.7 arduino-core.jar 600 1300000
EOF
python3 "$TOOL" --real-size-jars "$TREE" 1.0.6 "$WORK/real-again" &&
  cmp -s "$WORK/real-1.0.6/lib/pde.jar" "$WORK/real-again/lib/pde.jar" ||
  fail "two real-size samples of 1.0.6 differ"

# Carried-only whole jar copies must be valid archives.
for copy in "$TREE"/*/WINDOWS/*.jar.*; do
  unzip -tq "$copy" >/dev/null || fail "unzip -t fails on ${copy#"$TREE"/}"
done
[ ! -e "$TREE/1.6.1/WINDOWS" ] || fail "1.6.1 must not be a detectable release"
[ ! -e "$TREE/1.0.6/WINDOWS/arduino-core.jar" ] ||
  fail "1.0.6 has no arduino-core.jar to patch"

# The 1.0.6 criteria are the real figures of that release, word for word.
cmp -s "$TREE/1.0.6/WINDOWS/directory_criteria.txt" - <<'EOF' || fail "1.0.6 criteria file differs"
version:lib/version.txt
file:arduino.exe
file:rxtxSerial.dll
file:cygwin1.dll
file:lib/core.jar
file:lib/RXTXcomm.jar
file:lib/core.jar
file:lib/keywords.txt
file:hardware/arduino/boards.txt
dir:hardware/arduino/cores
dir:libraries
dir:hardware/tools/avr/bin
dir:reference
dir:examples
zipcksum:lib/pde.jar 4048583089 41614 1866375555 45207 1084427193 45207 4144497611 44872 979960525 44899 4144497611 44872 processing/app/Base.class
zipcksum:lib/pde.jar 3680432699 39966 3085257778 42871 3085257778 42871 3085257778 42871 3085257778 42871 2578402968 42881 processing/app/Editor.class
EOF

# Locations: the byte counts confirm the separators and blank lines.
while read -r v bytes first; do
  file=$TREE/$v/WINDOWS/locations.txt
  [ "$(wc -c <"$file")" -eq "$bytes" ] || fail "$v locations.txt is not $bytes bytes"
  [ "$(head -n 1 "$file")" = "# $first" ] || fail "$v locations.txt does not begin with # $first"
done <<'EOF'
1.0.6 611 OS_WINDOWS
1.6.3 684 OS_LINUX
1.6.5-r5 684 OS_LINUX
1.6.6 684 OS_LINUX
1.6.7 684 OS_LINUX
EOF

# Values as the installer reads them: the first quoted text after the key.
while read -r key old new; do
  for v in 1.0.6 1.6.7; do
    want=$new
    [ "$v" = 1.0.6 ] && want=$old
    got=$(sed -n "s/^$key[[:space:]]*\"\([^\"]*\)\".*/\1/p" "$TREE/$v/WINDOWS/locations.txt")
    [ "${got:--}" = "$want" ] || fail "$v $key is '$got', want '$want'"
  done
done <<'EOF'
TOOL_SUBDIR hardware/tools/ hardware/tools/
ARMLIB_SUBDIR hardware/tools/arm/arm-none-eabi/lib/ hardware/tools/arm/arm-none-eabi/lib/
LIBRARY_SUBDIR libraries/ hardware/pellix/avr/libraries/
CORES_SUBDIR hardware/pellix/cores/ hardware/pellix/avr/cores/
KEYWORDS_SUBDIR lib/ lib/
VERSION_SUBDIR lib/ lib/
EXAMPLES_SUBDIR examples/ examples/
BOARDS_SUBDIR hardware/pellix/ hardware/pellix/avr/
ARDUINO_JAR_FILE1 lib/pde.jar lib/pde.jar
ARDUINO_JAR_FILE2 - lib/arduino-core.jar
EOF
for v in 1.6.3 1.6.5-r5 1.6.6; do
  cmp -s "$TREE/$v/WINDOWS/locations.txt" "$TREE/1.6.7/WINDOWS/locations.txt" ||
    fail "$v locations.txt differs from 1.6.7's"
done

# The tool never writes into a user's folder and names a missing release.
mkdir -p "$WORK/used" "$WORK/empty"
echo "user sketch" >"$WORK/used/sketch.ino"
touch "$WORK/plain-file"
while read -r release dest expect_rc expect_text; do
  out=$(python3 "$TOOL" "$TREE" "$release" "$WORK/$dest" 2>&1)
  rc=$?
  if [ "$expect_rc" = 0 ]; then
    [ "$rc" -eq 0 ] || fail "$release into $dest failed: $out"
    continue
  fi
  [ "$rc" -ne 0 ] || fail "$release into $dest succeeded"
  [[ $out == *"$expect_text"* ]] || fail "$release into $dest: message '$out'"
done <<'EOF'
1.6.7 empty 0 -
1.6.1 fresh-161 1 no criteria file
9.9.9 fresh-999 1 no criteria file
1.6.7 used 1 not an empty folder
1.6.7 plain-file 1 not an empty folder
EOF
[ ! -e "$WORK/fresh-161" ] || fail "a folder was made for 1.6.1"
[ "$(ls "$WORK/used")" = sketch.ino ] && [ "$(cat "$WORK/used/sketch.ino")" = "user sketch" ] ||
  fail "the user's folder was changed"
[ -s "$WORK/plain-file" ] && fail "the plain file was written"

finish sample Arduino
