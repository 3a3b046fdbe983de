#!/usr/bin/env bash
# Start-up and size of the Windows program beside the Linux one.
#   bench/windows_startup.sh LINUX_INSTALLER X64_EXE [X86_EXE] [WORK_DIR]
# Under an X display (e.g. xvfb-run -a -s "-screen 0 1280x1024x24"). Times
# from the start to the mapped window, median of 5 after one warm-up: the
# Linux program, and the 64-bit Windows program under Wine (wine64) in a
# prefix of its own made in WORK_DIR (default a temporary folder), with
# its wineserver kept running between starts as on a desktop; with X86_EXE
# and the i386 Wine of scripts/wine32.sh at hand, the 32-bit program the
# same way in a prefix of its own. Prints the sizes of the programs too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
linux=$(realpath "$1")
x64=$(realpath "$2")
x86=${3:+$(realpath "$3")}
work=${4:-$(mktemp -d)}
runs=5
prefix=$work/wine-prefix
wine=(bash "$top/tests/windows/wine.sh" x64 "$prefix")
. "$top/tests/scripts/installer_gui.sh"
START_SECONDS=60
mkdir -p "$work/home/Documents"
wine32=(bash "$top/tests/windows/wine.sh" x86 "$work/wine-prefix-x86")
trap '"${wine[@]}" wineserver -k 2>/dev/null; "${wine32[@]}" wineserver -k >/dev/null 2>&1; true' EXIT

now() { date +%s.%N; }

# Prints the seconds from the start to the mapped window of one run.
start_once() {
  local t0 t1
  t0=$(now)
  start_installer "$work/home" "$@" || {
    echo "no window" >&2
    exit 1
  }
  t1=$(now)
  kill "$INSTALLER_PID"
  wait "$INSTALLER_PID" 2>/dev/null || true
  # Wine's program outlives its launcher for a moment.
  while xdotool search --onlyvisible --name "^$TITLE\$" >/dev/null 2>&1; do sleep 0.05; done
  awk -v t0="$t0" -v t1="$t1" 'BEGIN { print t1 - t0 }'
}

# Prints LABEL and the median start-up of the command.
median_start() {
  local label=$1
  shift
  start_once "$@" >/dev/null
  for _ in $(seq "$runs"); do start_once "$@"; done | sort -n |
    awk -v label="$label" -v n="$runs" '{ t[NR] = $1 }
      END { printf "%-48s %8.3f s\n", label " (median of " n ")", t[int((n + 1) / 2)] }'
}

# The prefix is made before timing; wine.sh keeps its server up between starts.
"${wine[@]}" cmd /c exit >/dev/null 2>&1
median_start "start-up, Linux" "$linux"
median_start "start-up, Windows x64 under Wine" "${wine[@]}" "$x64"
if [ -n "$x86" ] && bash "$top/scripts/wine32.sh" check; then
  "${wine32[@]}" cmd /c exit >/dev/null 2>&1
  median_start "start-up, Windows x86 under the i386 Wine" "${wine32[@]}" "$x86"
fi
for exe in "$linux" "$x64" ${x86:+"$x86"}; do
  printf '%-48s %8d bytes\n' "size, $(basename "$(dirname "$exe")")/$(basename "$exe")" \
    "$(stat -c %s "$exe")"
done
