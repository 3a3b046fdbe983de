# Under Wine with a high-contrast colour set (High Contrast Black's, in
# HKCU\Control Panel\Colors of a prefix of its own): the wizard walked with
# the keys, each page and the help window screenshot, and every text
# measured against its background (contrast.py): the titles on the header
# band, the welcome page's texts, the driver page's status, the folder
# page's reason line and the help window's log, an inactive button's
# label. Then with the usual colours: the header band and the welcome
# pane are white with black text, as before.
# Screenshots in BUILD_DIR/wine/high-contrast.
# Runs in the X display of the test suite (DISPLAY).
# Programs (harness.sh): INSTALLER, the demo installer.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --prefix=contrast --gui "$@"
SHOTS=$BUILD/wine/high-contrast
CONTRAST=(python3 "$SRC/tests/windows/contrast.py")
ARDUINO="$PREFIX/drive_c/$PROGRAM_FILES/Arduino"
CLEANUP=("$ARDUINO")
rm -rf "$SHOTS"
mkdir -p "$SHOTS"

# colours NAME=R G B...: sets those system colours; Wine reads them when its server starts.
colours() {
  local pair
  for pair in "$@"; do
    "${WINE[@]}" reg add 'HKCU\Control Panel\Colors' /v "${pair%%=*}" /t REG_SZ /d "${pair#*=}" \
      /f >/dev/null 2>&1 || fail "the colour ${pair%%=*} was not set"
  done
  "${WINE[@]}" wineserver -k 2>/dev/null
}

# shot NAME [WINDOW]: the window (the wizard's by default) into $SHOTS/NAME.png
shot() {
  import -window "${2:-$WINDOW}" "$SHOTS/$1.png" || fail "no screenshot of $1"
}

# measure NAME REGION...: the regions of screenshot NAME against MIN_RATIO
measure() {
  local name=$1
  shift
  "${CONTRAST[@]}" "$SHOTS/$name.png" "$MIN_RATIO" "$@" | sed "s/^/$name: /" >"$SHOTS/$name.txt"
  cat "$SHOTS/$name.txt"
  grep -q 'TOO LOW\|no pixels' "$SHOTS/$name.txt" && fail "$name: a text is not distinct from its background"
}

# key_to_page KEY...: the keys, then the page's title changes; the page is
# let settle. @returns 1 if it never does
key_to_page() {
  local sum
  sum=$(region_sum "$TITLE_AREA")
  press "$@"
  wait_region_change "$TITLE_AREA" "$sum" 60 && region_sum "$PAGE_AREA" >/dev/null
}

HEADER=(title=370x22+8+6 subtitle=370x22+14+32)
INACTIVE_BACK=back=70x14+150+330
SKIP_AREA=150x26+320+260

# The wizard's pages and its help window, with the keys: Alt+S skips the
# driver, the help window is opened from "?" with Space and closed with
# a click on "Ok", Alt+I installs.
walk_and_shoot() {
  local help i
  rm -rf "$ARDUINO"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
    fail "make_sample_arduino failed"
  start_installer "$HOME" "${WINE[@]}" "$INSTALLER" || {
    fail "no window titled \"$TITLE\""
    return 1
  }
  region_sum "$PAGE_AREA" >/dev/null
  shot welcome
  local skip
  skip=$(region_sum "$SKIP_AREA")
  key_to_page Return || fail "Enter on the welcome page"
  # The driver page's logic shows "Skip Driver Install" once it has run.
  wait_region_change "$SKIP_AREA" "$skip" 60 || fail "the driver page never offered to skip"
  region_sum "$PAGE_AREA" >/dev/null
  shot driver
  key_to_page alt+s || fail "Alt+S on the driver page"
  shot folder
  press Tab space
  for i in $(seq 300); do
    help=$(xdotool search --onlyvisible --name '^Pellixkit Help$' 2>/dev/null | head -n 1)
    [ -n "$help" ] && break
    sleep 0.1
  done
  if [ -n "$help" ]; then
    sleep 0.5 # its first drawing
    shot help "$help"
    # "Ok" clicked; Escape, were it taken by the main window, would end the wizard.
    xdotool mousemove --window "$help" 200 336 click 1 2>/dev/null
    for i in $(seq 300); do
      xdotool search --onlyvisible --name '^Pellixkit Help$' >/dev/null 2>&1 || break
      sleep 0.1
    done
  else
    fail "the help window did not open"
  fi
  key_to_page alt+n || fail "Alt+N on the folder page"
  shot libraries
  key_to_page alt+n || fail "Alt+N on the libraries page"
  shot copy
  key_to_page alt+i || fail "Alt+I on the copy page"
  shot finished
  press alt+d
  wait_exit 30 || fail "Alt+D did not end the wizard"
  INSTALLER_PID=
}

# --- High Contrast Black --------------------------------------------------------
colours 'Window=0 0 0' 'WindowText=255 255 255' 'ButtonFace=0 0 0' 'ButtonText=255 255 255' \
  'GrayText=63 242 63' 'Hilight=26 235 255' 'HilightText=0 0 0' 'Background=0 0 0' \
  'ButtonShadow=128 128 128' 'ButtonHilight=255 255 255' 'ButtonLight=192 192 192' \
  'ButtonDkShadow=255 255 255' 'WindowFrame=255 255 255'
SHOTS=$BUILD/wine/high-contrast
MIN_RATIO=4.5
if walk_and_shoot; then
  measure welcome name=200x40+223+4 version=120x18+263+46 releases=300x18+173+210 \
    text=292x62+176+244 "$INACTIVE_BACK" next=60x14+250+330
  measure driver "${HEADER[@]}" status=430x60+35+95 skip=140x16+325+265
  measure folder "${HEADER[@]}" reason=436x14+32+298 cancel=70x14+400+330
  measure help title=390x22+5+4 releases=390x20+5+26 log=330x200+35+78 ok=70x14+165+330
  measure libraries "${HEADER[@]}" library=244x20+236+72
  measure copy "${HEADER[@]}" status=300x20+64+80 room=372x30+64+136
  measure finished "${HEADER[@]}" driver=128x30+8+321 "$INACTIVE_BACK"
fi

# --- the usual colours: white areas, black text ---------------------------------
"${WINE[@]}" reg delete 'HKCU\Control Panel\Colors' /f >/dev/null 2>&1
"${WINE[@]}" wineserver -k 2>/dev/null
SHOTS=$BUILD/wine/usual-colours
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
if start_installer "$HOME" "${WINE[@]}" "$INSTALLER"; then
  region_sum "$PAGE_AREA" >/dev/null
  shot welcome
  key_to_page Return || fail "Enter on the welcome page"
  shot driver
  kill "$INSTALLER_PID" 2>/dev/null
  wait "$INSTALLER_PID" 2>/dev/null
  INSTALLER_PID=
  MIN_RATIO=15
  measure welcome name=200x40+223+4 text=292x62+176+244
  measure driver "${HEADER[@]}"
  grep -q 'text (0, 0, 0) on (255, 255, 255)' "$SHOTS/welcome.txt" ||
    fail "usual colours: the welcome pane is not black on white"
  [ "$(grep -c 'text (0, 0, 0) on (255, 255, 255)' "$SHOTS/driver.txt")" = 2 ] ||
    fail "usual colours: the header is not black on white"
else
  fail "usual colours: no window titled \"$TITLE\""
fi
finish "Wine high contrast ($ARCH)"
