# pellixkit-install from outside, with no X display (DISPLAY unset for every
# run): installs equal to the wizard's for the same choices, every exit status
# reached for real, --libraries, --verify, the log of one small install, and
# progress on a terminal and elsewhere.
# The wizard's runs use the X display of the test suite (DISPLAY).
# Usage: bash cli_install_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
INSTALLER=$1
SRC=$3
CLI=$5
TREE=$SRC/payload/demo
. "$(dirname "$0")/checks.sh"
# A simulated Windows without the driver, and a temporary folder for its
# package; the unprivileged runs must reach the program and the samples.
work_folder
. "$(dirname "$0")/installer_gui.sh"
chmod 755 "$WORK"
chmod 1777 "$WORK/tmp"

cli() { env -u DISPLAY "$CLI" "$@"; }
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups env -u DISPLAY "$CLI" "$@"; }

# wizard_install HOME LIBRARIES: the wizard clicked through into the sample
# in HOME's Downloads, with every library ("all") or none ("none")
wizard_install() {
  local step
  start_installer "$1" "$INSTALLER" || {
    fail "no wizard window"
    return
  }
  for step in next skip next; do
    wait_usable "$step" || fail "wizard: \"$step\" never became usable"
    click "$step"
  done
  wait_usable next || fail "wizard: the libraries page's \"Next\" never became usable"
  # The clicks reach the window in order, and a page changes within its
  # button's callback: "None" lands on the libraries page.
  if [ "$2" = none ]; then
    click none
  fi
  click next
  wait_usable install || fail "wizard: \"Install\" never became usable"
  click install
  wait_usable done 60 || fail "wizard: \"Done\" never became usable"
  click done
  wait_exit 10 || fail "wizard: did not end after \"Done\""
  INSTALLER_PID=
}

