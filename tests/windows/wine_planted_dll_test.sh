# Under Wine: DLLs planted beside the Windows programs never run. Probe DLLs
# named after the DLLs an installer could take from its own folder (newdev,
# comctl32, msimg32, dwmapi, uxtheme, cfgmgr32, shcore, which FLTK loads by
# name for the display's scale, and oleacc, which the wizard loads when a
# screen reader first asks it), each leaving a marker from DllMain, lie
# beside both programs in a Downloads folder, and Wine is told to prefer
# them, as Windows does for DLLs that are no KnownDLLs. Neither
# `pellixkit-install.exe --version`, an install with the driver step, nor
# the wizard clicked through the driver install to the copy page and asked
# there for its accessible object, as a screen reader would, nor the
# uninstaller the install put into the Arduino folder, started there beside
# the same probes, may load one by name (LoadLibrary). A loader that searches as an unprotected program does
# shows that the probes are caught. Wine, unlike Windows, also looks beside
# the program for the dependencies of the KnownDLLs the programs import
# (shell32's shcore, comdlg32's comctl32 and its uxtheme) while the process
# starts, before any code of the program runs: those loads are listed, not
# failed (Windows takes a KnownDLL's dependencies from the system, and
# check-windows-program.sh allows no other import); a by-name load of a DLL
# that start loaded finds that one, unseen. On the way, the driver package:
# nothing of it in a temporary folder while the driver page waits, the
# driver store's copy is the payload's INF, and nothing of it is left
# afterwards.
# Runs in the X display of the test suite (DISPLAY), in a Wine prefix of its own.
# Programs (harness.sh): INSTALLER, the demo installer; CLI, pellixkit-install.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --prefix=planted-dll --gui "$@"
CC=x86_64-w64-mingw32-gcc
[ "$ARCH" = x64 ] || CC=i686-w64-mingw32-gcc
PROBES=(newdev comctl32 msimg32 dwmapi uxtheme cfgmgr32 shcore oleacc)
DOWNLOADS=$PREFIX/drive_c/users/Public/Downloads/pellixkit
rm -rf "$DOWNLOADS"
mkdir -p "$DOWNLOADS"
cp "$INSTALLER" "$DOWNLOADS/pellixkit-installer.exe"
cp "$CLI" "$DOWNLOADS/pellixkit-install.exe"
for probe in "${PROBES[@]}"; do
  $CC -shared -o "$DOWNLOADS/$probe.dll" "$SRC/tests/windows/planted_dll/probe.c" ||
    fail "the probe $probe.dll does not build"
done
$CC -o "$WORK/loader.exe" "$SRC/tests/windows/planted_dll/loader.c" || fail "the loader does not build"
$CC -o "$WORK/reader.exe" "$SRC/tests/windows/planted_dll/reader.c" -loleacc -lole32 -loleaut32 ||
  fail "the reader does not build"
# Native first, as Windows takes a DLL that is no KnownDLL from the program's folder.
export WINEDLLOVERRIDES
WINEDLLOVERRIDES="$(
  IFS=,
  echo "${PROBES[*]}"
)=n,b"

