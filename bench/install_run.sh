#!/usr/bin/env bash
# install_run.sh -- how long the installer takes to install a full-size payload
# into Arduino 1.6.7 and 1.0.6 folders with real-size jars, by the wizard and
# by pellixkit-install, next to cp -a of the payload tree, and the wizard's
# start-up time and memory with the full-size payload next to the demo
# payload.
#
# Builds the installer around a tree of the shipped shape and size
# (tools/make_full_payload.py, 273,736,103 bytes) in a build directory of its
# own, then drives the real installer as a person would (the GUI tests'
# installer_gui.sh) into a sample Arduino in $HOME/Downloads whose jars have a
# real release's size (make_sample_arduino.py --real-size-jars), timing from
# the "Install" click to the version marker appearing. Right after each run,
# in the same conditions, cp -a copies the payload tree. Three runs per
# release; the figures are their medians. pellixkit-install, built
# alongside, installs the same way from its start to its exit (the folder's
# verification included), also three times per release beside cp -a, and
# its --verify of the result is timed once.
#
# With the third-party source archives at hand (as for scripts/build-windows.sh),
# the 64-bit Windows programs are built around the same tree and timed the
# same way under Wine, beside Wine's own xcopy of the tree.
#
# Then, per release, one run under strace counts the jar rewrites (renames
# onto a jar) and the bytes written to jars (writes into libzip's temporary
# files), and one run of 1.0.6 under perf shows where the time goes, beside
# the times at which each kind of file was written.
#
# Usage: bench/install_run.sh DEMO_INSTALLER [WORK_DIR]
#   DEMO_INSTALLER  pellixkit-installer built with the demo payload
#   WORK_DIR        tree, build and outputs (kept; a tree already there is
#                   reused); a temporary folder, removed after, if omitted
# Needs an X display, for example: xvfb-run -a -s "-screen 0 1280x1024x24" ...
# Needs perf (Debian linux-perf) and strace.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
demo_installer=$(realpath "$1")
if [ $# -ge 2 ]; then
  work=$(realpath -m "$2")
  mkdir -p "$work"
  leftovers=("$work/home" "$work/copy" "$work/perf.data")
else
  work=$(mktemp -d)
  leftovers=("$work")
fi
# The Wine server of the Windows runs ends with the script.
trap 'WINEPREFIX=$work/wine/prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
      rm -rf "${leftovers[@]}"' EXIT
for tool in perf strace; do
  command -v "$tool" >/dev/null || {
    echo "install_run.sh needs $tool (scripts/setup.sh --bench installs it)" >&2
    exit 1
  }
done
starts=5 # start-up runs per payload, after one warm-up
runs=3   # timed install runs per release
releases="1.6.7 1.0.6"
. "$top/tests/scripts/installer_gui.sh"
. "$top/bench/full_size.sh"

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
# cpu_ticks PID: user + system time of the process, in clock ticks
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

# --- build ---------------------------------------------------------------
full_size_tree
linux_build pellixkit-installer pellixkit-install
full_installer=$work/build/pellixkit-installer
echo "installer: $(stat -c %s "$full_installer") bytes with the full-size payload," \
  "$(stat -c %s "$demo_installer") with the demo payload"

# fresh_home RELEASE: a fresh HOME with Documents and an untouched sample
# Arduino of that release with real-size jars; sets arduino
fresh_home() {
  rm -rf "$work/home"
  mkdir -p "$work/home/Documents"
  arduino=$work/home/Downloads/arduino-$1
  python3 "$top/tools/make_sample_arduino.py" --real-size-jars "$work/tree" "$1" "$arduino"
}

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

fresh_home 1.6.7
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

# --- install runs --------------------------------------------------------
# time_wizard MARKER COMMAND...: starts the wizard by COMMAND, clicks it to
# the copy page, times it from "Install" to the version marker MARKER and
# closes it; sets install_wall, install_cpu (s), install_hwm (kB) and
# install_t0. CPU and memory are those of the process COMMAND starts.
time_wizard() {
  local marker=$1 t0 t1 c0 c1
  shift
  start_installer "$work/home" "$@"
  walk_to_copy_page >&2
  touch "$work/before-install"
  c0=$(cpu_ticks "$INSTALLER_PID")
  t0=$(now)
  click install
  wait_file "$marker" 600
  t1=$(now)
  c1=$(cpu_ticks "$INSTALLER_PID")
  install_hwm=$(status_kb "$INSTALLER_PID" VmHWM)
  wait_usable done 30
  click done
  wait_exit 30
  install_wall=$(seconds "$t0" "$t1")
  install_cpu=$(awk -v t=$((c1 - c0)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }')
  install_t0=$t0
}

# install_once INSTALLER RELEASE [WRAPPER...]: one install into a fresh
# sample, timed by time_wizard. A wrapper (strace, perf) runs the
# installer; CPU and memory are then not the installer's own.
install_once() {
  local installer=$1 release=$2
  shift 2
  fresh_home "$release"
  sync
  if [ $# -gt 0 ]; then
    printf '#!/bin/sh\nexec %s "%s"\n' "$*" "$installer" >"$work/wrapped"
    chmod +x "$work/wrapped"
    installer=$work/wrapped
  fi
  time_wizard "$arduino/lib/pellixkit.txt" "$installer"
}

# copy_once: wall and CPU seconds of cp -a of the payload tree, in the same
# conditions
copy_once() {
  local t0 t1 cpu
  rm -rf "$work/copy"
  sync
  t0=$(now)
  cpu=$(/usr/bin/time -f '%U %S' cp -a "$work/tree" "$work/copy" 2>&1 | awk '{ print $1 + $2 }')
  t1=$(now)
  echo "$(seconds "$t0" "$t1") $cpu"
  rm -rf "$work/copy"
}

echo
install_once "$demo_installer" 1.6.7
demo_entries=$("$work/build/payload/pellixkit-payload" list "$top/payload/demo" | wc -l)
echo "demo payload install ($demo_entries entries, 1.6.7): $install_wall s wall, $install_cpu s CPU"

# The CPU times count the installer's own process and cp's, not the X
# server's; on a machine shared with other work they vary less than the
# wall times.
echo
echo "full payload, real-size jars, $runs runs each (install, cp -a of the payload tree):"
printf '%-8s %7s %10s %8s %6s %9s %7s %8s %7s %9s\n' release VmHWM files "install s" "CPU s" \
  "cp -a s" "CPU s" ratio "CPU ratio"
summary=
declare -A wizard_median # release: the wizard's median install, for the Windows program's
for release in $releases; do
  : >"$work/runs"
  for _ in $(seq "$runs"); do
    install_once "$full_installer" "$release"
    files=$(find "$arduino" -type f -newer "$work/before-install" | wc -l)
    read -r copy copy_cpu <<<"$(copy_once)"
    ratios=$(awk -v i="$install_wall" -v c="$copy" -v ic="$install_cpu" -v cc="$copy_cpu" \
      'BEGIN { printf "%.2f %.2f", i / c, (cc > 0 ? ic / cc : 0) }')
    printf '%-8s %6dM %7s %10s %8s %6s %9s %7s %8s\n' "$release" $((install_hwm / 1024)) \
      "$files" "$install_wall" "$install_cpu" "$copy" "$copy_cpu" $ratios
    echo "$install_wall $copy $ratios $install_cpu $copy_cpu" >>"$work/runs"
  done
  wizard_median[$release]=$(cut -d' ' -f1 "$work/runs" | median)
  summary+=$(printf '%-8s %10s %10s %7s %10s %10s %9s' "$release" \
    "$(cut -d' ' -f1 "$work/runs" | median)" "$(cut -d' ' -f2 "$work/runs" | median)" \
    "$(cut -d' ' -f3 "$work/runs" | median)" "$(cut -d' ' -f5 "$work/runs" | median)" \
    "$(cut -d' ' -f6 "$work/runs" | median)" "$(cut -d' ' -f4 "$work/runs" | median)")$'\n'
done
echo
echo "medians of $runs:"
printf '%-8s %10s %10s %7s %10s %10s %9s\n' release "install s" "cp -a s" ratio "install CPU" \
  "cp -a CPU" "CPU ratio"
printf '%s' "$summary"

# --- pellixkit-install ---------------------------------------------------
# cli_once RELEASE: one install by pellixkit-install into a fresh sample; sets
# cli_wall and cli_cpu (s) and cli_rss (kB)
cli_once() {
  local user sys
  fresh_home "$1"
  sync
  /usr/bin/time -f '%e %U %S %M' -o "$work/cli-time" \
    env -u DISPLAY "$work/build/pellixkit-install" --dir="$arduino" --no-driver 2>/dev/null
  read -r cli_wall user sys cli_rss <"$work/cli-time"
  cli_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
}

echo
echo "pellixkit-install, full payload, real-size jars, medians of $runs:"
printf '%-8s %10s %10s %7s %11s %14s\n' release "install s" "cp -a s" ratio "peak MiB" "--verify s"
for release in $releases; do
  : >"$work/runs"
  for _ in $(seq "$runs"); do
    cli_once "$release"
    read -r copy _ <<<"$(copy_once)"
    echo "$cli_wall $copy $(awk -v i="$cli_wall" -v c="$copy" 'BEGIN { printf "%.2f", i / c }')" \
      "$cli_rss" >>"$work/runs"
  done
  /usr/bin/time -f '%e' -o "$work/verify-time" \
    env -u DISPLAY "$work/build/pellixkit-install" --dir="$arduino" --verify >/dev/null 2>&1
  printf '%-8s %10s %10s %7s %11d %14s\n' "$release" "$(cut -d' ' -f1 "$work/runs" | median)" \
    "$(cut -d' ' -f2 "$work/runs" | median)" "$(cut -d' ' -f3 "$work/runs" | median)" \
    $(($(cut -d' ' -f4 "$work/runs" | median) / 1024)) "$(cat "$work/verify-time")"
done

# --- the 64-bit Windows program under Wine --------------------------------
# Built around the same tree, then clicked through into a sample in its
# Wine prefix's "C:\Program Files (x86)\Arduino", where the folder search
# finds it, and timed in the same way; beside it pellixkit-install.exe and
# Wine's own xcopy of the payload tree. Needs the third-party archives.
third_party=${PELLIXKIT_THIRD_PARTY:-$top/../shared/third_party}
echo
if [ ! -f "$third_party/SHA256SUMS" ]; then
  echo "64-bit Windows program under Wine: skipped, no third-party source archives in" \
    "$third_party"
else
  windows_build "$work/build-x64" 4 pellixkit-installer pellixkit-install
  wine_setup
  START_SECONDS=60 # Wine starts slower than the Linux program
  echo "64-bit Windows program under Wine, full payload, real-size jars, medians of $runs:"
  printf '%-8s %10s %14s %7s %24s %9s\n' release "wizard s" "Linux wizard s" ratio \
    "pellixkit-install.exe s" "xcopy s"
  for release in $releases; do
    : >"$work/runs"
    for _ in $(seq "$runs"); do
      wine_sample "$release"
      time_wizard "$wine_arduino/lib/pellixkit.txt" "${wine[@]}" \
        "$work/build-x64/pellixkit-installer.exe"
      wine_sample "$release"
      /usr/bin/time -f '%e' -o "$work/cli-time" "${wine[@]}" \
        "$work/build-x64/pellixkit-install.exe" '--dir=C:\Program Files (x86)\Arduino' \
        --no-driver >/dev/null 2>&1
      wine_xcopy "$work/copy-time"
      echo "$install_wall $(cat "$work/cli-time") $(cat "$work/copy-time")" >>"$work/runs"
    done
    wizard=$(cut -d' ' -f1 "$work/runs" | median)
    printf '%-8s %10s %14s %7s %24s %9s\n' "$release" "$wizard" "${wizard_median[$release]}" \
      "$(awk -v w="$wizard" -v l="${wizard_median[$release]}" 'BEGIN { printf "%.2f", w / l }')" \
      "$(cut -d' ' -f2 "$work/runs" | median)" "$(cut -d' ' -f3 "$work/runs" | median)"
  done
  rm -rf "$wine_arduino"
fi

# --- jar rewrites --------------------------------------------------------
# One run per release under strace: each rename onto a .jar is one rewrite;
# libzip writes the new jar into a temporary file named after the jar.
echo
printf '%-8s %12s %16s %18s\n' release "jar rewrites" "bytes to jars" "size of the jars"
for release in $releases; do
  install_once "$full_installer" "$release" strace -f -qq -y -o "$work/strace.txt" \
    -e trace=write,rename,renameat,renameat2
  jar_sizes=$(find "$arduino/lib" \( -name pde.jar -o -name arduino-core.jar \) -printf '%s\n' |
    awk '{ s += $1 } END { print s }')
  awk -v release="$release" -v now_bytes="$jar_sizes" '
    /rename.*\.jar"\) = 0$/ { rewrites++ }
    /write\([0-9]+<[^>]*\.jar\.[^>\/]*>/ { n = $NF; if (n > 0) jar_bytes += n }
    END { printf "%-8s %12d %16d %18d\n", release, rewrites, jar_bytes, now_bytes }' \
    "$work/strace.txt"
done

# --- where the time goes -------------------------------------------------
install_once "$full_installer" 1.0.6 perf record -q -F 999 -g -o "$work/perf.data"
echo
echo "1.0.6 under perf (wall $install_wall s, slowed by the profiler): time by kind of file" \
  "written, from the Install click:"
find "$arduino" -type f -newer "$work/before-install" -printf '%T@ %P\n' | sort -n |
  awk -v t0="$install_t0" '
    function kind(p) {
      if (p ~ /^lib\/(pde|arduino-core)\.jar$/) return "jars"
      if (p ~ /^hardware\/tools\/arm\/arm-none-eabi\/lib\/libarm_/) return "armlib"
      if (p ~ /^hardware\/tools\//) return "tools and arm"
      if (p ~ /^(hardware\/pellix\/avr\/)?libraries\//) return "libraries"
      if (p ~ /^hardware\/pellix\/(avr\/)?(cores\/|keywords\.txt$)/) return "cores"
      if (p ~ /^examples\//) return "examples"
      return "version files, marker"
    }
    function print_run() { printf "  %-24s %5d files  until %8.3f s\n", last, n, end - t0 }
    { k = kind($2)
      if (k != last) {
        if (last != "") print_run()
        last = k; n = 0
      }
      n++; end = $1 }
    END { print_run() }'
echo
echo "perf profile of that run:"
for sort in dso dso,sym; do
  perf report -i "$work/perf.data" --stdio --no-children -g none --sort "$sort" \
    --percent-limit 2 2>/dev/null | grep '%' | grep -v '^#'
done
