# keys_checks.sh -- the keyboard checks that the Linux and the Wine keys
# tests share (sourced, not run; needs installer_gui.sh and checks.sh, and
# from the caller ARDUINO, the sample's folder, WORK, and the functions
# fresh_sample [OPTION] (a new sample, its lib/ kept in $WORK/lib-before)
# and start (the installer, its window found))
#
#   check_escape_on_folder_page   Enter up to the folder page, then Escape:
#                                 the end with status 0, lib/ unchanged
#   check_close_during_run        Escape and a close request while the run
#                                 works: the run finishes, Enter on "Done"
#                                 ends it, the jars are whole
#   check_keyboard_only_walk      Tab, Shift+Tab, Space, the arrows and Enter
#                                 alone: the focus seen moving on each page,
#                                 the folder chosen again with the path menu
#                                 and the folder list, Bounce ticked off, the
#                                 install without it; a screenshot of each
#                                 page in SHOTS when that is set
#   check_windows_keys            Tab and Shift+Tab wrap round a page, Enter
#                                 presses the focused button (Cancel on the
#                                 welcome and driver pages ends the wizard,
#                                 Next after a Tab round the folder page goes
#                                 on), Alt and an underlined letter press
#                                 its button

check_escape_on_folder_page() {
  fresh_sample
  start
  walk_with_keys 2 || fail "could not reach the folder page with Enter"
  press Escape
  wait_exit 20 || fail "the installer did not end after Escape on the folder page"
  [ "${EXIT_STATUS:-1}" = 0 ] || fail "exit status ${EXIT_STATUS:-none} after Escape, want 0"
  INSTALLER_PID=
  [ -e "$ARDUINO/lib/pellixkit.txt" ] && fail "Escape on the folder page left a version marker"
  diff -r "$WORK/lib-before" "$ARDUINO/lib" >/dev/null || fail "Escape on the folder page changed lib/"
}

# Jars of a real release's size, so the run does not end in its first slice.
check_close_during_run() {
  local jar
  fresh_sample --real-size-jars
  start
  walk_with_keys 4 || fail "could not reach the copy page with Enter"
  close_during_run "$ARDUINO" || {
    fail "Escape and a close request during the run (see above)"
    return
  }
  done_with_keys || fail "after the close request: Enter on \"Done\" did not end it"
  for jar in pde.jar arduino-core.jar; do
    unzip -tq "$ARDUINO/lib/$jar" >/dev/null || fail "lib/$jar is broken after the close request"
  done
}

# @returns the crop of button $1 (WxH+X+Y)
button_crop() {
  local x y w h
  read -r x y w h <<<"${BUTTONS[$1]}"
  echo "${w}x${h}+${x}+${y}"
}

# focus_moves FROM TO KEY: the key moves the focus from button FROM to
# button TO, and both are drawn anew, the dotted frame leaving one for the
# other. @returns 1 if either stays as it was
focus_moves() {
  local from to
  from=$(region_sum "$(button_crop "$1")")
  to=$(region_sum "$(button_crop "$2")")
  press "$3"
  wait_region_change "$(button_crop "$1")" "$from" 10 &&
    wait_region_change "$(button_crop "$2")" "$to" 10
}

# shot NAME: the window as it is, into $SHOTS/NAME.png when SHOTS is set.
shot() {
  [ -z "${SHOTS:-}" ] || { mkdir -p "$SHOTS" && import -window "$WINDOW" "$SHOTS/$1.png"; }
}

# The "All" round button and its label.
ALL_AREA=$(crop LIBRARY_ALL_BUTTON)