# @returns the markers of loads by name written since the last call, and
# removes them; prints those of loads at the process's start
markers() {
  local start
  start=$(cd "$DOWNLOADS" && ls -- *.start 2>/dev/null | tr '\n' ' ')
  [ -z "$start" ] || echo "Wine loaded beside the program at start: $start" >&2
  (cd "$DOWNLOADS" && ls -- *.ran 2>/dev/null)
  rm -f "$DOWNLOADS"/*.ran "$DOWNLOADS"/*.start
}

# The mechanism catches a plant: the loader, beside the probes, loads each.
cp "$WORK/loader.exe" "$DOWNLOADS/"
for probe in "${PROBES[@]}"; do
  "${WINE[@]}" "$DOWNLOADS/loader.exe" "$probe.dll" >/dev/null 2>&1
  [ "$(markers)" = "$probe.dll.ran" ] || fail "the loader's $probe.dll left no marker"
done
rm "$DOWNLOADS/loader.exe"

# The package's files in the prefix's temporary folders (Wine's own files
# there are no concern).
package_in_temp() {
  find "$PREFIX/drive_c/users" "$PREFIX/drive_c/windows/temp" \
    \( -iname 'cdcacm.*' -o -iname 'pellixkit-driver-*' \) 2>/dev/null
}

ARDUINO="$PREFIX/drive_c/$PROGRAM_FILES/Arduino"
rm -rf "$ARDUINO"
python3 "$SRC/tools/make_sample_arduino.py" "$TREE" 1.6.7 "$ARDUINO" >/dev/null ||
  fail "make_sample_arduino failed"

# The wizard: the driver installed at the click, then on to the copy page.
if start_installer "$HOME" "${WINE[@]}" "$DOWNLOADS/pellixkit-installer.exe"; then
  wait_usable next 60 || fail "\"Next\" on the welcome page never became usable"
  click next
  wait_usable skip 60 || fail "the driver page offers no \"Skip Driver Install\""
  [ -z "$(package_in_temp)" ] || fail "the package is in a temporary folder before the click: $(package_in_temp)"
  rm -f "$PREFIX"/drive_c/windows/inf/cdcacm.inf
  click next
  # Installed, the wizard moves on to the folder page, where there is no "Skip".
  if ! wait_unusable skip 60; then
    fail "the driver install failed under Wine"
    click skip
  fi
  # Windows names the copy oemN.inf; Wine keeps the package's name.
  copied=0
  for copy in "$PREFIX"/drive_c/windows/inf/*.inf; do
    cmp -s "$copy" "$TREE/cdcacm.inf" && copied=1
  done
  [ $copied = 1 ] || fail "the driver store holds no copy equal to the payload's INF"
  for step in next next; do
    wait_usable "$step" 20 || fail "\"$step\" never became usable"
    click "$step"
  done
  wait_usable install 20 || fail "the copy page was not reached"
  # A screen reader's first question, from a program of its own folder.
  name=$("${WINE[@]}" "$WORK/reader.exe" "$TITLE" 2>/dev/null | tr -d '\r')
  [ "$name" = "Copy Files To Arduino Folder" ] ||
    fail "the wizard did not answer the reader with its page's title: \"$name\""
  click cancel
  wait_exit 20 || fail "the wizard did not end after \"Cancel\""
  INSTALLER_PID=
else
  fail "no window titled \"$TITLE\""
fi
ran=$(markers)
[ -z "$ran" ] || fail "the wizard loaded a planted DLL: $ran"
[ -z "$(package_in_temp)" ] || fail "the package was left in a temporary folder: $(package_in_temp)"

# The command-line program: --version, then an install with the driver step.
"${WINE[@]}" "$DOWNLOADS/pellixkit-install.exe" --version >"$WORK/out" 2>&1 ||
  fail "--version failed: $(cat "$WORK/out")"
ran=$(markers)
[ -z "$ran" ] || fail "pellixkit-install.exe --version loaded a planted DLL: $ran"
"${WINE[@]}" "$DOWNLOADS/pellixkit-install.exe" --dir="C:\\$PROGRAM_FILES\\Arduino" --driver \
  >"$WORK/out" 2>&1 || fail "the install failed: $(tail -n 3 "$WORK/out")"
[ -e "$ARDUINO/lib/pellixkit.txt" ] || fail "the install wrote no version marker"
ran=$(markers)
[ -z "$ran" ] || fail "pellixkit-install.exe's install loaded a planted DLL: $ran"
[ -z "$(package_in_temp)" ] || fail "the package was left in a temporary folder: $(package_in_temp)"

# The uninstaller the install put into the folder, started there beside
# the probes as Apps & features starts it (its copy runs from a private
# folder of its own), removes Pellixkit without loading one.
[ -e "$ARDUINO/pellixkit-uninstall.exe" ] || fail "the install put no uninstaller into the folder"
for probe in "${PROBES[@]}"; do
  cp "$DOWNLOADS/$probe.dll" "$ARDUINO/"
done
"${WINE[@]}" "$ARDUINO/pellixkit-uninstall.exe" /VERYSILENT >"$WORK/out" 2>&1 ||
  fail "the uninstaller failed: $(tail -n 3 "$WORK/out")"
[ ! -e "$ARDUINO/lib/pellixkit.txt" ] || fail "the uninstaller left the version marker"
ran=$(cd "$ARDUINO" && ls -- *.ran 2>/dev/null)
[ -z "$ran" ] || fail "the uninstaller loaded a planted DLL: $ran"

rm -rf "$ARDUINO"
finish "Wine planted DLL ($ARCH)"
