#!/usr/bin/env bash
# Repeats the window and timing-sensitive tests while every core is kept
# busy by other work, and prints how often each failed: a test that decides
# by the machine's speed rather than the program's behaviour shows here.
#
#   scripts/stress.sh [N] [BUILD_DIR] [REGEX]
#
# N rounds (default 20) of the CTest tests whose names match REGEX in
# BUILD_DIR (default build/, built first), each round under its own Xvfb.
# The default takes the tests that draw the pages and the script tests that
# drive the real window or race two programs; the long end-to-end installs
# walk the window with the same helpers.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-20}
build=${2:-$top/build}
regex=${3:-'^(InstallRunTest|PagesTest|DriverPageTest|FolderPageTest|LibraryPageTest|KilledInstallTest)\.|^(installer_window|installer_exits|installer_keys|two_installers)_test$'}

"$top/scripts/build.sh" "$build" >/dev/null

# One busy loop for each core, ended with the script.
load=()
for _ in $(seq "$(nproc)"); do
  bash -c 'while :; do :; done' &
  load+=($!)
done
trap 'kill "${load[@]}" 2>/dev/null || true' EXIT

declare -A failed=()
ran=0
for round in $(seq "$rounds"); do
  log="$build/stress-round.log"
  (cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest -R "$regex" --timeout 600 >"$log" 2>&1) || true
  ran=$(awk '/tests passed, .* tests failed out of/ { print $NF }' "$log")
  # ctest lists each failure as "  NUMBER - NAME (Failed)" after the summary.
  while read -r name; do
    failed[$name]=$((${failed[$name]:-0} + 1))
  done < <(sed -n '/The following tests FAILED:/,$ s/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$log")
  echo "round $round of $rounds: $(grep -o '[0-9]*% tests passed.*' "$log")"
done

echo "$ran tests, $rounds rounds, both under $(nproc) busy loops"
if [ ${#failed[@]} -eq 0 ]; then
  echo "no failure"
  exit 0
fi
for name in "${!failed[@]}"; do
  printf '%4d of %d  %s\n' "${failed[$name]}" "$rounds" "$name"
done | sort -rn
exit 1