# --- the same result as the wizard -----------------------------------------
for choice in 1.6.7:all 1.0.6:none; do
  release=${choice%%:*} libraries=${choice#*:}
  home=$WORK/home-$release
  mkdir -p "$home/Documents"
  sample "$release" "$home/Downloads/arduino-$release"
  wizard_install "$home" "$libraries"
  sample "$release" "$WORK/cli-$release"
  run_status 0 "install $release --libraries=$libraries" \
    cli --dir="$WORK/cli-$release" --libraries="$libraries" --no-driver
  same_install "$home/Downloads/arduino-$release" "$WORK/cli-$release" "$release $libraries"
done
[ -d "$WORK/cli-1.6.7/hardware/pellix/avr/libraries/AccelStepper" ] ||
  fail "1.6.7 all: AccelStepper was not installed"
[ ! -e "$WORK/cli-1.0.6/libraries/AccelStepper" ] || fail "1.0.6 none: AccelStepper was installed"

# --- the exit statuses -----------------------------------------------------
sample 1.6.7 "$WORK/a"
run_status 1 "an unknown option" cli --dir="$WORK/a" --frobnicate
grep -q "unknown option --frobnicate" "$WORK/err" || fail "an unknown option is not named"
run_status 1 "an option without its value" cli --dir
run_status 1 "an argument" cli "$WORK/a"
run_status 1 "a folder path too long to hold" cli --dir="$WORK/$(printf 'x%.0s' $(seq 300))"

mkdir -p "$WORK/not-arduino"
run_status 2 "a folder that is no Arduino" cli --dir="$WORK/not-arduino" --no-driver
grep -q "is not a supported Arduino folder" "$WORK/err" || fail "status 2 does not say why"
grep -q "Does not match Arduino 1.6.7" "$WORK/err" || fail "status 2 does not show the checks"

sample 1.6.7 "$WORK/newer"
printf '1.28' >"$WORK/newer/lib/pellixkit.txt"
run_status 3 "a newer marker" cli --dir="$WORK/newer" --no-driver
grep -q "Pellixkit 1.28 is installed in this copy of Arduino !!!" "$WORK/err" ||
  fail "status 3 does not show the guard's text"
[ -z "$(find "$WORK/newer" -newer "$WORK/newer/lib/pellixkit.txt" -type f)" ] ||
  fail "status 3 changed files"

# Root owns the sample: the unprivileged user may read it, not write it.
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: statuses 4 and 5 need root to run the installer as an unprivileged user"
else
  sample 1.6.7 "$WORK/read-only"
  run_status 4 "a read-only folder, unprivileged" as_nobody --dir="$WORK/read-only" --no-driver
  grep -q 'the install stopped at entry 0 (diskforge.exe)' "$WORK/err" || fail "status 4 names no entry"
  # The undo record is the run's first write.
  grep -qF 'Unable to write the undo record "pellixkit-undo.zip".' "$WORK/err" ||
    fail "status 4 gives no message"
  grep -q 'administrator access' "$WORK/err" || fail "status 4 gives no advice"
  [ ! -e "$WORK/read-only/lib/pellixkit.txt" ] || fail "status 4 wrote the version marker"

  sample 1.6.7 "$WORK/user"
  chown -R nobody "$WORK/user"
  run_status 5 "--driver without administrator rights" as_nobody --dir="$WORK/user" --driver
  grep -q "USB serial driver: not installed: installing it needs administrator access" "$WORK/err" ||
    fail "status 5 does not say why"
  [ -e "$WORK/user/lib/pellixkit.txt" ] || fail "status 5: the files were not installed"
fi

# The first installer, paused by its install watcher after its first file
# while it holds the folder; the second is refused, naming the process that
# holds the lock, and may go on once the first is done.
sample 1.6.7 "$WORK/busy"
mkfifo "$WORK/go"
"$4/tests/headless_install" --pause-after=hardware/tools/diskforge.exe "$WORK/busy/" \
  <"$WORK/go" >"$WORK/first.out" 2>&1 &
first=$!
exec 8>"$WORK/go"
wait_locked "$WORK/busy/.pellixkit-install.lock" ||
  fail "the first installer never took the folder's lock"
run_status 6 "a second installer" cli --dir="$WORK/busy" --no-driver
grep -qF "Another installation into \"$WORK/busy/\" is running.  Wait for it to finish, then try again.  The lock is held by process $first of user root." \
  "$WORK/err" || fail "status 6 does not say why: $(cat "$WORK/err")"
[ ! -e "$WORK/busy/lib/pellixkit.txt" ] || fail "status 6: the second installer installed"
echo go >&8
exec 8>&-
wait "$first" || fail "the first installer failed: $(cat "$WORK/first.out")"
grep -qx paused "$WORK/first.out" || fail "the first installer never paused"
run_status 0 "installing after the first installer is done" cli --dir="$WORK/busy" --no-driver

sample 1.6.7 "$WORK/not-installed"
run_status 7 "--verify where nothing was installed" cli --dir="$WORK/not-installed" --verify
grep -qx $'missing\tlib/pellixkit.txt' "$WORK/out" || fail "--verify does not list the marker"
grep -qx $'missing\tlib/pde.jar\tcc/arduino/packages/MonitorFactory.class' "$WORK/out" ||
  fail "--verify does not list a member that is not there"

# As administrator the driver is installed into the simulated system.
sample 1.6.7 "$WORK/admin"
run_status 0 "as administrator" cli --dir="$WORK/admin" --log="$WORK/admin.log"
grep -q "USB serial driver: installed" "$WORK/err" || fail "the driver was not installed"
ls "$WORK/windows/inf" | grep -q '^oem.*\.inf$' || fail "no INF copy in the simulated system"
grep -qP '^driver\tcopied\t.*cdcacm\.inf\t.*oem[0-9]+\.inf$' "$WORK/admin.log" ||
  fail "the log does not tell the driver copy"
run_status 0 "the driver present" cli --dir="$WORK/admin" --driver
grep -q "USB serial driver: present: USB Serial driver is installed." "$WORK/err" ||
  fail "a present driver is not told"

# --- links below the Arduino folder ------------------------------------------
# Someone who may write into the folder plants links to outside: the check
# before the first write walks as the run does, so the install stops before
# anything is written, naming the link, and changes nothing outside.
# snapshot DIR: every name below DIR with its kind, and each file's checksum
snapshot() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec cksum {} + | sort); }
link_refusal='is a link.  The installer does not follow links inside the Arduino folder. Nothing was installed.'
# The link below the folder, ln's option, its target below outside/, the
# refusal after the link's name.
while IFS='|' read -r link how target refusal; do
  sample 1.6.7 "$WORK/linked"
  rm -rf "$WORK/outside"
  mkdir -p "$WORK/outside/tools" "$WORK/outside/cores"
  for file in tools/diskforge.exe cores/Arduino.h cores/core_id.h boards.txt; do
    echo "outside $file" >"$WORK/outside/$file"
  done
  mkdir -p "$(dirname "$WORK/linked/$link")"
  rm -rf "${WORK:?}/linked/$link"
  ln $how "$WORK/outside/$target" "$WORK/linked/$link"
  snapshot "$WORK/outside" >"$WORK/outside-before"
  snapshot "$WORK/linked" >"$WORK/linked-before"
  run_status 4 "$link ($how)" cli --dir="$WORK/linked" --no-driver --log="$WORK/linked.log"
  grep -qP "^stopped\t0\t" "$WORK/linked.log" ||
    fail "$link ($how): the run did not stop before its first entry: $(grep -P '^(stopped|error)\t' "$WORK/linked.log")"
  grep -qF "\"$link\" $refusal" "$WORK/err" || fail "$link ($how): no refusal naming it: $(head -c 600 "$WORK/err")"
  snapshot "$WORK/outside" | cmp -s - "$WORK/outside-before" || fail "$link ($how): the outside folder changed"
  snapshot "$WORK/linked" | cmp -s - "$WORK/linked-before" || fail "$link ($how): something was written"
