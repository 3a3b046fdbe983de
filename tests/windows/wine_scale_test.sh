# Under Wine at each display scale (100, 125, 150 and 200 %, Wine's
# LogPixels 96, 120, 144 and 192): the wizard's window is the scale times
# its size in app/layout.h (500 by 360) in pixels, read from outside, and
# on every page, in the help window and in the copy page's failure state
# each label fits its widget, measured by FLTK in the running wizard at
# that scale (layout_probe.exe, which also shows that its measure catches
# a cut text).
# Runs in the X display of the test suite (DISPLAY), in a Wine prefix of its own.
# Programs (harness.sh): INSTALLER, the demo installer; PROBE, layout_probe.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --prefix=scale --gui "$@"

# Runs the probe, its lines in $WORK/probe and its exit status in STATUS.
# A probe whose window has no size ran in a Wine server whose desktop
# process is lost: it runs again (harness.sh).
run_probe() {
  run_again_if_stuck 0 "$WORK/probe-output" '^window: 0x0 pixels' "${WINE[@]}" "$PROBE"
  # Wine ends the program's lines with CR LF.
  tr -d '\r' <"$WORK/probe-output" >"$WORK/probe"
}

# percent LogPixels
SCALES=("100 96" "125 120" "150 144" "200 192")
for row in "${SCALES[@]}"; do
  read -r percent dpi <<<"$row"
  # Wine reads the setting when its server starts.
  "${WINE[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1 || fail "$percent %: LogPixels not set"
  "${WINE[@]}" wineserver -k 2>/dev/null
  want="$((WINDOW_W * percent / 100))x$((WINDOW_H * percent / 100))"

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
  [ "$STATUS" = 0 ] ||
    fail "$percent %: a label does not fit its widget, or the probe failed:
$(grep -v ': fits$' "$WORK/probe")"
  grep -q "^window: $want pixels" "$WORK/probe" ||
    fail "$percent %: the probe's window is not $want pixels: $(grep '^window:' "$WORK/probe")"
  grep -c ': fits$' "$WORK/probe" | sed "s/^/$percent %: labels that fit: /"
done
finish "Wine display scale ($ARCH)"
