#!/usr/bin/env bash
# full_disk_test.sh -- whole installs into an Arduino 1.0.6 sample (real-size
# jars) on a small tmpfs. With less free space than the room the installer
# states, pellixkit-install refuses before its first write (8), naming both
# figures, and the folder stays as it was; with exactly that room free it
# installs. Filled by another program once the run has begun, during a
# file write or during a jar rewrite, the run must stop at that entry with
# its message (the system's reason after a file's), leave the jars valid
# and as they were, write no version marker and report failure.
# The tmpfs is mounted in a private mount namespace (unshare -m), which needs
# root; where mounting is not permitted the test says so and skips.
#
# Called as: bash full_disk_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -uo pipefail
source_dir=$3
build_dir=$4
cli=$5
driver="$build_dir/tests/headless_install"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/checks.sh"

mnt="$work/disk"
mkdir "$mnt"
if ! unshare -m --propagation private mount -t tmpfs -o size=8m tmpfs "$mnt" 2>"$work/err"; then
  echo "skipped: mounting a tmpfs in a private mount namespace is not permitted here" \
    "($(cat "$work/err"))"
  exit 0
fi

python3 "$source_dir/tools/make_sample_arduino.py" --real-size-jars "$source_dir/payload/demo" \
  1.0.6 "$work/sample/" || fail "make_sample_arduino failed"

# on_disk FREE COMMAND...: inside a private namespace, mounts the disk,
# copies the sample onto it as $mnt/arduino, fills the disk to leave FREE
# bytes and runs COMMAND (a shell command; $mnt and $work are set), whose
# exit status it prints with the free bytes before and after it. The
# folder stays in $work/after for the checks.
on_disk() {
  unshare -m --propagation private bash -c '
    set -e
    mnt=$1 work=$2 free=$3
    mount -t tmpfs -o size=8m tmpfs "$mnt"
    cp -a "$work/sample" "$mnt/arduino"
    avail=$(( $(stat -f -c "%a * %S" "$mnt") ))
    [ "$avail" -le "$free" ] || fallocate -l $((avail - free)) "$mnt/filler"
    before=$(( $(stat -f -c "%a * %S" "$mnt") ))
    set +e
    (eval "$4")
    status=$?
    echo "$status $before $(( $(stat -f -c "%a * %S" "$mnt") ))"
    rm -rf "$work/after" && cp -a "$mnt/arduino" "$work/after"
  ' _ "$mnt" "$work" "$1" "$2"
}

# The room the installer states, from the log of a --verify run.
read -r status _ <<<"$(on_disk 8388608 "'$cli' --dir=\"\$mnt/arduino/\" --verify --log=\"\$work/verify.log\" >/dev/null 2>&1")"
needed=$(awk -F'\t' '$1 == "space" { print $2 }' "$work/verify.log")
[ -n "$needed" ] || fail "--verify logged no space line: $(cat "$work/verify.log")"
unit=$(stat -f -c %S "$mnt")

# folder_state DIR: every entry of DIR, and each file's sum
folder_state() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec cksum {} + | sort); }
folder_state "$work/sample" >"$work/sample-state"

install_cli="'$cli' --dir=\"\$mnt/arduino/\" --no-driver 2>\"\$work/stderr\" >/dev/null"
read -r status _ <<<"$(on_disk $((needed - unit)) "$install_cli")"
[ "$status" = 8 ] || fail "one unit short of $needed bytes: pellixkit-install exited '$status', not 8"
grep -Eq '^pellixkit-install: Pellixkit needs [0-9]+ MB on the disk that holds "[^"]+/arduino/", and only [0-9]+ MB are free\. Free some space, then run pellixkit-install again\.$' \
  "$work/stderr" || fail "the refusal said '$(cat "$work/stderr")'"
folder_state "$work/after" | cmp -s - "$work/sample-state" ||
  fail "the refused install changed the folder"

read -r status before after <<<"$(on_disk "$needed" "$install_cli")"
[ "$status" = 0 ] || fail "with the $needed bytes it states free, the install exited '$status': $(cat "$work/stderr")"
echo "stated $needed bytes; the install used $((before - after)) bytes in the end"

# Each case: the file whose write pauses the run, the free bytes left on
# the disk then, and the message the run must end with (an extended
# regular expression).
cases=(
  'file write|hardware/tools/diskforge.exe|0|^headless_install: (Unable to write file|Error while writing to file|Error closing file) "hardware/tools/pellix\.exe"\. No space left on device\.$'
  'jar rewrite|hardware/tools/diskforge.exe|1048576|^headless_install: Unable to write changes to "lib/pde\.jar", (replacing|adding) object "[^"]+"\. No space left on device\.$'
)

for row in "${cases[@]}"; do
  IFS='|' read -r what pause free message <<<"$row"
  # The run pauses after its check, once a file is written; the disk is
  # filled then, and the run goes on.
  fill_during_run="
    coproc run { '$driver' --pause-after='$pause' \"\$mnt/arduino/\" 2>\"\$work/stderr\"; }
    read -r said <&\"\${run[0]}\"
    avail=\$(( \$(stat -f -c '%a * %S' \"\$mnt\") ))
    [ \"\$avail\" -le $free ] || fallocate -l \$((avail - $free)) \"\$mnt/filler2\"
    echo go >&\"\${run[1]}\"
    wait \"\$run_PID\""
  read -r status _ <<<"$(on_disk 8388608 "$fill_during_run")"
  [ "$status" = 1 ] || fail "$what: the install exited '$status', not 1 (failed)"
  grep -Eq "$message" "$work/stderr" ||
    fail "$what: the install said '$(cat "$work/stderr")', not /$message/"
  [ ! -e "$work/after/lib/pellixkit.txt" ] || fail "$what: a version marker was written"
  for jar in "$work"/sample/lib/*.jar; do
    name=lib/$(basename "$jar")
    unzip -tqq "$work/after/$name" >/dev/null || fail "$what: $name fails unzip -t"
    cmp -s "$jar" "$work/after/$name" || fail "$what: $name changed"
  done
  left=$(cd "$work/after/lib" && ls | grep -E '^pde\.jar\.[A-Za-z0-9]{6}$' | tr '\n' ' ')
  echo "$what: stopped with: $(cat "$work/stderr"); temporary files left: ${left:-none}"
done

finish "full disk"
