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
