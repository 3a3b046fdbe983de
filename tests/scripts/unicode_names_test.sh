# pellixkit-install from outside into folders whose names go beyond ASCII
# (张伟/arduino-1.0.6 and "Ωmega & R@D"/arduino-1.6.7, as in the Wine test):
# each install leaves what the end-to-end test expects and names the folder
# as it is, and --verify then finds it intact.
# Usage: bash unicode_names_test.sh INSTALLER GENERATOR SOURCE_DIR BUILD_DIR CLI
set -u
GENERATOR=$2
SRC=$3
CLI=$5
TREE=$SRC/payload/demo
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/demo_install_checks.sh"
export TMPDIR=$WORK/tmp
mkdir -p "$TMPDIR"

# folder, release
while IFS='|' read -r folder release; do
  arduino="$WORK/$folder/arduino-$release"
  rm -rf "$WORK/lib-before"
  python3 "$SRC/tools/make_sample_arduino.py" "$TREE" "$release" "$arduino" >/dev/null ||
    fail "make_sample_arduino $release failed"
  plant_obsolete "$arduino" "$release"
  cp -a "$arduino/lib" "$WORK/lib-before"
  env -u DISPLAY "$CLI" --dir="$arduino" --no-driver >"$WORK/out" 2>&1 ||
    fail "$folder: exit status $?: $(tail -n 3 "$WORK/out")"
  grep -qF "into \"$arduino/\"" "$WORK/out" ||
    fail "$folder: the message does not name the folder as it is: $(tail -n 1 "$WORK/out")"
  check_demo_install "$arduino" "$release" "$WORK/lib-before" "$GENERATOR"
  env -u DISPLAY "$CLI" --dir="$arduino" --verify >"$WORK/out" 2>&1 ||
    fail "$folder: --verify ended with $?: $(tail -n 3 "$WORK/out")"
done <<'CASES'
张伟|1.0.6
Ωmega & R@D|1.6.7
CASES

finish folder names beyond ASCII
