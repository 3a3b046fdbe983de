#!/usr/bin/env bash
# full_disk_test.sh -- whole installs into an Arduino 1.0.6 sample (real-size
# jars) on a small tmpfs that fills up: once during a file write, once during
# a jar rewrite. Each run must stop at that entry with its message, leave the
# jars valid and as they were, write no version marker and report failure.
# The tmpfs is mounted in a private mount namespace (unshare -m), which needs
# root; where mounting is not permitted the test says so and skips.
#
# Called as: bash full_disk_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$3
build_dir=$4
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

# Each case: the free bytes left on the disk, and the message the run must
# end with (an extended regular expression).
cases=(
  'file write|0|^headless_install: (Unable to write file|Error while writing to file|Error closing file) "hardware/tools/diskforge\.exe"\.$'
  'jar rewrite|1048576|^headless_install: Unable to write changes to "lib/pde\.jar", (replacing|adding) object "[^"]+"\.$'
)

# Runs inside the private namespace: mounts the disk, copies the sample onto
# it, fills it to leave FREE bytes and installs. Prints the install's exit
# status; the folder stays in $work/after for the checks.
install_on_full_disk() {
  local free=$1
  unshare -m --propagation private bash -c '
    set -e
    mnt=$1 work=$2 driver=$3 free=$4
    mount -t tmpfs -o size=8m tmpfs "$mnt"
    cp -a "$work/sample" "$mnt/arduino"
    avail=$(( $(stat -f -c "%a * %S" "$mnt") ))
    [ "$avail" -le "$free" ] || fallocate -l $((avail - free)) "$mnt/filler"
    set +e
    "$driver" "$mnt/arduino/" 2>"$work/stderr"
    echo $?
    rm -rf "$work/after" && cp -a "$mnt/arduino" "$work/after"
  ' _ "$mnt" "$work" "$driver" "$free"
}

for row in "${cases[@]}"; do
  IFS='|' read -r what free message <<<"$row"
  status=$(install_on_full_disk "$free")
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
