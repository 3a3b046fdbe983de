# Under Wine, as a user named José: pellixkit-install.exe installs the demo
# payload into C:\张伟\arduino-1.0.6, with the driver taken from a
# temporary folder in his profile, and into C:\Ωmega & R@D\arduino-1.6.7,
# each leaving what the Linux end-to-end test expects, naming the folder as
# it is in its messages; --verify then finds each intact.
# In the prefix of José. Programs (harness.sh): PROGRAM, pellixkit-install.exe.
set -u
. "$(dirname "$0")/harness.sh"
wine_test --prefix=jose --user=José "$@"
CLEANUP=("$PREFIX/drive_c/张伟" "$PREFIX/drive_c/Ωmega & R@D")

# run WANT ARGS...: runs the program, which must end with status WANT
run() { expect_status "$1" "${WINE[@]}" "$PROGRAM" "${@:2}"; }

# folder (below C:\), release, driver option
while IFS='|' read -r folder release driver; do
  arduino="$PREFIX/drive_c/$folder/arduino-$release"
  windows_dir="C:\\$folder\\arduino-$release"
  rm -rf "$PREFIX/drive_c/$folder" "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" "$release" "$arduino" >/dev/null ||
    fail "make_sample_arduino $release failed"
  plant_obsolete "$arduino" "$release"
  cp -a "$arduino/lib" "$WORK/lib-before"
  run 0 --dir="$windows_dir" "$driver" --log="C:\\$folder\\install.log"
  grep -qF "Installed" "$WORK/out" && grep -qF "into \"C:\\$folder\\arduino-$release\\\"" "$WORK/out" ||
    fail "$folder: the message does not name the folder as it is: $(tail -n 1 "$WORK/out")"
  check_demo_install "$arduino" "$release" "$WORK/lib-before" "$GENERATOR"
  run 0 --dir="$windows_dir" --verify
done <<'CASES'
张伟|1.0.6|--driver
Ωmega & R@D|1.6.7|--no-driver
CASES

# The driver package came from a temporary folder in José's profile (the
# log has Windows line ends, and writes a backslash as two).
log="$PREFIX/drive_c/张伟/install.log"
grep -qP '^driver\tpackage\tC:\\\\users\\\\José\\\\.*\\\\cdcacm\.inf\r?$' "$log" ||
  fail "the driver package was not in José's profile: $(grep '^driver' "$log" | head -n 2)"
grep -qP '^driver\tinstalled' "$log" || fail "the driver was not installed: $(grep '^driver' "$log")"

finish Wine folder names beyond ASCII
