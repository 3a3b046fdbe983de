# The wizard on a small tmpfs holding a sample Arduino 1.6.7 with one
# allocation unit less free than the room the install states: the copy
# page shows the figures, Install is refused with the reason shown and its
# buttons usable, and nothing in the folder changes; once room is made,
# Install again installs.
# Runs in the X display of the test suite (DISPLAY), in a private mount
# namespace (unshare -m, which needs root); where mounting is not
# permitted the test says so and skips.
# Usage: bash no_room_wizard_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
if [ -z "${IN_OWN_MOUNTS:-}" ]; then
  unshare -m --propagation private true 2>/dev/null || {
    echo "skipped: no private mount namespace here"
    exit 0
  }
  exec unshare -m --propagation private env IN_OWN_MOUNTS=1 bash "$0" "$@"
fi
INSTALLER=$1
GENERATOR=$2
SRC=$3
CLI=$5
TREE=$SRC/payload/demo
WORK=$(mktemp -d)
HOME_DIR=$WORK/home
ARDUINO=$HOME_DIR/Downloads/arduino-1.6.7
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null
      umount "$HOME_DIR" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/demo_install_checks.sh"

mkdir -p "$HOME_DIR"
mount -t tmpfs -o size=8m tmpfs "$HOME_DIR" || {
  echo "skipped: mounting a tmpfs is not permitted here"
  exit 0
}
make_sample_home "$HOME_DIR" "$SRC" || exit 1
plant_obsolete "$ARDUINO" 1.6.7
cp -a "$ARDUINO/lib" "$WORK/lib-before"
"$CLI" --dir="$ARDUINO/" --verify --log="$WORK/verify.log" >/dev/null 2>&1
needed=$(awk -F'\t' '$1 == "space" { print $2 }' "$WORK/verify.log")
[ -n "$needed" ] || fail "--verify logged no space line"
free_bytes() { echo $(($(stat -f -c '%a * %S' "$HOME_DIR"))); }
fallocate -l $(($(free_bytes) - needed + $(stat -f -c %S "$HOME_DIR"))) "$HOME_DIR/filler"
[ "$(free_bytes)" -lt "$needed" ] || fail "the disk was not filled: $(free_bytes) bytes free"
folder_state() { (cd "$ARDUINO" && find . -printf '%y %p\n' | sort && find . -type f -exec cksum {} + | sort); }
folder_state >"$WORK/before"

start_installer "$HOME_DIR" "$INSTALLER" || {
  echo "FAIL: no window titled \"$TITLE\""
  exit 1
}
walk_to_copy_page || fail "could not reach the copy page"
wait_copy_text || fail "the copy page shows no room figure before Install"
shown=$(region_sum "$COPY_TEXT_AREA")
click install
wait_region_change "$COPY_TEXT_AREA" "$shown" 10 || fail "the refused Install shows no reason"
for button in install back cancel; do
  wait_usable "$button" 10 || fail "\"$button\" is not usable after the refusal"
done
folder_state | cmp -s - "$WORK/before" || fail "the refused Install changed the folder"

rm "$HOME_DIR/filler"
install_and_close "$ARDUINO/lib/pellixkit.txt" || fail "Install with room made did not install"
INSTALLER_PID=
check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
finish "no room, in the wizard"