done <<EOF
hardware/tools|-s|tools|$link_refusal
hardware/pellix/avr/cores/pellix|-s|cores|$link_refusal
hardware/pellix/avr/cores/pellix3/core_id.h|-s|cores/core_id.h|$link_refusal
EOF
# A file with other names is replaced by a new file at its name: the other
# name, outside, keeps its content.
sample 1.6.7 "$WORK/linked"
echo "outside boards" >"$WORK/outside/boards.txt"
mkdir -p "$WORK/linked/hardware/pellix/avr"
ln -P "$WORK/outside/boards.txt" "$WORK/linked/hardware/pellix/avr/boards.txt"
run_status 0 "a hard-linked boards.txt" cli --dir="$WORK/linked" --no-driver
[ "$(cat "$WORK/outside/boards.txt")" = "outside boards" ] || fail "a hard-linked boards.txt: the other name changed"
cmp -s "$WORK/linked/hardware/pellix/avr/boards.txt" "$TREE/1.6.7/boards.txt" ||
  fail "a hard-linked boards.txt does not hold the payload's bytes"
# A FIFO at a file's name is never opened for writing, so nothing waits on it.
sample 1.6.7 "$WORK/piped"
mkdir -p "$WORK/piped/hardware/pellix/avr"
mkfifo "$WORK/piped/hardware/pellix/avr/boards.txt"
run_status 4 "a FIFO at a file's name" timeout 120 env -u DISPLAY "$CLI" --dir="$WORK/piped" --no-driver
grep -qF '"hardware/pellix/avr/boards.txt" is a FIFO, device or socket.  The installer writes only into plain files.' \
  "$WORK/err" || fail "a FIFO at a file's name: no message naming it: $(head -c 600 "$WORK/err")"

