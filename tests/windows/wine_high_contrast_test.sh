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

# The regions measured, from the places of app/layout.h (crop): a text's
# room beside its label's place, a button's label inside the button.
HEADER=(title=$(crop HEADER_TITLE -2 0 370 22) subtitle=$(crop HEADER_SUBTITLE -2 0 370 22))
# button_label NAME RECT WIDTH: the label's part of the button at RECT.
button_label() {
  echo "$1=$(crop "$2" 10 7 "$3" 14)"
}
INACTIVE_BACK=$(button_label back BACK_BUTTON 70)
SKIP_AREA=$(crop DRIVER_SKIP_BUTTON)
WELCOME_NAME_AREA=name=$(crop WELCOME_NAME -100 -2 200 40)
WELCOME_TEXT_AREA=text=$(crop WELCOME_TEXT 0 0 292 62)

# The wizard's pages and its help window, with the keys: Alt+S skips the
# driver, the help window is opened from "?" with Space and closed with
# a click on "Ok", Alt+I installs.
walk_and_shoot() {
  local help i x y w h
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
    # Its first drawing: the log's pixels settle and hold its text, more
    # than the one colour of an empty area.
    for i in $(seq 100); do
      WINDOW=$help region_sum "$(crop HELP_LOG)" >/dev/null
      [ "$(import -window "$help" -crop "$(crop HELP_LOG)" -format %k info: 2>/dev/null)" \
        -gt 1 ] 2>/dev/null && break
      sleep 0.1
    done
    shot help "$help"
    # "Ok" clicked; Escape, were it taken by the main window, would end the wizard.
    read -r x y w h < <(layout_rect HELP_OK_BUTTON)
    xdotool mousemove --window "$help" $((x + w / 2)) $((y + h / 2)) click 1 2>/dev/null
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
  measure welcome "$WELCOME_NAME_AREA" version="$(crop WELCOME_VERSION -60 -2 120 18)" \
    releases="$(crop WELCOME_RELEASES -150 -2 300 18)" "$WELCOME_TEXT_AREA" "$INACTIVE_BACK" \
    "$(button_label next NEXT_BUTTON 60)"
  measure driver "${HEADER[@]}" status="$(crop DRIVER_STATUS 3 3 430 60)" \
    skip="$(crop DRIVER_SKIP_BUTTON 5 5 140 16)"
  measure folder "${HEADER[@]}" reason="$(crop FOLDER_REASON)" \
    "$(button_label cancel CANCEL_BUTTON 70)"
  measure help title="$(crop HELP_TITLE -195 0 390 22)" releases="$(crop HELP_RELEASES -195 0 390 20)" \
    log="$(crop HELP_LOG 3 3 330 200)" "$(button_label ok HELP_OK_BUTTON 70)"
  measure libraries "${HEADER[@]}" library="$(crop LIBRARY_NAME)"
  measure copy "${HEADER[@]}" status="$(crop COPY_STATUS 0 0 300 20)" \
    room="$(crop COPY_FILE_BOX 0 0 372 30)"
  measure finished "${HEADER[@]}" driver="$(crop FINISHED_DRIVER)" "$INACTIVE_BACK"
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
  measure welcome "$WELCOME_NAME_AREA" "$WELCOME_TEXT_AREA"
  measure driver "${HEADER[@]}"
  grep -q 'text (0, 0, 0) on (255, 255, 255)' "$SHOTS/welcome.txt" ||
    fail "usual colours: the welcome pane is not black on white"
  [ "$(grep -c 'text (0, 0, 0) on (255, 255, 255)' "$SHOTS/driver.txt")" = 2 ] ||
    fail "usual colours: the header is not black on white"
else
  fail "usual colours: no window titled \"$TITLE\""
fi
finish "Wine high contrast ($ARCH)"
