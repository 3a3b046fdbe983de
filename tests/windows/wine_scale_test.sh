# Under Wine at each display scale (100, 125, 150 and 200 %, Wine's
# LogPixels 96, 120, 144 and 192): the wizard's window is the scale times
# 500 by 360 in pixels, read from outside, and on every page, in the help
# window and in the copy page's failure state each label fits its widget,
# measured by FLTK in the running wizard at that scale (layout_probe.exe,
# which also shows that its measure catches a cut text).
# Runs in the X display of the test suite (DISPLAY), in a Wine prefix of its own.
# Usage: bash wine_scale_test.sh x64|x86 INSTALLER_EXE PROBE_EXE SOURCE_DIR BUILD_DIR
set -u
ARCH=$1
INSTALLER=$2
PROBE=$3
SRC=$4
BUILD=$5
PREFIX=$BUILD/wine/prefix-scale
WINE=(bash "$SRC/tests/windows/wine.sh" "$ARCH" "$PREFIX")
[ "$ARCH" = x64 ] || bash "$SRC/scripts/wine32.sh" check || exit 77
WORK=$(mktemp -d "$BUILD/wine-scale.XXXXXX")
INSTALLER_PID=
trap '[ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null
      "${WINE[@]}" wineserver -k 2>/dev/null; rm -rf "$WORK"' EXIT
. "$SRC/tests/scripts/installer_gui.sh"
. "$SRC/tests/scripts/checks.sh"
START_SECONDS=60
RESTART_SERVER=("${WINE[@]}" wineserver -k)

"${WINE[@]}" cmd /c exit >/dev/null 2>&1 || {
  echo "FAIL: no Wine prefix"
  exit 1
}

# Runs the probe, its lines in $WORK/probe and its exit status in
# PROBE_STATUS. A probe whose window has no size ran in a Wine server whose
# desktop process is lost (see start_installer): that server is ended and
# the probe runs again.
run_probe() {
  local attempt
  for attempt in 1 2 3; do
    # Wine ends the program's lines with CR LF.
    "${WINE[@]}" "$PROBE" 2>&1 | tr -d '\r' >"$WORK/probe"
    PROBE_STATUS=${PIPESTATUS[0]}
    grep -q '^window: 0x0 pixels' "$WORK/probe" || return 0
    echo "note: the probe's window has no size; the Wine server is ended and the probe run again"
    "${RESTART_SERVER[@]}" >/dev/null 2>&1
  done
}

# percent LogPixels
SCALES=("100 96" "125 120" "150 144" "200 192")
for row in "${SCALES[@]}"; do
  read -r percent dpi <<<"$row"
  # Wine reads the setting when its server starts.
  "${WINE[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1 || fail "$percent %: LogPixels not set"
  "${WINE[@]}" wineserver -k 2>/dev/null
  want="$((500 * percent / 100))x$((360 * percent / 100))"

  if start_installer "$HOME" "${WINE[@]}" "$INSTALLER"; then
    got=$(xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '
      $1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { print w "x" h }')
    [ "$got" = "$want" ] || fail "$percent %: the wizard's window is $got pixels, want $want"
    echo "$percent %: the wizard's window is $got pixels"
    kill "$INSTALLER_PID" 2>/dev/null
    wait "$INSTALLER_PID" 2>/dev/null
    INSTALLER_PID=
  else
    fail "$percent %: no window titled \"$TITLE\""
  fi

  run_probe
  [ "$PROBE_STATUS" = 0 ] ||
    fail "$percent %: a label does not fit its widget, or the probe failed:
$(grep -v ': fits$' "$WORK/probe")"
  grep -q "^window: $want pixels" "$WORK/probe" ||
    fail "$percent %: the probe's window is not $want pixels: $(grep '^window:' "$WORK/probe")"
  grep -c ': fits$' "$WORK/probe" | sed "s/^/$percent %: labels that fit: /"
done
finish "Wine display scale ($ARCH)"
