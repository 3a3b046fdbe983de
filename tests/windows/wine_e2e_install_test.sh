# End to end under Wine: the Windows installer around the demo payload, in
# the test run's Wine prefix with a sample Arduino in the 32-bit Program Files
# folder (C:\Program Files (x86)\Arduino under the 64-bit Wine, C:\Program
# Files\Arduino under the 32-bit one), clicked through every page as a person
# would. The folder search must propose that folder, and the install must
# leave what the Linux end-to-end test expects. The driver page is passed
# with whatever the 64-bit Wine answers: the driver installed, or its error
# shown and skipped; on 32-bit Windows the wizard installs the driver itself,
# so there it must succeed and leave the INF among the system's.
# Done once with a sample 1.6.7 and once with a sample 1.0.6; then once
# more with the checked folder replaced before Install, which is refused.
# Runs in the X display of the test suite (DISPLAY).
# Programs (harness.sh): INSTALLER, the demo installer.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --gui "$@"
ARDUINO="$PREFIX/drive_c/$PROGRAM_FILES/Arduino"
DRIVER_SECONDS=2
[ "$ARCH" = x64 ] || DRIVER_SECONDS=60

# @returns the system's copies of the package's INF, one a line (Windows
# names them oem*.inf, Wine keeps the package's name)
driver_copies() {
  local copy
  for copy in "$PREFIX"/drive_c/windows/inf/*.inf; do
    cmp -s "$copy" "$TREE/cdcacm.inf" && echo "$copy"
  done
}

install_into_sample() {
  local release=$1 title
  rm -rf "$ARDUINO" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" "$release" "$ARDUINO" || {
    fail "make_sample_arduino $release failed"
    return
  }
  plant_obsolete "$ARDUINO" "$release"
  cp -a "$ARDUINO/lib" "$WORK/lib-before"
  # Each run meets a system without the driver, so its page offers it.
  driver_copies | while read -r copy; do rm -f "$copy" "${copy%.inf}.pnf"; done

  start_installer "$HOME" "${WINE[@]}" "$INSTALLER" || {
    fail "$release: no window titled \"$TITLE\""
    return
  }
  wait_usable next 60 || fail "$release: \"Next\" on the welcome page never became usable"
  click next
  # The driver page: install when offered; when the 64-bit Wine refuses, skip.
  wait_usable skip 60 || fail "$release: the driver page offers no \"Skip Driver Install\""
  title=$(region_sum "$TITLE_AREA")
  click next
  # The page stays as it is while the install runs, and goes on to the
  # folder page, with its own title, when it succeeds; the 64-bit Wine
  # refuses at once, the 32-bit one takes a while.
  if ! wait_region_change "$TITLE_AREA" "$title" "$DRIVER_SECONDS"; then
    [ "$ARCH" = x64 ] || fail "$release: the driver installation failed on 32-bit Windows"
    echo "$release: the driver installation failed under Wine; skipping it"
    click skip
  elif [ "$ARCH" = x86 ] && [ -z "$(driver_copies)" ]; then
    fail "$release: no copy of cdcacm.inf in C:\\windows\\inf"
  fi
  for step in next next; do
    wait_usable "$step" 20 || fail "$release: \"$step\" never became usable"
    click "$step"
  done
  wait_usable install 20 || fail "$release: \"Install\" never became usable"
  install_and_close "$ARDUINO/lib/pellixkit.txt" ||
    fail "$release: the wizard did not end its install as it should"
  check_demo_install "$ARDUINO" "$release" "$WORK/lib-before" "$GENERATOR"
}

# Between the folder page and Install, the checked folder is moved away and
# a link to another Arduino folder put at its path: Install is refused with
# its reason shown and its buttons usable, and neither folder changes.
install_into_replaced_folder() {
  local elsewhere=$WORK/elsewhere
  rm -rf "$ARDUINO" "$ARDUINO.moved" "$elsewhere"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null &&
    python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$elsewhere" >/dev/null || {
    fail "replaced folder: make_sample_arduino failed"
    return
  }
  start_installer "$HOME" "${WINE[@]}" "$INSTALLER" || {
    fail "replaced folder: no window titled \"$TITLE\""
    return
  }
  walk_to_copy_page || fail "replaced folder: could not reach the copy page"
  folder_state "$ARDUINO" >"$WORK/checked-before"
  folder_state "$elsewhere" >"$WORK/elsewhere-before"
  mv "$ARDUINO" "$ARDUINO.moved"
  ln -s "$elsewhere" "$ARDUINO"
  wait_copy_text || fail "replaced folder: the copy page shows no room figure before Install"
  shown=$(region_sum "$COPY_TEXT_AREA")
  click install
  wait_region_change "$COPY_TEXT_AREA" "$shown" 30 ||
    fail "replaced folder: the refused Install shows no reason"
  button_usable install || fail "replaced folder: \"Install\" is not usable after the refusal"
  folder_state "$ARDUINO.moved" | cmp -s - "$WORK/checked-before" || fail "replaced folder: the checked folder changed"
  folder_state "$elsewhere" | cmp -s - "$WORK/elsewhere-before" || fail "replaced folder: the folder at its path changed"
  click cancel
  wait_exit 20 || fail "replaced folder: the installer did not end after \"Cancel\""
  INSTALLER_PID=
  rm -rf "$ARDUINO" "$ARDUINO.moved" "$elsewhere"
}

install_into_sample 1.6.7
install_into_sample 1.0.6
install_into_replaced_folder
rm -rf "$ARDUINO"
finish Wine end-to-end install