# --log names a file of its own: a link there (to a file of root's), a file
# with other names, or a FIFO is refused with status 1 before anything is
# done, and what it leads to keeps its bytes.
printf "root's own file\n" >"$WORK/roots-file"
chmod 600 "$WORK/roots-file"
for kind in link hard-link fifo; do
  sample 1.6.7 "$WORK/log-target"
  rm -f "$WORK/bad.log"
  case $kind in
  link) ln -s "$WORK/roots-file" "$WORK/bad.log" ;;
  hard-link) ln "$WORK/roots-file" "$WORK/bad.log" ;;
  fifo) mkfifo "$WORK/bad.log" ;;
  esac
  snapshot "$WORK/log-target" >"$WORK/log-target-before"
  run_status 1 "--log at a $kind" timeout 120 env -u DISPLAY "$CLI" --dir="$WORK/log-target" \
    --no-driver --log="$WORK/bad.log"
  grep -qF "The log file \"$WORK/bad.log\"" "$WORK/err" ||
    fail "--log at a $kind: no message naming it: $(head -c 600 "$WORK/err")"
  [ "$(cat "$WORK/roots-file")" = "root's own file" ] || fail "--log at a $kind: root's file was changed"
  snapshot "$WORK/log-target" | cmp -s - "$WORK/log-target-before" ||
    fail "--log at a $kind: something was installed"
done

# A folder of the log's path that another user replaced by a link to a folder
# of root's: refused, root's file there keeps its bytes and nothing is made
# there; a link of root's in a folder only root writes is followed.
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$WORK/roots-logs" "$WORK/users/logs"
  printf "root's own log\n" >"$WORK/roots-logs/pellixkit.log"
  chmod 600 "$WORK/roots-logs/pellixkit.log"
  chown nobody "$WORK/users" "$WORK/users/logs"
  sample 1.6.7 "$WORK/log-target"
  setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c \
    "mv '$WORK/users/logs' '$WORK/users/old' && ln -s '$WORK/roots-logs' '$WORK/users/logs'" ||
    fail "the user could not replace the log's folder by a link"
  for log in pellixkit.log new.log; do
    run_status 1 "--log below a user's link ($log)" cli --dir="$WORK/log-target" --no-driver \
      --log="$WORK/users/logs/$log"
    grep -qF "The log file \"$WORK/users/logs/$log\" is reached through the link \"logs\"" "$WORK/err" ||
      fail "--log below a user's link: no message naming it: $(head -c 600 "$WORK/err")"
  done
  [ "$(cat "$WORK/roots-logs/pellixkit.log")" = "root's own log" ] ||
    fail "--log below a user's link: root's file was changed"
  [ "$(ls "$WORK/roots-logs")" = pellixkit.log ] || fail "--log below a user's link made a file there"
  ln -s "$WORK/roots-logs" "$WORK/roots-link"
  run_status 0 "--log below root's own link" cli --dir="$WORK/log-target" --no-driver \
    --log="$WORK/roots-link/new.log"
  grep -q '^result'$'\t''0' "$WORK/roots-logs/new.log" || fail "--log below root's own link wrote no log"
fi

# A folder name with a line feed, tabs and a carriage return cannot add a
# line or a field to the log: it has one result line, the true one.
forged=$(printf '%s/x\nresult\t0\tinstalled\t\r\ny' "$WORK")
run_status 2 "a folder name with a line feed and a tab" cli --dir="$forged" --no-driver --log="$WORK/forged.log"
[ "$(grep -c '^result' "$WORK/forged.log")" = 1 ] ||
  fail "the log of a forged folder name has $(grep -c '^result' "$WORK/forged.log") result lines"
[ "$(tail -n 1 "$WORK/forged.log" | cut -f1,2)" = "$(printf 'result\t2')" ] ||
  fail "the log's last line is $(tail -n 1 "$WORK/forged.log")"
grep -qxF "$(printf 'folder\t%s/x\\nresult\\t0\\tinstalled\\t\\r\\ny/' "$WORK")" "$WORK/forged.log" ||
  fail "the folder line is not escaped: $(grep '^folder' "$WORK/forged.log")"

# A relative --log is reached from the current folder.
mkdir -p "$WORK/cwd/logs"
run_status 2 "a relative --log" env -C "$WORK/cwd" -u DISPLAY "$CLI" --dir="$WORK/cwd" --no-driver \
  --log=logs/../rel.log