check_keyboard_only_walk() {
  local libraries all
  fresh_sample
  start
  wait_usable next 60 || fail "keyboard walk: \"Next\" never became usable"
  shot welcome
  focus_moves next cancel Tab || fail "keyboard walk: the focus is not seen going from Next to Cancel"
  press shift+Tab
  walk_with_keys 2 || fail "keyboard walk: could not reach the folder page with Enter"
  # The folder page: Next has the focus; Shift+Tab back to the path menu,
  # Space and Down choose the parent folder, Tab and Down the sample again.
  wait_usable next 20 || fail "keyboard walk: the folder page's \"Next\" is not usable"
  shot folder
  focus_moves next help Tab || fail "keyboard walk: the focus is not seen going from Next to \"?\""
  press shift+Tab shift+Tab shift+Tab shift+Tab space
  press Down Return
  wait_unusable next 20 || fail "keyboard walk: the path menu did not choose the parent folder"
  press Tab Down
  wait_usable next 20 || fail "keyboard walk: Down in the folder list did not choose the sample"
  press Return
  # The libraries page: Shift+Tab back to the list, Down to Bounce, Space.
  wait_usable next 20 || fail "keyboard walk: the libraries page's \"Next\" is not usable"
  shot libraries
  focus_moves next cancel Tab || fail "keyboard walk: the focus is not seen going from Next to Cancel"
  press shift+Tab shift+Tab shift+Tab Down
  all=$(region_sum "$ALL_AREA")
  press space
  wait_region_change "$ALL_AREA" "$all" 10 || fail "keyboard walk: \"All\" stayed on after Space on Bounce"
  shot libraries-bounce-off
  press Return
  wait_usable install 20 || fail "keyboard walk: the copy page was not reached"
  shot copy
  focus_moves install cancel Tab || fail "keyboard walk: the focus is not seen going from Install to Cancel"
  press shift+Tab Return
  wait_file "$ARDUINO/lib/pellixkit.txt" 60 || fail "keyboard walk: Enter on \"Install\" wrote no version marker"
  wait_usable done 20 && shot finished
  done_with_keys || fail "keyboard walk: Enter did not end the wizard"
  check_demo_install "$ARDUINO" 1.6.7 "$WORK/lib-before" "$GENERATOR"
  libraries=$ARDUINO/$(demo_location 1.6.7 LIBRARY_SUBDIR)
  [ ! -e "$libraries/Bounce" ] || fail "keyboard walk: Bounce, ticked off, was installed"
  [ -e "$libraries/Encoder" ] || fail "keyboard walk: Encoder, left ticked, was not installed"
}

# wait_title_change SUM WHAT: the page's title area changes from SUM, or a
# failure naming WHAT. @returns 1 on failure
wait_title_change() {
  wait_region_change "$TITLE_AREA" "$1" 60 || {
    fail "$2"
    return 1
  }
}

# wait_cancelled WHAT: the wizard ends with status 0, or a failure naming WHAT
wait_cancelled() {
  if wait_exit 20 && [ "${EXIT_STATUS:-1}" = 0 ]; then
    INSTALLER_PID=
    return 0
  fi
  fail "$1: the wizard did not end with status 0 (${EXIT_STATUS:-still running})"
  [ -n "$INSTALLER_PID" ] && kill "$INSTALLER_PID" 2>/dev/null
  INSTALLER_PID=
}

check_windows_keys() {
  local title
  fresh_sample
  # Welcome: Tab twice goes from Next over Cancel round to Next, which Enter
  # presses; on the driver page Tab goes from Next to Cancel, and Enter
  # there ends the wizard.
  start
  wait_usable next 60 || fail "Windows keys: \"Next\" never became usable"
  title=$(region_sum "$TITLE_AREA")
  press Tab Tab Return
  wait_title_change "$title" "Windows keys: Tab did not wrap round to Next on the welcome page" &&
    wait_usable cancel 60 && press Tab Return
  wait_cancelled "Windows keys: Tab and Enter on the driver page's Cancel"

  # Shift+Tab from Next passes over the inactive Back, round to Cancel.
  start
  wait_usable next 60 || fail "Windows keys: \"Next\" never became usable"
  press shift+Tab Return
  wait_cancelled "Windows keys: Shift+Tab round to Cancel and Enter on the welcome page"

  # The folder page: Tab round its six controls back to Next, which Enter
  # presses; on the libraries page Alt+B goes back, Alt+N on, Alt+O
  # chooses None, Alt+C cancels.
  start
  walk_with_keys 2 || fail "Windows keys: could not reach the folder page with Enter"
  wait_usable next 20 || fail "Windows keys: the folder page's \"Next\" is not usable"
  title=$(region_sum "$TITLE_AREA")
  press Tab Tab Tab Tab Tab Tab Return
  wait_title_change "$title" "Windows keys: Enter on Next after a Tab round the folder page" || {
    kill "$INSTALLER_PID" 2>/dev/null
    INSTALLER_PID=
    return
  }
  title=$(region_sum "$TITLE_AREA")
  press alt+b
  wait_title_change "$title" "Windows keys: Alt+B did not go back"
  title=$(region_sum "$TITLE_AREA")
  press alt+n
  wait_title_change "$title" "Windows keys: Alt+N did not go on"
  local all
  all=$(region_sum "$ALL_AREA")
  press alt+o
  wait_region_change "$ALL_AREA" "$all" 10 || fail "Windows keys: Alt+O did not choose None"
  press alt+c
  wait_cancelled "Windows keys: Alt+C on the libraries page"
  [ -e "$ARDUINO/lib/pellixkit.txt" ] && fail "Windows keys: a version marker was written"
}
