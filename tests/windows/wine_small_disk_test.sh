# Under Wine: pellixkit-install.exe into a sample Arduino 1.6.7 on a small
# disk, a 16 MB tmpfs shown to Wine as drive E:. --verify with --log gives
# the bytes the install needs there and those free (the log's "space" line;
# the free bytes must be the disk's). With a block less than that free, the
# run refuses (8), saying how many MB it needs and how many are free, with
# the folder as it was; with just that much free (to the block) it
# installs, logging the figures before its first write. With the sample's
# small jars the bytes it states are at most 10 % above those the install
# leaves used; a real release's jars are each rewritten beside the old one,
# which the room counts once more, so with those only the install's
# completing within the stated room is checked.
# The tmpfs is mounted in a private mount namespace (unshare -m), which
# needs root; where mounting is not permitted the test says so and skips.
# Wine's server opens the files for its programs, so it runs in that
# namespace too: the script runs itself there (--inside), with no server of
# its prefix left outside. 64-bit only.
# Programs (harness.sh): PROGRAM, pellixkit-install.exe.
set -u
INSIDE=
if [ "${1:-}" = --inside ]; then
  INSIDE=yes
  shift
fi
. "$(dirname "$0")/harness.sh"
wine_test --prefix=disk --end-server "$@"
DRIVE=$PREFIX/dosdevices/e:

if [ -z "$INSIDE" ]; then
  CLEANUP=("$DRIVE")
  mkdir "$WORK/disk"
  unshare -m --propagation private mount -t tmpfs -o size=16m tmpfs "$WORK/disk" 2>"$WORK/err" ||
    skip "mounting a tmpfs in a private mount namespace is not permitted here ($(cat "$WORK/err"))"
  "${WINE[@]}" wineserver -k 2>/dev/null
  HARNESS_WORK=$WORK unshare -m --propagation private bash "$0" --inside "$@"
  exit
fi

# Inside the namespace, WORK from outside.
DISK=$WORK/disk
mount -t tmpfs -o size=16m tmpfs "$DISK" || {
  echo "FAIL: no tmpfs in the namespace"
  exit 1
}
ln -sfn "$DISK" "$DRIVE"
ARDUINO=$DISK/arduino
LOG=$PREFIX/drive_c/pellixkit-disk.log
MB=1048576

# run WANT ARGS...: runs the program into E:\arduino with its log in $LOG,
# which must end with status WANT; sets NEEDED and FREE from the log's
# space line (empty without one)
run() {
  rm -f "$LOG"
  expect_status "$1" "${WINE[@]}" "$PROGRAM" --dir='E:\arduino' --log='C:\pellixkit-disk.log' "${@:2}"
  read -r NEEDED FREE < <(tr -d '\r' <"$LOG" 2>/dev/null | awk -F'\t' '$1 == "space" { print $2, $3 }')
  [ -n "${NEEDED:-}" ] || fail "$what, $*: no space line in the log"
}

# free_bytes: the bytes free on the disk to an unprivileged caller
free_bytes() { echo $(($(stat -f -c '%a * %S' "$DISK"))); }
BLOCK=$(stat -f -c %S "$DISK")

# leave BYTES: fills the disk (a file of its own) to leave BYTES free, a
# multiple of the block
leave() {
  local _ have
  rm -f "$DISK/filler"
  touch "$DISK/filler"
  for _ in 1 2 3; do
    have=$(free_bytes)
    [ "$have" -gt "$1" ] || break
    fallocate -o "$(stat -c %s "$DISK/filler")" -l $((have - $1)) "$DISK/filler"
  done
  [ "$(free_bytes)" = "$1" ] || fail "$what: the disk has $(free_bytes) bytes free, not $1"
}

# Each row: the sample's jars, and whether the bytes the run asked for must
# be at most 10 % above those it used.
ROWS=(
  "small jars||bounded"
  "real-size jars|--real-size-jars|"
)
for row in "${ROWS[@]}"; do
  IFS='|' read -r what option bounded <<<"$row"
  rm -rf "${DISK:?}"/* "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" ${option:+"$option"} "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
    fail "$what: make_sample_arduino failed"
  plant_obsolete "$ARDUINO" 1.6.7
  cp -a "$ARDUINO/lib" "$WORK/lib-before"

  run 7 --verify
  needed=$NEEDED
  [ -n "$needed" ] || continue
  [ "$FREE" = "$(free_bytes)" ] || fail "$what: the log's free bytes $FREE are not the disk's $(free_bytes)"
  echo "$what: the install needs $needed bytes"

  # One block short: refused, with both figures, nothing written.
  leave $(((needed - 1) / BLOCK * BLOCK))
  folder_state "$ARDUINO" >"$WORK/before"
  run 8 --no-driver
  [ "$NEEDED" = "$needed" ] || fail "$what: the refused run needs $NEEDED bytes, --verify said $needed"
  [ "$FREE" = "$(free_bytes)" ] || fail "$what: the refused run counts $FREE bytes free, the disk has $(free_bytes)"
  message="Pellixkit needs $(((needed + MB - 1) / MB)) MB on the disk that holds \"E:/arduino/\", and only $(($(free_bytes) / MB)) MB are free. Free some space, then run pellixkit-install again."
  grep -qF "$message" "$WORK/out" ||
    fail "$what: the refusal is not '$message': $(tail -n 3 "$WORK/out")"
  folder_state "$ARDUINO" | cmp -s - "$WORK/before" || fail "$what: the refused run changed the folder"
  echo "$what: refused with: $(grep -F 'Pellixkit needs' "$WORK/out" | tr -d '\r')"

  # Just the bytes it needs: installed.
  leave $(((needed + BLOCK - 1) / BLOCK * BLOCK))
  before=$(free_bytes)
  run 0 --no-driver
  used=$((before - $(free_bytes)))
  # The figures are logged before the run's first write.
  tr -d '\r' <"$LOG" | awk -F'\t' '$1 == "space" { seen = 1; exit } $1 == "write" { exit }
    END { exit !seen }' || fail "$what: the log's space line does not come before the first write"
  echo "$what: with $before bytes free the install used $used"
  check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
  [ -z "$bounded" ] || [ $((used * 11)) -ge $((needed * 10)) ] ||
    fail "$what: the install asked for $needed bytes, more than 10 % above the $used it used"
done
rm -rf "${DISK:?}"/*
finish "Wine small disk"