grep -q '^result'$'\t''2' "$WORK/cwd/rel.log" || fail "a relative --log wrote no log there"

# The chosen folder itself may be a link.
sample 1.6.7 "$WORK/kept-elsewhere"
ln -s "$WORK/kept-elsewhere" "$WORK/chosen-link"
run_status 0 "a folder chosen through a link" cli --dir="$WORK/chosen-link" --no-driver
[ -e "$WORK/kept-elsewhere/lib/pellixkit.txt" ] || fail "a folder chosen through a link was not installed"

# --- --libraries and --list-libraries ---------------------------------------
run_status 0 "--list-libraries" cli --list-libraries
[ "$(cut -f1 "$WORK/out" | tr '\n' ' ')" = "AccelStepper Bounce Encoder FreqCount Keypad OneWire ShiftPWM Time " ] ||
  fail "--list-libraries lists $(cut -f1 "$WORK/out" | tr '\n' ' ')"
grep -qx $'Bounce\tBounce reads pushbuttons and switches reliably. Mechanical contacts chatter for a few milliseconds when they open or close; Bounce waits until the signal is stable and reports each press and release once.' \
  "$WORK/out" || fail "--list-libraries does not give Bounce's description"

sample 1.6.7 "$WORK/subset"
run_status 0 "a subset of libraries" cli --dir="$WORK/subset" --libraries=Bounce,Time --no-driver
[ "$(ls "$WORK/subset/hardware/pellix/avr/libraries" | tr '\n' ' ')" = "Bounce SPI Servo Time " ] ||
  fail "--libraries=Bounce,Time installs $(ls "$WORK/subset/hardware/pellix/avr/libraries" | tr '\n' ' ')"
run_status 0 "--verify of the subset" cli --dir="$WORK/subset" --libraries=Bounce,Time --verify
run_status 7 "--verify with another subset" cli --dir="$WORK/subset" --libraries=Keypad --verify
grep -q $'^missing\thardware/pellix/avr/libraries/Keypad/' "$WORK/out" ||
  fail "--verify with another subset lists no Keypad file"

sample 1.6.7 "$WORK/unknown"
run_status 1 "an unknown library" cli --dir="$WORK/unknown" --libraries=Bounce,Servo --no-driver
grep -q 'unknown library "Servo" in --libraries' "$WORK/err" || fail "the unknown library is not named"
grep -q $'^Keypad\t' "$WORK/err" || fail "the known libraries are not listed"
[ ! -e "$WORK/unknown/hardware" ] || fail "an unknown library still installed files"

# --- --verify ---------------------------------------------------------------
run_status 0 "--verify of a fresh install" cli --dir="$WORK/admin" --verify
[ ! -s "$WORK/out" ] || fail "--verify of a fresh install lists $(head -3 "$WORK/out")"
printf 'changed' >>"$WORK/admin/hardware/pellix/avr/boards.txt"
(cd "$WORK" && mkdir -p member/processing/app && printf 'changed' >member/processing/app/Preferences.class &&
  cd member && zip -q "$WORK/admin/lib/pde.jar" processing/app/Preferences.class)
run_status 7 "--verify after changes" cli --dir="$WORK/admin" --verify
printf 'different\thardware/pellix/avr/boards.txt\ndifferent\tlib/pde.jar\tprocessing/app/Preferences.class\n' |
  cmp -s - <(sort "$WORK/out") || fail "--verify after changes lists: $(cat "$WORK/out")"

# --- the log of one small install --------------------------------------------
sample 1.6.7 "$WORK/logged"
cores=$WORK/logged/hardware/pellix/avr/cores
mkdir -p "$cores/pellix3"
echo "old header" >"$cores/pellix3/core_id.h"
run_status 0 "a logged install" cli --dir="$WORK/logged/" --libraries=none --log="$WORK/log" --no-driver
log=$WORK/log
[ "$(head -n 1 "$log")" = "$(printf 'command\t%s\t--dir=%s\t--libraries=none\t--log=%s\t--no-driver' \
  "$CLI" "$WORK/logged/" "$log")" ] || fail "the log's first line is $(head -n 1 "$log")"
