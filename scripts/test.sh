#!/usr/bin/env bash
# Builds everything and runs every test: once as built, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of every
# fuzz target over its corpus (scripts/fuzz.sh), then the Windows programs
# under Wine. GUI tests run in Xvfb, one at a time: windows of parallel
# tests would take the focus from each other.
#   scripts/test.sh           everything (what CI runs)
#   scripts/test.sh --quick   builds the Linux programs in build/ and runs
#                             the unit tests only (ctest -L unit)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
case ${1:-} in
"" | --quick) ;;
*)
  echo "usage: $0 [--quick]" >&2
  exit 2
  ;;
esac
"$top/scripts/setup.sh"

# run_tests DIR [CTEST ARGS...]: the tests of a built tree, in Xvfb
run_tests() {
  local dir=$1
  shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" \
     ctest --output-on-failure --timeout 600 "$@")
}

# run_suite DIR [CMAKE ARGS...]: builds the tree, then runs all its tests
run_suite() {
  local dir=$1
  shift
  "$top/scripts/build.sh" "$dir" "$@"
  run_tests "$dir"
}

if [ "${1:-}" = --quick ]; then
  "$top/scripts/build.sh" "$top/build"
  run_tests "$top/build" -L unit
  exit
fi

corpora=$(cd "$top/.." && pwd)/shared/testdata
[ -d "$corpora" ] ||
  echo "The PNG corpus folder $corpora is missing: the tests that read it are skipped."

run_suite "$top/build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$top/tests/lsan.supp" \
  run_suite "$top/build-sanitize" -DPELLIXKIT_SANITIZE=ON
"$top/scripts/fuzz.sh"

# The Windows programs, once: both built and checked, the 64-bit one's
# suites run under Wine, the 32-bit one's whole programs under the i386 Wine
# of scripts/wine32.sh (made once per machine; where it cannot work, the
# reason is printed and they are skipped). They need the third-party source
# archives.
third_party=${PELLIXKIT_THIRD_PARTY:-$top/../shared/third_party}
if [ ! -f "$third_party/SHA256SUMS" ]; then
  echo "Skipping the Windows build and its Wine tests: no third-party source archives in"
  echo "$third_party (set PELLIXKIT_THIRD_PARTY to the folder that holds them)."
  exit 0
fi
PELLIXKIT_THIRD_PARTY=$third_party "$top/scripts/build-windows.sh"
# The Wine servers that the suites start end with the run.
stop_wine() {
  local arch
  for arch in x64 x86; do
    bash "$top/tests/windows/wine.sh" "$arch" "$top/build-windows/$arch/wine/prefix" wineserver -k \
      >/dev/null 2>&1 || true
  done
}
trap stop_wine EXIT
run_suite "$top/build-windows/x64"
wine32=0
"$top/scripts/wine32.sh" setup || wine32=$?
case $wine32 in
0) run_suite "$top/build-windows/x86" ;;
77) ;;
*) exit "$wine32" ;;
esac
