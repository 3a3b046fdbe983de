# End to end: the real installer, started with a HOME whose Downloads holds a
# sample Arduino 1.6.7, clicked through every page as a person would, must
# install the demo payload into that folder: files with the payload's bytes,
# jars patched and still valid, obsolete core files gone,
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
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/demo_install_checks.sh"

make_sample_home "$HOME_DIR" "$SRC" --real-size-jars || exit 1
# The installer's own temporary folder, apart from the suite's.
export TMPDIR=$WORK/tmp
mkdir -p "$TMPDIR"
# What an earlier Pellixkit left behind that this one removes.
plant_obsolete "$ARDUINO" 1.6.7
cp -a "$ARDUINO/lib" "$WORK/lib-before"

start_installer "$HOME_DIR" "$INSTALLER" || {
  echo "FAIL: no window titled \"$TITLE\""
  exit 1
}
size=$(xwininfo -id "$WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = "${WINDOW_W}x$WINDOW_H" ] || fail "the window is $size, want ${WINDOW_W}x$WINDOW_H"

walk_to_copy_page || {
  fail "could not reach the copy page"
  exit 1
}
install_and_close "$ARDUINO/lib/pellixkit.txt" ||
  fail "the wizard did not end its install as it should"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the installer left $(ls -A "$TMPDIR") in its temporary folder"

check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"

finish end-to-end install
