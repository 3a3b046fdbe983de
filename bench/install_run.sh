#!/usr/bin/env bash
# install_run.sh -- how long the installer takes to install a full-size payload,
# by the wizard and by pellixkit-install, next to cp -a of what it writes, and
# the wizard's start-up time and memory with the full-size payload next to the
# demo payload.
#
# Builds the installer around a tree of the shipped shape and size
# (tools/make_full_payload.py, 273,736,103 bytes) in a build directory of its
# own, then drives the real installer as a person would (the GUI tests'
# installer_gui.sh) into a sample Arduino 1.6.7 in $HOME/Downloads, timing
# from the "Install" click to the version marker appearing; then runs
# pellixkit-install built alongside into a fresh sample, from start to exit,
# and its --verify of the result. Where the time
# goes: the installer's CPU time against the wall time, a perf profile by
# library, and the files' modification times grouped by table run.
#
# Usage: bench/install_run.sh DEMO_INSTALLER [WORK_DIR]
#   DEMO_INSTALLER  pellixkit-installer built with the demo payload
#   WORK_DIR        tree, build and outputs (kept; a tree already there is
#                   reused); a temporary folder, removed after, if omitted
# Needs an X display, for example: xvfb-run -a -s "-screen 0 1280x1024x24" ...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
demo_installer=$(realpath "$1")
if [ $# -ge 2 ]; then
  work=$(realpath -m "$2")
  mkdir -p "$work"
  trap 'rm -rf "$work/home" "$work/copy" "$work/perf.data"' EXIT
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
bytes=273736103
starts=5 # start-up runs per payload, after one warm-up
. "$top/tests/scripts/installer_gui.sh"

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
# cpu_ticks PID: user + system time of the process, in clock ticks
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# --- build ---------------------------------------------------------------
if [ -e "$work/tree/pellixkit.txt" ]; then
  echo "reusing the payload tree in $work/tree"
else
  python3 "$top/tools/make_full_payload.py" "$work/tree" --content-bytes "$bytes"
fi
cmake -S "$top" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLIXKIT_PAYLOAD_DIR="$work/tree" >/dev/null
cmake --build "$work/build" -j2 --target pellixkit-installer pellixkit-install >/dev/null
full_installer=$work/build/pellixkit-installer
echo "installer: $(stat -c %s "$full_installer") bytes with the full-size payload," \
  "$(stat -c %s "$demo_installer") with the demo payload"

# A fresh HOME with Documents and an untouched sample Arduino 1.6.7.
fresh_home() {
  rm -rf "$work/home"
  mkdir -p "$work/home/Documents"
  python3 "$top/tools/make_sample_arduino.py" "$work/tree" 1.6.7 \
    "$work/home/Downloads/arduino-1.6.7"
}
arduino=$work/home/Downloads/arduino-1.6.7

# --- start-up ------------------------------------------------------------
# start_once INSTALLER: prints seconds to the window being mapped, VmRSS and
# VmHWM (kB) once it has drawn its first page
start_once() {
  local t0 t1 rss hwm
  t0=$(now)
  start_installer "$work/home" "$1" || {
    echo "no window" >&2
    return 1
  }
  t1=$(now)
  sleep 0.5
  rss=$(status_kb "$INSTALLER_PID" VmRSS)
  hwm=$(status_kb "$INSTALLER_PID" VmHWM)
  kill "$INSTALLER_PID"
  wait "$INSTALLER_PID" 2>/dev/null || true
  echo "$(seconds "$t0" "$t1") $rss $hwm"
}

fresh_home
echo
printf '%-22s %14s %12s %12s\n' "payload" "start-up (s)" "VmRSS (MiB)" "VmHWM (MiB)"
for which in demo full; do
  installer=$demo_installer
  [ "$which" = full ] && installer=$full_installer
  start_once "$installer" >/dev/null
  for _ in $(seq "$starts"); do start_once "$installer"; done |
    sort -n | awk -v label="$which" -v n="$starts" '
      { t[NR] = $1; rss += $2; hwm += $3 }
      END { printf "%-22s %14s %12.1f %12.1f\n", label " (median of " n ")", t[int((n + 1) / 2)],
            rss / n / 1024, hwm / n / 1024 }'
done

# --- install run ---------------------------------------------------------
# install_once INSTALLER PROFILE: one install into a fresh sample; sets
# install_wall, install_cpu (s), install_hwm (kB); with PROFILE=1 under perf
install_once() {
  fresh_home
  start_installer "$work/home" "$1"
  walk_to_copy_page >&2
  local perf_pid= t0 t1 c0 c1
  if [ "$2" = 1 ]; then
    perf record -q -F 499 -g -o "$work/perf.data" -p "$INSTALLER_PID" 2>/dev/null &
    perf_pid=$!
    sleep 1
  fi
  touch "$work/before-install"
  c0=$(cpu_ticks "$INSTALLER_PID")
  t0=$(now)
  click install
  wait_file "$arduino/lib/pellixkit.txt" 600
  t1=$(now)
  c1=$(cpu_ticks "$INSTALLER_PID")
  install_hwm=$(status_kb "$INSTALLER_PID" VmHWM)
  [ -n "$perf_pid" ] && kill -INT "$perf_pid" && wait "$perf_pid" || true
  wait_usable done 30
  click done
  wait_exit 30
  install_wall=$(seconds "$t0" "$t1")
  install_cpu=$(awk -v t=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }')
  install_t0=$t0
}

echo
install_once "$demo_installer" 0
demo_entries=$("$work/build/payload/pellixkit-payload" list "$top/payload/demo" | wc -l)
echo "demo payload install ($demo_entries entries): $install_wall s wall, $install_cpu s CPU"
install_once "$full_installer" 0
wall=$install_wall cpu=$install_cpu hwm=$install_hwm
written=$(find "$arduino" -type f -newer "$work/before-install" | wc -l)
written_bytes=$(find "$arduino" -type f -newer "$work/before-install" -printf '%s\n' |
  awk '{ s += $1 } END { print s }')
sync
rm -rf "$work/copy"
t0=$(now)
cp -a "$arduino" "$work/copy"
t1=$(now)
copy=$(seconds "$t0" "$t1")
echo "full payload install: $wall s wall, $cpu s CPU, VmHWM $((hwm / 1024)) MiB;" \
  "$written files written or changed, $written_bytes bytes"
echo "cp -a of the installed folder: $copy s"
awk -v i="$wall" -v c="$copy" 'BEGIN { printf "ratio install / cp -a: %.1f\n", i / c }'
awk -v w="$wall" 'BEGIN { printf "per table entry: %.2f ms\n", w / 5395 * 1000 }'


# Where the time goes, by table run: the files' modification times,
# grouped into runs of consecutive files of one kind. Two runs of entries
# that write nothing price the timer tick and the jar rewrite: the 735
# V/libraries entries of the other releases (1974-2708) lie between the
# last jar patch and the first library file, and between the last arm/
# file and the last jar patch lie 364 passed-over entries and 64 patches.
echo
echo "time by run of written files (from the Install click):"
find "$arduino" -type f -newer "$work/before-install" -printf '%T@ %P\n' | sort -n |
  awk -v t0="$install_t0" '
    function kind(p) {
      if (p ~ /^lib\/(pde|arduino-core)\.jar$/) return "jar patches"
      if (p ~ /^hardware\/tools\/arm\/arm-none-eabi\/lib\/libarm_/) return "armlib"
      if (p ~ /^hardware\/tools\//) return "tools and arm"
      if (p ~ /^hardware\/pellix\/avr\/libraries\//) return "libraries"
      if (p ~ /^hardware\/pellix\/avr\/(cores\/|keywords\.txt$)/) return "cores"
      if (p ~ /^examples\//) return "examples"
      return "version files, marker"
    }
    function print_run() { printf "  %-24s %5d files  until %8.2f s\n", last, n, end - t0 }
    { k = kind($2)
      if (k != last) {
        if (last != "") print_run()
        if (k == "libraries" && !lib_first) lib_first = $1
        last = k; n = 0
      }
      if (k == "tools and arm") arm_end = $1
      if (k == "jar patches") jar_end = $1
      n++; end = $1 }
    END {
      print_run()
      tick = (lib_first - jar_end) / 735
      printf "entry passed over: %.3f ms; jar member patched: %.2f ms\n", tick * 1000,
             ((jar_end - arm_end) - 364 * tick) / 64 * 1000
    }'

# The same install by pellixkit-install, from its start to its exit (the
# folder's verification included), and its check of the result.
fresh_home
sync
/usr/bin/time -f '%e %U %S %M' -o "$work/cli-time" \
  env -u DISPLAY "$work/build/pellixkit-install" --dir="$arduino" --no-driver 2>/dev/null
read -r cli_wall cli_user cli_sys cli_rss <"$work/cli-time"
/usr/bin/time -f '%e %M' -o "$work/verify-time" \
  env -u DISPLAY "$work/build/pellixkit-install" --dir="$arduino" --verify >/dev/null 2>&1
read -r verify_wall verify_rss <"$work/verify-time"
echo
printf '%-36s %10s %10s %12s\n' "full-size install into 1.6.7" "wall (s)" "CPU (s)" "peak (MiB)"
printf '%-36s %10s %10s %12d\n' "wizard (Install click to marker)" "$wall" "$cpu" $((hwm / 1024))
printf '%-36s %10s %10.2f %12d\n' "pellixkit-install (start to exit)" "$cli_wall" \
  "$(awk -v u="$cli_user" -v s="$cli_sys" 'BEGIN { print u + s }')" $((cli_rss / 1024))
printf '%-36s %10s %10s %12s\n' "cp -a of the installed folder" "$copy" "" ""
printf '%-36s %10s %10s %12d\n' "pellixkit-install --verify" "$verify_wall" "" $((verify_rss / 1024))
awk -v i="$cli_wall" -v c="$copy" 'BEGIN { printf "ratio pellixkit-install / cp -a: %.1f\n", i / c }'

install_once "$full_installer" 1
echo
echo "perf profile of the installer during the run (wall $install_wall s, CPU $install_cpu s):"
for sort in dso dso,sym; do
  perf report -i "$work/perf.data" --stdio --no-children -g none --sort "$sort" \
    --percent-limit 2 2>/dev/null | grep '%' | grep -v '^#'
done