for line in $'libraries\tnone' "$(printf 'folder\t%s/' "$WORK/logged")" \
  "$(printf 'detect\tDirectory: %s/' "$WORK/logged")" $'detect\t    Found Arduino 1.6.7' \
  $'release\t1.6.7' "$(printf 'write\t%s\thardware/tools/pellix.exe' "$(stat -c %s "$TREE/pellix.exe")")" \
  "$(printf 'write\t%s\thardware/tools/arm/bin/arm-none-eabi-g++.exe' \
    "$(stat -c %s "$TREE/arm/bin/arm-none-eabi-c++.exe")")" \
  $'add\t320\tlib/pde.jar\tcc/arduino/packages/MonitorFactory.class' \
  $'replace\t320\tlib/pde.jar\tprocessing/app/Preferences.class' \
  $'delete\thardware/pellix/avr/cores/pellix3/core_id.h' $'write\t4\tlib/pellixkit.txt' \
  $'driver\tskipped\tby request (--no-driver)'; do
  grep -qxF "$line" "$log" || fail "the log lacks the line: $line"
done
kinds='checks walks creates writes closes waits jars record unpacks total'
grep -qP "^times$(printf '\\t%s\\t[0-9]+\\.[0-9]{3}' $kinds)\$" "$log" ||
  fail "the log's times line is not each kind of work with its seconds: $(grep '^times' "$log")"
[ "$(tail -n 1 "$log")" = "$(printf 'result\t0\tinstalled (and the driver installed, present, or skipped by request)')" ] ||
  fail "the log's last line is $(tail -n 1 "$log")"
# Every file the install wrote has its line, and the folder gained no other
# (no lock file either) but the undo record.
sample 1.6.7 "$WORK/pristine"
files() { (cd "$1" && find . ! -type d ! -name '*.jar' | sed 's|^\./||' | sort); }
# The undo record is the run's own, not a file it installs.
comm -23 <(files "$WORK/logged" | grep -vx pellixkit-undo.zip) <(files "$WORK/pristine") >"$WORK/gained"
grep $'^write\t' "$log" | cut -f3 | sort -u | cmp -s - "$WORK/gained" ||
  fail "the log's write lines are not the files the folder gained"
members=$(grep -cE $'^(add|replace)\t' "$log")
classes=$(cd "$TREE/1.6.7/WINDOWS" && find pde.jar arduino-core.jar -name '*.class' | wc -l)
[ "$members" = "$classes" ] || fail "the log puts $members jar members, the payload has $classes classes"
[ "$(grep -vcP '^[a-z]+\t' "$log")" = 0 ] || fail "the log has lines without a key and a tab"

# --- progress -----------------------------------------------------------------
grep -c '^Installing: [0-9]*0% ([0-9]* of [0-9]* entries)$' "$WORK/err" | grep -qx 10 ||
  fail "progress into a file is not one line per 10%: $(grep Installing "$WORK/err")"
sample 1.6.7 "$WORK/terminal"
script -qec "env -u DISPLAY '$CLI' --dir='$WORK/terminal' --no-driver" /dev/null >"$WORK/tty" ||
  fail "the install on a terminal failed"
total=$("$2" list "$TREE" | wc -l)
grep -q $'\r100%  '"$total/$total"'  pellixkit.txt' "$WORK/tty" || fail "no updating progress line on a terminal"
! grep -q '^Installing: ' "$WORK/tty" || fail "progress lines on a terminal"

# --- help and version ------------------------------------------------------------
run_status 0 "--help" cli --help
grep -q '^  6  another installation into that folder is running$' "$WORK/out" ||
  fail "--help lacks the exit statuses"
run_status 0 "--version" cli --version
grep -q '1\.27' "$WORK/out" || fail "--version does not say 1.27"

finish pellixkit-install
