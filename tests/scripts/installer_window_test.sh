# The real installer seen from outside: one window with the product title,
# as large as app/layout.h says (500x360), that closes on Escape, after which
# the process ends with status 0.
# Runs in the X display of the test suite (DISPLAY).
# Usage: bash installer_window_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR
set -u
INSTALLER=$1
WORK=$(mktemp -d)
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/installer_gui.sh"

start_installer "$WORK" "$INSTALLER" || {
  echo "FAIL: no window titled \"$TITLE\""
  exit 1
}
read -r width height < <(xwininfo -id "$WINDOW" |
  awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
[ "$width $height" = "$WINDOW_W $WINDOW_H" ] || {
  echo "FAIL: the window is ${width}x$height, want ${WINDOW_W}x$WINDOW_H"
  exit 1
}
xdotool windowfocus --sync "$WINDOW" key Escape
wait_exit 10 || {
  echo "FAIL: the installer is still running after Escape"
  exit 1
}
INSTALLER_PID=
[ "$EXIT_STATUS" = 0 ] || {
  echo "FAIL: exit status $EXIT_STATUS, want 0"
  exit 1
}
echo "window checks passed"
